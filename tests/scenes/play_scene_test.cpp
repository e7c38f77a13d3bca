// Whole-scene scenarios: the real play scene stepped headless with scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "board/play_layout.h"
#include "bricks/brick_health_manager.h"
#include "endgame/End_Game_manager.h"
#include "gameplay/object_polling.h"
#include "play_fixture.h"

namespace vb::testing {
namespace {

// Runs the real play scene frame by frame and checks the rules a player would notice: scoring, the
// board's advance, losing, row generation, pausing and missing levels. Each test builds its own
// fixture, writes any level files before starting the scene, then waits for tap_to_start_game,
// since shots and board checks need the first board in place. After that it either plays through
// shots and clicks or calls the game manager directly. Results are read from the manager, the ball
// controller and the stored preferences.
constexpr vec2 straight_up{0.f, 2.f};  // above the launch ball at x = 0

// The scene list mixes bricks with pick-ups, so its plain size would overstate the bricks; the tag
// decides what counts.
int brick_count(const game_manager& gm) {
    return static_cast<int>(std::count_if(gm.bricks_in_scene.begin(), gm.bricks_in_scene.end(),
                                          [](game_object* o) { return game_manager::is_brick_kind(o->tag); }));
}

TEST(PlayScene, OneBrickLevelClearedByOneVolleyEarnsItsStars) {
    play_fixture f;
    // One brick of health 1 straight above the launch ball (column 7 is x = 0).
    f.write_level(1, map_text("STARS 10/10\n", {{7, 1}}), map_text("", {{7, 1}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    EXPECT_EQ(label_text(f.gm().total_balls), "x50");
    // The list holds one entry more than the label shows: 51 against x50 here, 101 against x100 in
    // the hundred-balls test.
    EXPECT_EQ(f.gm().extra_balls.size(), 51u);
    ASSERT_EQ(brick_count(f.gm()), 1);

    f.shoot(straight_up);
    // shoot() steps five frames itself, and the volley is already under way when it returns.
    EXPECT_EQ(f.shot().current_ball_state, ball_state::fire);
    ASSERT_TRUE(f.run_until([&] { return shown(f.gm().level_complete_panel); }, 60 * 30));

    pref_store& p = f.e->prefs();
    EXPECT_EQ(f.gm().level_score_counter, 10);
    // The score of 10 meets both figures of the header, 10/10, so one brick is enough for all
    // three stars.
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(p.get_string(star_key(1, s)), "filled") << s;
    EXPECT_EQ(p.get_string(level_counter_key(1)), "clear");
    EXPECT_EQ(p.get_int(keys::total_stars), 3);
    EXPECT_EQ(p.get_int(keys::coin_slider), 10);
    EXPECT_TRUE(f.gm().game_play);
    EXPECT_TRUE(f.gm().level_complete_star3->anim().get_bool("is_play"));
}

TEST(PlayScene, AdvanceMovesEveryObjectOnceAndDropsAPickUpAtTheBottom) {
    play_fixture f;
    // Row 11 is the lowest row a level starts with; a pick-up and two bricks stand there.
    f.write_level(2, map_text("STARS 100/200\n", {{0, 1}, {11 * 15 + 3, 4}, {11 * 15 + 5, 1}}),
                  map_text("", {{0, 50}, {11 * 15 + 5, 50}}));
    f.start("yes", 2);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    ASSERT_EQ(gm.bricks_in_scene.size(), 3u);
    // The list follows cell order, 0, 168, 170, so index 1 is the pick-up. Both pointers are taken
    // before the advance, because removing the pick-up shifts the later entries down.
    game_object* star = gm.bricks_in_scene[1];
    game_object* low_brick = gm.bricks_in_scene[2];
    // Put the pick-up just above the line so the next advance takes it off the board.
    star->set_position({star->position().x, gm.Game_over_border->position().y + 0.3f, play_layout::plane_z});
    const float top_y = gm.bricks_in_scene[0]->position().y;
    const float low_y = low_brick->position().y;
    gm.advance_board();
    EXPECT_FALSE(star->active_self());
    ASSERT_EQ(gm.bricks_in_scene.size(), 2u);
    EXPECT_FLOAT_EQ(gm.bricks_in_scene[0]->position().y, top_y - 0.55f);
    EXPECT_FLOAT_EQ(low_brick->position().y, low_y - 0.55f);
    // The low brick began on row 11 and moved down one step of 0.55, which still leaves it above
    // the line, so the game goes on.
    EXPECT_FALSE(gm.game_play);
}

TEST(PlayScene, SeveralBricksCrossingTheLineInOneAdvanceEndTheGameOnce) {
    play_fixture f;
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    // Three bricks just above the bottom line.
    for (int i = 0; i < 3; ++i) {
        game_object* b = gm.object_pool->get_pooled_object("brick");
        ASSERT_NE(b, nullptr);
        // One advance of 0.55 takes these from 0.2 above the line to 0.35 below it, all three in
        // the same call.
        b->set_position({-3.85f + 0.55f * i, gm.Game_over_border->position().y + 0.2f, play_layout::plane_z});
        b->set_active(true);
        gm.bricks_in_scene.push_back(b);
    }
    const int task_before = f.e->prefs().get_int(keys::coin_slider);
    const int level_at_loss = gm.level;  // the new row after the loss raises it
    gm.advance_board();
    // The reward is measured as a difference and must be paid once: three crossings handled
    // separately would give three times level * 100.
    EXPECT_EQ(f.e->prefs().get_int(keys::coin_slider) - task_before, level_at_loss * 100);
    EXPECT_EQ(f.shot().current_ball_state, ball_state::endGame);
    EXPECT_TRUE(gm.game_play);
}

TEST(PlayScene, ArcadeRowOddsMatchTheGenerator) {
    play_fixture f(12345);
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    std::map<std::string, int> seen;
    int specials = 0;
    int pickup_at_14 = 0;
    const int rows = 3000;
    // Switching the objects off as well as emptying the list keeps old rows from being counted
    // again and from staying active on the board through 3000 rounds.
    auto clear_board = [&] {
        for (game_object* o : gm.bricks_in_scene) o->set_active(false);
        gm.bricks_in_scene.clear();
    };
    for (int r = 0; r < rows; ++r) {
        clear_board();
        gm.level = 40;  // every threshold reached; place_bricks raises it to 41
        gm.place_bricks();
        for (game_object* o : gm.bricks_in_scene) {
            if (o->tag == "Extra_ball_powerups") {
                // Column 14 stands at x = -3.85 + 7.7 = 3.85. The tolerance only absorbs float
                // rounding, as columns are 0.55 apart.
                if (std::fabs(o->position().x - (-3.85f + 0.55f * 14)) < 1e-3f) ++pickup_at_14;
                continue;
            }
            ++seen[o->tag];
            // Special bricks keep their ordinary tag, so they count both in that tag's share and
            // here; their health is the raised level plus 25, or 66.
            if (auto* h = o->get_behaviour<brick_health_manager>(); h && h->special_brick) {
                ++specials;
                EXPECT_EQ(h->brick_health, 41 + 25);
            }
        }
    }
    EXPECT_EQ(pickup_at_14, 0);
    const double cells = rows * 14.0;  // the pick-up column holds nothing else
    auto expect_share = [&](const std::string& tag, double p) {
        // Binomial spread over 3000 * 14 = 42000 cells. For a share of 1/50 that is 840 expected
        // with a sigma of about 28.7, so about 129 either way passes. The fixed seed makes the
        // outcome repeatable.
        const double sigma = std::sqrt(cells * p * (1 - p));
        EXPECT_NEAR(seen[tag], cells * p, 4.5 * sigma) << tag;
    };
    expect_share("brick", 17.0 / 50 + 7.0 / 150 + 1.0 / 50);  // ordinary, k = 1, and the special one
    for (const char* t : {"triangle_brick1", "triangle_brick2", "triangle_brick3", "triangle_brick4"})
        expect_share(t, 1.0 / 50);
    for (const char* t : {"Chance", "column_destroyer", "powerball", "row_destroyer", "brick_score_reducer",
                          "row_column_destroyer", "double_ball"})
        expect_share(t, 1.0 / 150);
    EXPECT_NEAR(specials, cells / 50, 4.5 * std::sqrt(cells / 50));
}

// At the 1/150 share seen at high levels, 400 rows of 14 cells would hold about 37 of these, so a
// count of zero is no accident of a small sample.
TEST(PlayScene, ChanceStaysOffTheBoardBelowItsThreshold) {
    play_fixture f(99);
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    int chances = 0;
    for (int r = 0; r < 400; ++r) {
        for (game_object* o : gm.bricks_in_scene) o->set_active(false);
        gm.bricks_in_scene.clear();
        gm.level = 13;  // the row is generated with level 14
        gm.place_bricks();
        chances += static_cast<int>(std::count_if(gm.bricks_in_scene.begin(), gm.bricks_in_scene.end(),
                                                  [](game_object* o) { return o->tag == "Chance"; }));
    }
    EXPECT_EQ(chances, 0);
}

TEST(PlayScene, ArcadeStartsWithFourBallsAndItsFirstRowAfterAThirdOfASecond) {
    play_fixture f;
    f.start("no");
    f.frames(1);
    EXPECT_EQ(label_text(f.gm().total_balls), "x4");
    EXPECT_EQ(f.gm().level, 1);
    EXPECT_FALSE(f.gm().tap_to_start_game);
    EXPECT_TRUE(f.gm().bricks_in_scene.empty());
    // With the frame before, this makes 19 steps of 1/60 s, about 0.32 s, by which time the row
    // must stand.
    f.frames(18);
    EXPECT_TRUE(f.gm().tap_to_start_game);
    EXPECT_FALSE(f.gm().bricks_in_scene.empty());
    // The row's pick-up goes into the list ahead of its bricks.
    EXPECT_EQ(f.gm().bricks_in_scene.front()->tag, "Extra_ball_powerups");
    EXPECT_EQ(label_text(f.gm().step_text_arcade), "0");
}

TEST(PlayScene, AfterPausingAndClosingWithTheBackKeyABoardTouchFires) {
    play_fixture f;
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    f.click("pause");
    // click() returns silently when it finds no such button, so this check proves that the press
    // took effect.
    ASSERT_TRUE(shown(f.gm().pause_panel));
    EXPECT_EQ(f.e->time_scale(), 0.f);
    f.back();
    ASSERT_FALSE(shown(f.gm().pause_panel));
    EXPECT_EQ(f.e->time_scale(), 1.f);
    // Firing here shows that closing the panel gave back both running time and board input.
    f.shoot({1.f, 1.f});
    EXPECT_EQ(f.shot().current_ball_state, ball_state::fire);
}

TEST(PlayScene, ATouchOnTheBottomBarFiresNothing) {
    play_fixture f;
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    // The bottom bar lies below the launch area, in screen pixels near the bottom edge.
    vec2 bar{270, 950};
    f.e->push_input({input_event::pointer_down, bar});
    f.frames(2);
    f.e->push_input({input_event::pointer_up, bar});
    f.frames(2);
    EXPECT_EQ(f.shot().current_ball_state, ball_state::aim);
    EXPECT_TRUE(f.gm().balls_in_scene.empty());
}

TEST(PlayScene, AMissingLevelLogsOnceOffersNoShotAndGoesHome) {
    play_fixture f;
    // No level file is written, so the fixture's fresh temporary folder has nothing for level 9.
    f.start("yes", 9);
    f.frames(90);
    int lines = 0;
    // The fixture clears the log when it is built, so the count covers this run alone.
    for (std::string_view l : log().lines())
        if (l.find("Levels/9") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(f.e->active_scene_index(), home_scene_index);
}

TEST(PlayScene, HundredBallsOneVolleyThenGameOver) {
    play_fixture f;
    f.write_level(51, map_text("STARS 100/200\n", {{7, 1}, {22, 1}}), map_text("", {{7, 3}, {22, 3}}));
    f.start("100_level", 51);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    EXPECT_EQ(label_text(f.gm().total_balls), "x100");
    EXPECT_EQ(f.gm().extra_balls.size(), 101u);
    f.shoot(straight_up);
    // The bound counts frames, not game time, so the wait still ends once the panel has stopped
    // the clock.
    ASSERT_TRUE(f.run_until([&] { return shown(End_Game_manager::instance->game_over_panel_arcade); }, 60 * 60));
    EXPECT_EQ(f.shot().current_ball_state, ball_state::endGame);
    EXPECT_EQ(f.e->time_scale(), 0.f);
}

}  // namespace
}  // namespace vb::testing
