// Pixel probes of the play HUD: what the bars show must be what the game's state says.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/render_fixture.h"
#include "saved/saved_keys.h"
#include "shooting/ball_controller.h"

namespace vb::testing {
namespace {

// A filled star is bright gold at its centre; a blank one is a dark hollow.
bool gold_at(rgba c) { return c.r > 120 && c.g > 100 && c.b < c.r - 60; }

TEST(RenderStarBar, EachStarShowsFilledOnceTheScoreReachesItsMark) {
    struct star_case {
        bool started;  // the first brick has been hit
        long long score;
        bool filled[3];
    };
    const star_case cases[] = {
        {false, 0, {false, false, false}}, {true, 0, {true, false, false}},  {true, 15, {true, true, false}},
        {true, 20, {true, true, true}},    {true, 1200, {true, true, true}},
    };
    render_fixture f;
    ASSERT_TRUE(
        f.start_level(keys::mode_level, 3, map_text("STARS 10/20\n", {{20, 1}}), health_text([](int) { return 5; })));
    for (const star_case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + (c.started ? "" : " before the first hit"));
        f.gm().game_count_start = c.started;
        f.gm().level_score_counter = c.score;
        f.step();
        f.draw();
        for (int k = 0; k < 3; ++k) {
            game_object* star = f.e->find("star" + std::to_string(k + 1));
            ASSERT_NE(star, nullptr);
            EXPECT_EQ(gold_at(f.at_ui(*star)), c.filled[k]) << "star " << k + 1;
        }
    }
}

// Pixels of the launch ball's ring that the frame has: those that change when the ring is
// switched off by hand and the frame drawn again.
int ring_pixels(render_fixture& f) {
    game_object* ring = f.shot().ball_ring;
    const vec2 at = f.shot().object().position().xy();
    auto sample = [&] {
        std::vector<rgba> px;
        for (int a = 0; a < 24; ++a)
            for (float r : {0.18f, 0.21f, 0.24f, 0.27f}) {
                const float t = 6.2831853f * static_cast<float>(a) / 24.f;
                px.push_back(f.at_world(at + vec2{std::cos(t), std::sin(t)} * r));
            }
        return px;
    };
    const bool was_on = ring->active_self();
    f.draw();
    const std::vector<rgba> with = sample();
    ring->set_active(false);
    f.draw();
    const std::vector<rgba> without = sample();
    ring->set_active(was_on);
    int n = 0;
    for (size_t i = 0; i < with.size(); ++i) n += same(with[i], without[i]) ? 0 : 1;
    return n;
}

// A power ball collected during a volley makes the next volley one of power balls: at the next
// aim the ring shows around the launch ball, and stays while the flag holds.
TEST(RenderPowerRing, TheRingShowsAtAimWhileThePowerFlagHolds) {
    for (bool power : {true, false}) {
        SCOPED_TRACE(power ? "power ball collected" : "no power ball");
        render_fixture f;
        ASSERT_TRUE(f.start_level(keys::mode_level, 3, map_text("STARS 10/20\n", {{20, 1}}),
                                  health_text([](int) { return 50; })));
        f.shoot({0, 3});
        // Once the whole volley is out, as a ball in flight takes the pick-up.
        ASSERT_TRUE(f.run_until([&] { return !f.e->is_invoking(f.shot(), "release_ball"); }, 600));
        ASSERT_FALSE(f.gm().balls_in_scene.empty());
        f.gm().power_balls_activate = power;  // what the power ball pick-up does
        ASSERT_TRUE(f.run_until([&] { return f.aiming() && f.gm().balls_in_scene.empty(); }, 2000));
        for (int frame : {1, 30}) {
            SCOPED_TRACE("frame " + std::to_string(frame) + " of the aim");
            f.step(frame == 1 ? 1 : 29);
            EXPECT_EQ(ring_pixels(f) > 10, power);
        }
    }
}

}  // namespace
}  // namespace vb::testing
