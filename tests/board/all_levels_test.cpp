// Every level the game ships, read by the real loader from data/levels: a level that fails here
// is one that sends the player back to the home screen, or one whose stars cannot be earned.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/Game_creator.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"

namespace vb {
namespace {

bool is_brick_code(int32_t code) { return code == 1 || (code >= 6 && code <= 9); }

TEST(AllLevels, EveryShippedLevelLoadsWithBricksAndRisingStarThresholds) {
    engine e;
    e.res().levels_dir = VB_SOURCE_DIR "/data/levels";
    game_manager* gm = e.create("game_manager").add_behaviour<game_manager>();
    // Levels 1-50 are level mode, 51-59 the hundred-balls mode (the home screen draws those).
    for (int n = 1; n <= 59; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        gm->star2_counter = gm->star3_counter = -1;
        game_object& holder = e.create("creator_" + std::to_string(n));
        holder.set_active(false);  // the loader is driven by hand; its start step never runs
        Game_creator* loader = holder.add_behaviour<Game_creator>();
        loader->manager = gm;
        loader->level_num = n;

        ASSERT_TRUE(loader->LoadDataFromLocal(n));
        ASSERT_FALSE(loader->load_failed);
        ASSERT_EQ(loader->map_value.size(), static_cast<size_t>(board_cells));
        ASSERT_EQ(loader->map_value_score.size(), static_cast<size_t>(board_cells));
        EXPECT_EQ(loader->maxCols, board_columns);
        EXPECT_EQ(loader->maxRows, board_rows);

        int bricks = 0;
        int max_health = 0;
        for (int k = 0; k < board_cells; ++k) {
            const int32_t code = loader->map_value[k];
            const int32_t health = loader->map_value_score[k];
            EXPECT_TRUE(code == 0 || !tag_of_code(code).empty()) << "cell " << k << " has code " << code;
            if (is_brick_code(code)) {
                ++bricks;
                EXPECT_GT(health, 0) << "cell " << k;
                max_health = std::max(max_health, health);
            } else {
                EXPECT_EQ(health, 0) << "cell " << k << ": health on a cell without a brick";
            }
        }
        EXPECT_GT(bricks, 0);
        // The hundred-balls colours stop at 32: a stronger brick would keep its template colour.
        if (n >= 51) {
            EXPECT_LE(max_health, 32);
        }

        // Stars: 10 points for the first brick of a volley, 20 for the second and so on, so one
        // volley clearing all B bricks is the most a level can pay: 5 * B * (B + 1).
        EXPECT_GT(gm->star2_counter, 0);
        EXPECT_LT(gm->star2_counter, gm->star3_counter);
        EXPECT_LE(gm->star3_counter, 5 * bricks * (bricks + 1));
    }
}

}  // namespace
}  // namespace vb
