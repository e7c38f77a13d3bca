#pragma once
// A bare play field for the shot tests: the game manager with only the fields the shot touches,
// a pool of the play scene's own fired balls (its "Extra_Balls" template), the launch ball with
// its ring, count label and "+10" marker, the catcher along the bottom, the launch-area
// background, the height marker and the bottom line. Every place and size comes from the play
// layout (board/play_layout.h), the one source the play scene builds from, so a change there
// reaches these tests too.
//
// The aim line is present but switched off: a test writes its send_pos by hand, so the shot is
// driven without depending on the trace.
#include <functional>
#include <string>
#include <string_view>

#include "board/play_layout.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "gameplay/object_polling.h"
#include "saved/saved_keys.h"
#include "scenes/play_templates.h"
#include "shooting/Ball_stoper.h"
#include "shooting/Line_manager.h"
#include "shooting/ball_common_script.h"
#include "shooting/ball_controller.h"

namespace vb::shot_test {

constexpr float plane_z = play_layout::plane_z;
constexpr float launch_y = play_layout::launch_y;
constexpr float catcher_top_y = play_layout::catcher_top_y;
constexpr float ball_bg_y = play_layout::ball_bg_y;
constexpr float estimate_y = play_layout::estimate_y;
constexpr float game_over_y = play_layout::game_over_y;
constexpr float frame_seconds = 1.f / 60.f;
constexpr vec3 label_start{0.7f, 0.8f, 0.f};

class shot_scene {
public:
    engine e;
    game_manager* gm = nullptr;
    object_polling* pool = nullptr;
    Ball_stoper* stoper = nullptr;
    ball_controller* bc = nullptr;
    Line_manager* aim = nullptr;
    game_object* launch = nullptr;
    game_object* ring = nullptr;
    game_object* label = nullptr;
    game_object* plus_ten = nullptr;
    game_object* catcher = nullptr;

    explicit shot_scene(std::string_view mode, int pool_size = 8) {
        e.prefs().set_string(keys::level, mode);
        e.prefs().set_int(keys::level_number, 1);

        register_play_templates(e);
        const object_template* ball_template = e.res().find_template("Extra_Balls");

        game_object& cam = e.create("Main Camera");
        cam.add_camera().orthographic_size = 8.f;

        game_object& manager_object = e.create("game_manager");
        gm = manager_object.add_behaviour<game_manager>();

        game_object& pool_object = e.create("pool");
        pool = pool_object.add_behaviour<object_polling>();
        pool->objects_holder = &e.create("objects_holder");
        pool->items_to_pool.push_back({pool_size, ball_template});

        catcher = &at(e.create("ball_stoper"), catcher_top_y);
        // Solid from wall to wall, its top face the layout's gap below the catcher's y; how deep
        // it reaches does not matter.
        const vec2 catcher_size{2 * play_layout::wall_inner_x, 1.f};
        catcher->add_collider(
            collider_shape::make_box(catcher_size, {0.f, -play_layout::catcher_top_gap - catcher_size.y / 2}));
        stoper = catcher->add_behaviour<Ball_stoper>();

        launch = &at(e.create("ball"), launch_y);
        launch->set_local_scale({play_layout::ball_scale, play_layout::ball_scale, play_layout::ball_scale});
        launch->sprite().sprite = "ball_1";
        launch->add_rigid_body().set_kinematic(true);
        launch->add_collider(collider_shape::make_circle(0.5f));
        ring = &e.create("ball_ring", launch);
        ring->sprite();
        label = &e.create("total_balls", launch);
        label->set_local_position(label_start);
        label->ui().make_text("");
        plus_ten = &e.create("+10", launch);
        bc = launch->add_behaviour<ball_controller>();

        game_object& line = e.create("line_manager");
        aim = line.add_behaviour<Line_manager>();
        aim->set_enabled(false);

        bc->ball = launch->body();
        bc->game_Manager = gm;
        bc->manage = aim;
        bc->ball_bg = &at(e.create("ball_bg"), ball_bg_y);
        bc->ball_stoper = catcher;
        bc->ball_ring = ring;

        stoper->ball = launch->body();
        stoper->ball_Control = bc;
        stoper->manager = gm;

        gm->ball = launch;
        gm->total_balls = label;
        gm->object_pool = pool;
        gm->alert_image = &e.create("alert_image");
        gm->estimate_object = &at(e.create("estimate_object"), estimate_y);
        gm->Game_over_border = &at(e.create("Game_over_border"), game_over_y);
    }

    void run(int frames = 1, float dt = frame_seconds) {
        for (int i = 0; i < frames; ++i) e.frame(dt);
    }
    // Frames until `done` holds, at most `max_frames`; false when it never did.
    bool run_until(const std::function<bool()>& done, int max_frames = 600, float dt = frame_seconds) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            e.frame(dt);
        }
        return done();
    }
    // Past the start-up wait of the game manager, so a press can arm the shot.
    void settle() {
        run_until([this] { return gm->tap_to_start_game; }, 120);
    }
    // A touch pressed and lifted on the board while the aim line points at `aim_point`; the
    // release frame lasts `release_dt`.
    void tap_and_release(vec2 aim_point, float release_dt = frame_seconds) {
        aim->send_pos = {aim_point.x, aim_point.y, plane_z};
        e.push_input({input_event::pointer_down, {270.f, 300.f}});
        run();
        e.push_input({input_event::pointer_up, {270.f, 300.f}});
        run(1, release_dt);
    }
    // A pooled ball put in flight by hand, as if a volley had released it.
    game_object& ball_in_flight(vec2 at_xy, vec2 velocity) {
        game_object* b = pool->get_pooled_object("Extra_Balls");
        b->set_active(true);
        b->set_position({at_xy.x, at_xy.y, plane_z});
        b->body()->set_velocity({velocity.x, velocity.y, 0});
        gm->balls_in_scene.push_back(b);
        return *b;
    }
    game_object& add_ceiling(float bottom_y) {
        game_object& c = at(e.create("ceiling"), bottom_y + 0.5f);
        c.add_collider(collider_shape::make_box({12.f, 1.f}));
        return c;
    }

private:
    static game_object& at(game_object& o, float y) {
        o.set_position({0.f, y, plane_z});
        return o;
    }
};

}  // namespace vb::shot_test
