#pragma once
// The row-and-column destroyer ("row_column_destroyer"): every entry into the zone deals one
// point to every brick on its row and one to every brick on its column, in every mode, from
// bricks_in_scene as it stands at that entry. Otherwise it works like row_column_destroyer:
// a ball entering marks it used for the volley and shows both beams until a ball leaves; the
// shot controller collects it at the end of the volley.
//
// Traps: on the line is the same world x / y within line_tolerance; only brick kinds are hit.
// A destroyer taken from the pool again comes back unspent.
#include "engine/engine.h"

namespace vb {

class both_destroyer : public behaviour {
public:
    game_object* destroyer_object1 = nullptr;  // the row beam
    game_object* destroyer_object2 = nullptr;  // the column beam
    bool used_obj = false;
    bool use_objcect = false;

    static constexpr float line_tolerance = 0.01f;

    void on_enable() override;
    void start() override;
    void update() override;
    void on_trigger_enter(game_object& other) override;
    void on_trigger_exit(game_object& other) override;

private:
    void show_beams(bool on);
    std::vector<game_object*> pass_;  // the board as a pass began, kept for its buffer
};

}  // namespace vb
