#pragma once
// A contact handler that deals one point to the brick it touches. No template places it; it
// expects to touch bricks and the "cross_collider" edge children of triangle bricks (tagged like
// their parent, whose brick_health_manager takes the damage). Does nothing while the fall-down
// booster is active.
#include "engine/engine.h"

namespace vb {

class game_manager;

class script : public behaviour {
public:
    game_manager* manager = nullptr;  // looked up in the scene when the behaviour starts

    void start() override;
    void on_collision_enter(game_object& other) override;
};

}  // namespace vb
