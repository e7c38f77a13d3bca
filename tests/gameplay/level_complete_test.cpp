// A level completes once per board: after the board is cleared no volley starts, whatever the
// panels did to the holds in between, and the coin task is paid once.
#include <gtest/gtest.h>

#include <string>

#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

int completion_lines() {
    int n = 0;
    for (std::string_view l : log().lines())
        if (l.rfind("Total_Stars......", 0) == 0) ++n;
    return n;
}

struct after_clear_case {
    const char* name;
    int backs;  // back presses in the half second before the panel opens (pause, resume)
};

class level_complete_once : public ::testing::TestWithParam<after_clear_case> {};

TEST_P(level_complete_once, the_board_cleared_by_the_reducer_pays_once_and_fires_nothing) {
    play_fixture f;
    // Health 1 above the launch ball, health 3 in the corner: the reducer clears both.
    f.write_level(6, map_text("STARS 10/10\n", {{7, 1}, {0, 1}}), map_text("", {{7, 1}, {0, 3}}));
    f.e->prefs().set_int(keys::brick_score_reducer, 1);
    f.start("yes", 6);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    // One volley breaks the health-1 brick and scores 10.
    f.shoot({0.f, 0.f});
    ASSERT_TRUE(f.run_until([&] { return f.aiming(); }, 60 * 30));
    const int coin_task_before = f.e->prefs().get_int(keys::coin_slider);

    f.click("brick_score_reducer");
    ASSERT_EQ(completion_lines(), 1);
    for (int i = 0; i < GetParam().backs; ++i) f.back();
    f.frames(2);
    f.shoot({0.f, 2.f});
    EXPECT_NE(f.shot().current_ball_state, ball_state::fire);
    f.frames(60 * 14);
    EXPECT_EQ(completion_lines(), 1);
    EXPECT_EQ(f.e->prefs().get_int(keys::coin_slider), coin_task_before + f.gm().level_score_counter);
    EXPECT_TRUE(shown(f.gm().level_complete_panel));
    // A tap on the open panel fires nothing either.
    f.shoot({0.f, 2.f});
    f.frames(60 * 5);
    EXPECT_EQ(completion_lines(), 1);
}

INSTANTIATE_TEST_SUITE_P(level, level_complete_once,
                         ::testing::Values(after_clear_case{"untouched", 0}, after_clear_case{"paused_and_resumed", 2}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vb::testing
