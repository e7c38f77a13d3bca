// Triangle bricks in the real play scene: one ball that strikes a triangle takes one point from
// it and plays its hit animation, whether it strikes a leg, the diagonal or the acute tip where
// the two meet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/play_layout.h"
#include "bricks/brick_health_manager.h"
#include "gameplay/object_polling.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

struct triangle_aim {
    const char* name;
    vec2 from;     // the ball's start, relative to the brick's centre, in cells
    vec2 heading;  // its direction of travel
};

class triangle_hit : public ::testing::TestWithParam<triangle_aim> {};

// Kind 1: the right angle at the bottom left, the diagonal from the bottom-right tip to the
// top-left tip, facing up and right.
TEST_P(triangle_hit, one_ball_one_point_and_the_animation) {
    const triangle_aim a = GetParam();
    play_fixture f;
    const int cell = 5 * 15 + 7;  // row 5, column 7: far from the walls
    f.write_level(1, map_text("STARS 10/10\n", {{cell, 6}}), map_text("", {{cell, 5}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    ASSERT_EQ(f.gm().bricks_in_scene.size(), 1u);
    game_object& brick = *f.gm().bricks_in_scene[0];
    ASSERT_EQ(brick.tag, "triangle_brick1");
    auto* h = brick.get_behaviour<brick_health_manager>();
    ASSERT_EQ(h->brick_health, 5);

    game_object* ball = object_polling::instance->get_pooled_object("Extra_Balls");
    ball->set_active(true);
    ball->set_local_scale({play_layout::ball_scale, play_layout::ball_scale, play_layout::ball_scale});
    const vec3 c = brick.position();
    ball->set_position({c.x + a.from.x * play_layout::cell, c.y + a.from.y * play_layout::cell, c.z});
    const vec2 d = a.heading.normalized();
    ball->body()->set_velocity({d.x * 15.f, d.y * 15.f, 0});
    f.gm().balls_in_scene.push_back(ball);
    f.shot().current_ball_state = ball_state::fire;

    bool animated = false;
    for (int i = 0; i < 14; ++i) {
        f.frames(1);
        animated = animated || brick.child(0)->anim().get_bool("is_play");
    }
    ball->set_active(false);
    EXPECT_EQ(h->brick_health, 4) << a.name;
    EXPECT_TRUE(animated) << a.name;
}

INSTANTIATE_TEST_SUITE_P(bricks, triangle_hit,
                         ::testing::Values(triangle_aim{"bottom_leg", {-0.2f, -3.f}, {0, 1}},
                                           triangle_aim{"left_leg", {-3.f, -0.1f}, {1, 0.05f}},
                                           triangle_aim{"diagonal", {2.f, 2.f}, {-1, -1}},
                                           triangle_aim{"diagonal_off_centre", {2.3f, 1.7f}, {-1, -1}},
                                           triangle_aim{"bottom_tip_from_below", {0.55f, -3.f}, {0, 1}},
                                           triangle_aim{"bottom_tip_from_below_inside", {0.5f, -3.f}, {0, 1}},
                                           triangle_aim{"bottom_tip_from_the_right", {3.f, -0.55f}, {-1, 0.05f}},
                                           triangle_aim{"top_tip_from_above", {-0.55f, 3.f}, {0, -1}},
                                           triangle_aim{"top_tip_from_the_left", {-3.f, 0.5f}, {1, 0.02f}}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vb::testing
