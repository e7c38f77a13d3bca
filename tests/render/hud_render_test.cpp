// Pixel probes of the play HUD: what the bars show must be what the game's state says.
#include <gtest/gtest.h>

#include "render/render_fixture.h"
#include "saved/saved_keys.h"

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

}  // namespace
}  // namespace vb::testing
