#pragma once
// On every fired ball: turns contact ends with bricks into damage, takes stars, the
// brick-score-reducer pick-up and the chance pick-up, and carries the two per-ball marks.
// Bricks take damage when the ball's contact with them *ends*, never when it begins.
#include "engine/engine.h"

namespace vb {

class ball_common_script : public behaviour {
public:
    float extra_ball_chance = 0;  // 0 none; 2 from the chance pick-up; the catcher: 2 -> 1 -> 0
    bool double_activate = false;

    // Re-arms a ball taken from the pool (its collider, which the catcher switched off).
    void on_enable() override;
    void on_collision_enter(game_object& other) override;
    void on_collision_exit(game_object& other) override;
    // Pick-ups are trigger zones; the ball's side of the contact acts the same as a begin.
    void on_trigger_enter(game_object& other) override;

private:
    void contact_begin(game_object& other);
};

}  // namespace vb
