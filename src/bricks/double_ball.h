#pragma once
// The double-ball pick-up ("double_ball"): splits the fired ball that enters it. The ball is
// marked as split and game_manager::instatiate_instant_ball adds its mirrored twin.
//
// Traps: a ball that has already split (or anything but "Extra_Balls") leaves the pick-up on
// the board untouched. While chance or power balls are active the pick-up is used up without a
// split. The twin starts unsplit, so it can split again at another pick-up.
#include "engine/engine.h"

namespace vb {

class double_ball : public behaviour {
public:
    bool is_active = false;  // this pick-up has split a ball

    void start() override;
    void on_trigger_enter(game_object& other) override;
};

}  // namespace vb
