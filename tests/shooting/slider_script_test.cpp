// Slider aiming, dragged with the pointer: the aim point follows the slider along the bottom
// line, the dots lag one drag event behind, and letting go fires the volley with the slider's
// height floor.
#include "shooting/slider_script.h"

#include <gtest/gtest.h>

#include "scenes/play_fixture.h"
#include "scenes/wire_shop.h"
#include "shot_fixture.h"

namespace vb {
namespace {

using namespace shot_test;

// The shot field with a slider of range -8..8 on a canvas (half scale on the 540 x 960 screen:
// 400 px wide, centred at (270, 880)), walls for the aim line to meet, and its dots made by
// hand since the fixture keeps the aim line switched off.
struct slider_field {
    shot_scene s{keys::mode_arcade};
    game_object* slider_object = nullptr;
    slider_script* slider = nullptr;

    slider_field() {
        game_object& c = s.e.create("Canvas");
        c.ui().make_canvas();
        slider_object = &s.e.create("slider", &c);
        slider_object->set_local_position({0, -800, 0});
        slider_object->ui().make_slider(-8, 8, 3);
        slider_object->ui().make_rect({800, 80});
        slider = slider_object->add_behaviour<slider_script>();
        wire_slider(*slider_object);
        slider->manager = s.aim;
        slider->ball = s.launch;
        slider->game_over = s.gm->Game_over_border;
        s.aim->ball = s.launch;
        s.aim->slider = slider;
        wall("ceiling", "Border", {-40, 5}, {40, 5});
        wall("left_wall", "Border1", {-4, -20}, {-4, 20});
        wall("right_wall", "Border2", {4, -20}, {4, 20});
        s.aim->GeneratePoints();
        s.settle();
        s.bc->set_enabled(false);  // keeps the touch shot out of it: only the slider fires
    }
    void wall(const char* name, const char* layer, vec2 a, vec2 b) {
        game_object& o = s.e.create(name);
        o.layer = layer;
        o.set_position({0, 0, plane_z});
        o.add_collider_2d(collider_shape::make_edge(a, b));
    }
    static vec2 px_of(float value) { return {70.f + 25.f * (value + 8.f), 880.f}; }
    void pointer(input_event::kind_t kind, float value) {
        s.e.push_input({kind, px_of(value)});
        s.run();
    }
    float value() const { return slider_object->ui_if()->slider->value; }
};

TEST(slider_aiming, a_drag_aims_along_the_bottom_line_with_dots_one_event_behind_and_fires_on_release) {
    slider_field f;
    EXPECT_EQ(f.value(), 0.f);  // the scene start puts it back to 0
    Line_manager& aim = *f.s.aim;

    f.pointer(input_event::pointer_down, 0);
    f.pointer(input_event::pointer_move, 2);  // past the drag threshold: drag begins, first drag
    EXPECT_TRUE(log().contains("call"));
    EXPECT_TRUE(f.slider->drag_false);
    EXPECT_EQ(aim.send_pos, (vec3{2, game_over_y, -10}));
    EXPECT_EQ(Line_manager::waypoints[1].x, 4.f);  // the right wall
    // The first event lays out its own trace.
    EXPECT_TRUE(aim.pointers[3]->sprite().visible);
    EXPECT_GT(aim.pointers[3]->position().x, 0.f);

    f.pointer(input_event::pointer_move, -8);
    EXPECT_EQ(aim.send_pos, (vec3{-8, game_over_y, -10}));
    EXPECT_EQ(Line_manager::waypoints[1].x, -4.f);  // the left wall
    // ... later ones show the trace of the event before.
    EXPECT_TRUE(aim.pointers[3]->sprite().visible);
    EXPECT_GT(aim.pointers[3]->position().x, 0.f);
    EXPECT_EQ(f.s.bc->current_ball_state, ball_state::aim);

    f.pointer(input_event::pointer_up, -8);
    ball_controller& bc = *f.s.bc;
    EXPECT_EQ(bc.current_ball_state, ball_state::fire);
    // 10 units toward (-8, -5.2) end at y = -4.96: the floor lifts that to -4.2.
    EXPECT_FLOAT_EQ(bc.p.y, -4.2f);
    EXPECT_NEAR(bc.dir.x, -0.9803f, 1e-3f);
    EXPECT_NEAR(bc.dir.y, 0.1976f, 1e-3f);
    EXPECT_FALSE(f.s.launch->sprite().visible);
    EXPECT_FALSE(f.slider->drag_false);
    EXPECT_EQ(f.value(), 0.f);

    f.s.run(10);
    ASSERT_EQ(f.s.gm->balls_in_scene.size(), f.s.gm->extra_balls.size());
    const vec3 v = f.s.gm->balls_in_scene.front()->body()->velocity();
    EXPECT_NEAR(v.x / ball_controller::launch_speed, bc.dir.x, 1e-3f);
    EXPECT_NEAR(v.y / ball_controller::launch_speed, bc.dir.y, 1e-3f);
}

TEST(slider_aiming, in_the_play_scene_a_slider_drag_fires_one_volley_and_no_touch_shot) {
    testing::play_fixture f;
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_object* slider_object = f.e->find("slider");
    screen_rect r;
    ASSERT_TRUE(slider_object && f.e->ui().rect_of(*slider_object, r));
    const vec2 right = r.center_px + vec2{r.size_px.x * 0.25f, 0};

    f.e->push_input({input_event::pointer_down, r.center_px});
    f.frames(1);
    f.e->push_input({input_event::pointer_move, right});
    f.frames(1);
    EXPECT_TRUE(f.aiming());
    f.e->push_input({input_event::pointer_up, right});
    f.frames(1);

    EXPECT_EQ(f.shot().current_ball_state, ball_state::fire);
    EXPECT_NEAR(f.shot().mouse_end_pos.x, 0.5f, 1e-3f);  // a quarter of the way right on -1..1
    EXPECT_FALSE(log().contains("1...lauched"));         // the touch release stayed out of it
    EXPECT_EQ(slider_object->ui_if()->slider->value, 0.f);
    ASSERT_TRUE(f.run_until([&] { return !f.gm().balls_in_scene.empty(); }, 30));
}

// The slider is on screen from the first frame of the play scene and stays there when a level
// is cleared while aiming; letting go fires only on a board that is ready and not complete.
struct slider_hold_case {
    const char* name;
    int wait_frames;   // frames after the scene start before the drag
    bool clear_board;  // the reducer clears the board first
    bool fires;
};

class slider_holds : public ::testing::TestWithParam<slider_hold_case> {};

TEST_P(slider_holds, a_slider_release_fires_only_on_a_ready_board) {
    const slider_hold_case c = GetParam();
    testing::play_fixture f;
    f.write_level(6, testing::map_text("STARS 10/10\n", {{7, 1}}), testing::map_text("", {{7, 1}}));
    f.e->prefs().set_int(keys::brick_score_reducer, 1);
    f.start("yes", 6);
    f.frames(c.wait_frames);
    if (c.clear_board) {
        f.click("brick_score_reducer");
        ASSERT_TRUE(f.gm().level_completed());
    }
    game_object* slider_object = f.e->find("slider");
    ASSERT_TRUE(slider_object && slider_object->active_in_hierarchy());
    f.e->ui().scripted_slider(*slider_object, 1.f);
    f.frames(2);
    EXPECT_EQ(f.shot().current_ball_state == ball_state::fire, c.fires);
    EXPECT_EQ(!f.gm().balls_in_scene.empty(), c.fires);
    EXPECT_EQ(f.gm().ball->sprite().visible, !c.fires);
}

INSTANTIATE_TEST_SUITE_P(slider_aiming, slider_holds,
                         ::testing::Values(slider_hold_case{"before_the_board", 2, false, false},
                                           slider_hold_case{"ready", 30, false, true},
                                           slider_hold_case{"after_the_level_is_complete", 30, true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vb
