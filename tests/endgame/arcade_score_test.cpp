// The arcade game-over panel shows the score the loss stored as the best, in the real play scene.
#include <gtest/gtest.h>

#include <string>

#include "endgame/End_Game_manager.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

struct loss_case {
    int best_before;  // "level_best_score" in the store at the start
};

class arcade_loss_score : public ::testing::TestWithParam<loss_case> {};

TEST_P(arcade_loss_score, the_panel_and_the_stored_best_agree_with_the_rows_survived) {
    play_fixture f;
    f.e->prefs().set_int(keys::level_best_score, GetParam().best_before);
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    End_Game_manager* end = End_Game_manager::instance;
    ASSERT_NE(end, nullptr);
    // The turns' advances without shots, until a row crosses the bottom line.
    int rows_survived = -1;
    for (int turn = 0; turn < 40 && rows_survived < 0; ++turn) {
        const int level = f.gm().level;
        f.gm().advance_board();
        if (f.gm().game_play) rows_survived = level - 1;
        f.frames(1);
    }
    ASSERT_GE(rows_survived, 0);
    ASSERT_TRUE(f.run_until([&] { return shown(end->game_over_panel_arcade); }, 60 * 15));
    const int best = std::max(rows_survived, GetParam().best_before);
    EXPECT_EQ(f.e->prefs().get_int(keys::level_best_score), best);
    EXPECT_EQ(label_text(end->score), "Score : " + std::to_string(rows_survived));
    EXPECT_EQ(label_text(end->best), std::to_string(best));
}

INSTANTIATE_TEST_SUITE_P(endgame, arcade_loss_score, ::testing::Values(loss_case{0}, loss_case{100}));

}  // namespace
}  // namespace vb::testing
