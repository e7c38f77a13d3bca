#pragma once
// The shot controller on the launch ball: turns a press and a release into a volley, releases
// the balls one by one from the pool at 15 u/s, and runs the shot state machine
// aim -> fire -> wait -> endshot -> aim (or endGame). The launch ball itself is never fired.
//
// Other behaviours set `current_ball_state` and then call ball_fun(). Volley size is the length
// of game_manager::extra_balls (4 / 51 / 101 by mode), not the shown count (4 / 50 / 100).
#include "engine/engine.h"

namespace vb {

class game_manager;
class Ball_stoper;
class Line_manager;
class object_polling;
class End_Game_manager;

enum class ball_state : int32_t { aim = 0, fire = 1, wait = 2, endshot = 3, endGame = 4 };
const char* ball_state_name(ball_state s);

class ball_controller : public behaviour {
public:
    static ball_controller* Instance;

    rigid_body* ball = nullptr;  // the launch ball's own body
    vec3 mouse_end_pos{};
    vec3 ball_launch_position{};
    game_manager* game_Manager = nullptr;
    Ball_stoper* stoper = nullptr;
    Line_manager* manage = nullptr;
    object_polling* object_pool = nullptr;
    game_object* ball_bg = nullptr;
    game_object* ball_stoper = nullptr;
    End_Game_manager* E_manager = nullptr;
    vec2 p{};
    ball_state current_ball_state = ball_state::aim;
    bool launched = false;
    vec3 ball_scale{0.3f, 0.3f, 0.3f};
    vec3 normal_Ball_Scale{0.3f, 0.3f, 0.3f};
    bool touch_screen = false;
    vec2 dir{};
    bool ball_release_flag = false;
    int counter = 0;

    // Scene wiring that no rule names: the ball ring (shown with "powerball_ring" or
    // "chanceball_ring") and the sphere collider switched off at start.
    game_object* ball_ring = nullptr;

    static constexpr float launch_speed = 15.f;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;
    void on_collision_enter(game_object& other) override;
    void on_trigger_enter(game_object& other) override;

    void ball_fun();
    void Release_mouse(game_object* player_ball);
    void Release_mouse_by_slider(game_object* player_ball);
    void release_ball();

private:
    void fire_toward(vec2 target_world, bool from_slider);
    void place_count_label();
    void set_ring();
    void launch_ball_contact(game_object& other);
    void show_ring(const char* sprite);  // nullptr hides the ring
    void end_shot(game_manager& gm);
    // End of the shot, step 6: every destroyer on the board that a ball passed in this volley
    // has used_obj cleared, is switched off and leaves bricks_in_scene.
    void collect_spent_destroyers();
};

}  // namespace vb
