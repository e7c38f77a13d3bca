// Box2D walks every body of its world in every step, switched off or not, so the play scene's
// pools (hundreds of balls, and in arcade the bricks and pick-ups) would cost each step as much
// as a board full of them. Only objects active in the scene have bodies: checked on the real
// play scene at the moments that matter, the board at rest, a volley in flight and the board
// after the volley came home.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gameplay/object_polling.h"
#include "play_fixture.h"

namespace vb::testing {
namespace {

struct pool_case {
    const char* mode;
    int level;
    vec2 aim;
};

std::ostream& operator<<(std::ostream& os, const pool_case& c) { return os << c.mode << " level " << c.level; }

struct body_census {
    int active = 0;  // objects active in the scene with a rigid body or a collider
    int all = 0;     // the same, switched off included
};

body_census census(const engine& e) {
    body_census c;
    e.for_each_object([&](const game_object& o) {
        if (o.destroyed() || (!o.body() && o.collider_count() == 0)) return;
        ++c.all;
        if (o.active_in_hierarchy()) ++c.active;
    });
    return c;
}

class pooled_bodies : public ::testing::TestWithParam<pool_case> {};

TEST_P(pooled_bodies, only_objects_in_play_have_bodies_in_the_world) {
    const pool_case c = GetParam();
    play_fixture f(3);
    f.e->res().levels_dir = std::string(VB_SOURCE_DIR) + "/data/levels";
    f.start(c.mode, c.level);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    f.frames(2);

    auto expect_only_active = [&](const char* when) {
        const body_census n = census(*f.e);
        EXPECT_EQ(f.e->physics().bodies_in_world(), n.active) << when;
        // The pool is there, switched off: the check above is not about an empty scene.
        EXPECT_GE(n.all - n.active, 100) << when;
    };
    expect_only_active("board at rest");

    f.shoot(c.aim);
    ASSERT_EQ(f.shot().current_ball_state, ball_state::fire);
    f.frames(60);
    expect_only_active("volley in flight");
    EXPECT_GT(f.gm().balls_in_scene.size(), 1u);

    ASSERT_TRUE(f.run_until(
        [&] {
            return f.shot().current_ball_state != ball_state::fire && f.shot().current_ball_state != ball_state::wait;
        },
        60 * 180));
    f.frames(2);
    expect_only_active("volley home");
}

// Each world is made with room for a number of colliders at once (physics_world); a scene whose
// pools, switched on all together, held more would make Box2D grow its broad-phase in play.
TEST_P(pooled_bodies, every_collider_of_the_scene_fits_the_room_made_for_its_world) {
    const pool_case c = GetParam();
    play_fixture f(3);
    f.e->res().levels_dir = std::string(VB_SOURCE_DIR) + "/data/levels";
    f.start(c.mode, c.level);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    size_t contact = 0, cast = 0;
    f.e->for_each_object([&](const game_object& o) {
        if (o.destroyed()) return;
        contact += o.collider_count();
        cast += o.collider_2d_count();
    });
    std::printf("%s level %d: %zu colliders, %zu seen by the line cast\n", c.mode, c.level, contact, cast);
    EXPECT_GE(contact, 300u);  // the pools are in: this is not an empty scene
    EXPECT_LE(contact, static_cast<size_t>(physics_world::colliders_with_room));
    EXPECT_LE(cast, static_cast<size_t>(physics_world::cast_colliders_with_room));
}

INSTANTIATE_TEST_SUITE_P(PlayScene, pooled_bodies,
                         ::testing::Values(pool_case{"100_level", 51, {0.7f, 2.f}}, pool_case{"yes", 8, {-1.f, 3.f}},
                                           pool_case{"no", 1, {1.5f, 2.5f}}));

}  // namespace
}  // namespace vb::testing
