#pragma once
// The catcher along the bottom: collects the returning balls. The first ball collected in a
// shot fixes the next launch point and turns the shot to wait; every collected ball glides to
// the launch ball at 20 u/s and is switched off there. A ball with chance mark 2 bounces back
// into play once.
//
// Every ball in the pool may glide home at once: from its start the catcher keeps room for one
// glide routine per pooled ball and the launch ball, so that no collected ball waits on the heap
// for its routine's frame.
#include <cstddef>

#include "engine/engine.h"

namespace vb {

class ball_controller;
class ball_common_script;
class game_manager;

class Ball_stoper : public behaviour {
public:
    rigid_body* ball = nullptr;  // the launch ball's body
    ball_controller* ball_Control = nullptr;
    game_manager* manager = nullptr;
    bool first_ball_touch = false;

    static constexpr float glide_speed = 20.f;

    void start() override;
    void on_destroy() override;
    void on_collision_enter(game_object& other) override;
    void on_collision_exit(game_object& other) override;

    routine MoveOverSpeed(game_object* objectToMove, vec3 end, float speed);

private:
    // The wired references, or the scene's singletons when the scene left them empty.
    ball_controller* controller() const;
    game_manager* gm() const;
    game_object* launch_ball() const;
    void collect(game_object& b, ball_common_script* marks);
    std::size_t glides_with_room_ = 0;
    std::size_t glide_frame_bytes_ = 0;
};

}  // namespace vb
