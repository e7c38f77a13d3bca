// The catcher in the real play scene: wherever the first ball comes down, even pressed a hair
// into a side wall, every ball of the volley reaches the launch point and the shot returns to aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/play_layout.h"
#include "gameplay/object_polling.h"
#include "scenes/play_fixture.h"
#include "shooting/Ball_stoper.h"

namespace vb::testing {
namespace {

struct first_catch_case {
    float x;  // where the first collected ball touches the catcher
};

class ball_stoper_wall : public ::testing::TestWithParam<first_catch_case> {};

TEST_P(ball_stoper_wall, every_ball_glides_home_and_the_shot_returns_to_aim) {
    const float x = GetParam().x;
    play_fixture f;
    f.write_level(1, map_text("STARS 10/10\n", {{0, 1}}), map_text("", {{0, 9}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));

    game_manager& gm = f.gm();
    Ball_stoper* stoper = f.e->find_behaviour<Ball_stoper>();
    ASSERT_NE(stoper, nullptr);
    // A volley of three in flight: the first one is caught by hand where the solver left it,
    // the other two fall onto the catcher at the same x and at the middle.
    f.shot().current_ball_state = ball_state::fire;
    stoper->first_ball_touch = false;
    const float fall_from_y = play_layout::launch_y + 0.5f;
    game_object* balls[3] = {};
    const float xs[3] = {x, x, 0.f};
    for (int i = 0; i < 3; ++i) {
        balls[i] = object_polling::instance->get_pooled_object("Extra_Balls");
        ASSERT_NE(balls[i], nullptr);
        balls[i]->set_active(true);
        balls[i]->set_local_scale({play_layout::ball_scale, play_layout::ball_scale, play_layout::ball_scale});
        balls[i]->set_position({xs[i], i == 0 ? play_layout::launch_y : fall_from_y, play_layout::plane_z});
        balls[i]->body()->set_velocity({0, i == 0 ? 0.f : -15.f, 0});
        gm.balls_in_scene.push_back(balls[i]);
    }
    stoper->on_collision_enter(*balls[0]);
    EXPECT_EQ(f.shot().current_ball_state, ball_state::wait);

    // The shot may return to aim while the last glides still run (a ball leaves balls_in_scene
    // when it is caught); ten seconds of game time is far more than a glide across the field.
    auto all_home = [&] {
        return std::none_of(std::begin(balls), std::end(balls),
                            [](game_object* b) { return b->active_in_hierarchy(); });
    };
    ASSERT_TRUE(f.run_until([&] { return f.aiming() && all_home(); }, 600)) << "x " << x;
    EXPECT_TRUE(gm.balls_in_scene.empty());
    const float launch_x = gm.ball->position().x;
    EXPECT_LE(std::fabs(launch_x), play_layout::ball_reach_x) << "x " << x;
    EXPECT_NEAR(launch_x, std::clamp(x, -play_layout::ball_reach_x, play_layout::ball_reach_x), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(shot_return, ball_stoper_wall,
                         ::testing::Values(first_catch_case{3.9f}, first_catch_case{3.975f}, first_catch_case{3.9766f},
                                           first_catch_case{3.981f}, first_catch_case{4.05f}, first_catch_case{-3.9f},
                                           first_catch_case{-3.975f}, first_catch_case{-3.9766f},
                                           first_catch_case{-3.981f}, first_catch_case{-4.05f}));

// A ball taken back from the pool after a glide is a live ball again: it bounces off the
// walls and the bricks of the next volley.
TEST(shot_return, a_ball_reused_after_its_glide_collides_again) {
    play_fixture f;
    f.write_level(1, map_text("STARS 10/10\n", {{0, 1}}), map_text("", {{0, 9}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    f.shoot({3.f, 0.f});
    ASSERT_TRUE(f.run_until([&] { return f.aiming(); }, 60 * 60));
    for (game_object* o : object_polling::instance->pooled_objects) ASSERT_FALSE(o->active_in_hierarchy());
    game_object* b = object_polling::instance->get_pooled_object("Extra_Balls");
    b->set_active(true);
    ASSERT_NE(b->get_collider(0), nullptr);
    EXPECT_TRUE(b->get_collider(0)->enabled());
}

// The fall-down booster pressed while a caught ball glides home drops only the balls still in
// play: the gliding one, out of the physics, would otherwise fall through the catcher.
TEST(shot_return, the_fall_down_booster_leaves_a_gliding_ball_on_its_way) {
    play_fixture f;
    f.write_level(1, map_text("STARS 10/10\n", {{0, 1}}), map_text("", {{0, 9}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    Ball_stoper* stoper = f.e->find_behaviour<Ball_stoper>();
    f.shot().current_ball_state = ball_state::fire;
    stoper->first_ball_touch = false;
    // Caught at -3 and at 3, so the second glides across the field; the third is still up.
    const vec3 at[3] = {{-3.f, play_layout::launch_y, play_layout::plane_z},
                        {3.f, play_layout::launch_y, play_layout::plane_z},
                        {0.f, 2.f, play_layout::plane_z}};
    game_object* balls[3] = {};
    for (int i = 0; i < 3; ++i) {
        balls[i] = object_polling::instance->get_pooled_object("Extra_Balls");
        balls[i]->set_active(true);
        balls[i]->set_position(at[i]);
        balls[i]->body()->set_velocity({0, i == 2 ? 15.f : 0.f, 0});
        gm.balls_in_scene.push_back(balls[i]);
    }
    stoper->on_collision_enter(*balls[0]);
    stoper->on_collision_enter(*balls[1]);
    f.frames(2);
    ASSERT_TRUE(balls[1]->active_in_hierarchy());
    gm.ball_fall_down();
    auto all_home = [&] {
        return std::none_of(std::begin(balls), std::end(balls),
                            [](game_object* b) { return b->active_in_hierarchy(); });
    };
    EXPECT_TRUE(f.run_until([&] { return f.aiming() && all_home(); }, 60 * 20));
    EXPECT_NEAR(balls[1]->position().x, -3.f, 1e-4f);
}

}  // namespace
}  // namespace vb::testing
