#pragma once
// On every fired ball: turns contact ends with bricks into damage, takes stars, the
// brick-score-reducer pick-up and the chance pick-up, and carries the two per-ball marks.
// Bricks take damage when the ball's contact with them *ends*, never when it begins: one point
// per brick when the ball leaves its last collider (a triangle's tip touches two at once). A
// triangle's diagonal collider also starts its parent's hit animation.
#include <array>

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
    // The brick a contact belongs to: a triangle's diagonal collider stands for its parent.
    static game_object* brick_of(game_object& other);

    // The bricks this ball touches now, with how many of each brick's colliders: a ball on a
    // triangle's acute tip touches the solid and the diagonal at once, and must lose the brick
    // one point, at the end of its last contact. Fixed size: a ball touches few bricks at once,
    // and an overflow only falls back to a point per contact. Cleared when the ball is taken.
    struct brick_touch {
        game_object* brick = nullptr;
        int colliders = 0;
    };
    std::array<brick_touch, 4> touching_{};
    // Records a contact's begin (+1) or end (-1); returns the colliders of that brick the ball
    // still touches afterwards, or -1 when the brick was not being tracked.
    int track(game_object* brick, int change);
};

}  // namespace vb
