// Arcade bricks come back from the pool: one broken while its hit animation plays must not
// come back pulsing.
#include <gtest/gtest.h>

#include <algorithm>

#include "bricks/brick_health_manager.h"
#include "gameplay/object_polling.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

TEST(brick_reuse, a_brick_broken_mid_hit_comes_back_from_the_pool_at_rest) {
    play_fixture f;
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    auto it = std::find_if(gm.bricks_in_scene.begin(), gm.bricks_in_scene.end(),
                           [](game_object* o) { return game_manager::is_brick_kind(o->tag); });
    ASSERT_NE(it, gm.bricks_in_scene.end());
    game_object& brick = **it;
    auto* h = brick.get_behaviour<brick_health_manager>();
    game_object* ball = object_polling::instance->get_pooled_object("Extra_Balls");
    ASSERT_NE(ball, nullptr);

    // Struck with health left, then broken a quarter of a second into its animation.
    h->brick_health = 3;
    h->on_collision_enter(*ball);
    ASSERT_TRUE(brick.child(0)->anim().get_bool("is_play"));
    f.frames(15);
    h->take_damage(3, ball);
    ASSERT_FALSE(brick.active_self());
    f.frames(120);

    // The row generator takes it back: switched on, placed, coloured.
    brick.set_active(true);
    h->color_change();
    f.frames(1);
    EXPECT_FALSE(brick.child(0)->anim().get_bool("is_play"));
    EXPECT_FALSE(h->touch_anim_paly);
    EXPECT_EQ(brick.child(0)->local_scale(), (vec3{1, 1, 1}));
}

}  // namespace
}  // namespace vb::testing
