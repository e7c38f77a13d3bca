#pragma once
// The single-line destroyers ("row_destroyer", "column_destroyer"): every entry into the zone
// deals one point to every brick on the destroyer's row or column; the tag decides which, at
// every use. A ball entering marks the destroyer used for this volley and shows the beam until a
// ball leaves; the shot controller clears used_obj and takes the destroyer off the board at the
// end of the volley (ball_controller::collect_spent_destroyers).
//
// Traps:
// - On the line means the same world y (row) or x (column) within line_tolerance; only brick
//   kinds are hit, never pick-ups.
// - Level mode fixes the line once, when the destroyer first starts (destroy_list), and skips
//   bricks that are switched off; other modes look at bricks_in_scene at each entry, because
//   arcade rows are added under the destroyer as the board moves.
// - The beam follows the last ball event: the first ball to leave hides it even while another
//   is still inside.
// - A destroyer taken from the pool again comes back unspent, whatever it was when it left the
//   board (a used one can pass the bottom line before the end of the volley collects it).
#include <vector>

#include "engine/engine.h"

namespace vb {

class row_column_destroyer : public behaviour {
public:
    game_object* destroyer_object = nullptr;  // the beam
    bool used_obj = false;                    // a ball entered in this volley
    bool use_objcect = false;                 // a ball is inside now
    std::vector<game_object*> destroy_list;   // level mode: the bricks of the line

    static constexpr float line_tolerance = 0.01f;

    void on_enable() override;
    void start() override;
    void update() override;
    void on_trigger_enter(game_object& other) override;
    void on_trigger_exit(game_object& other) override;

    // Whether `o` stands on this destroyer's row or column, by the destroyer's tag now.
    bool on_line(const game_object& o) const;

private:
    std::vector<game_object*> pass_;  // the board as a pass began, kept for its buffer
};

}  // namespace vb
