// The bars of the play scene: the coin task bar on the game-over and level complete panels, the
// level HUD's star bar and the estimate marker, on the real scene stepped headless.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "board/play_layout.h"
#include "endgame/End_Game_manager.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

// Drives the play scene's bars through the preference store: a coin task test writes the task
// number, that task's paid key and the points, opens the panel for a frame, then reads back
// stocks, texts and images. begin() has to come before the helpers, because it finds the panel and
// bar they dereference. Points and keys stay in the store between showings, so one showing's
// result is the next one's input. The star bar and marker tests use play_fixture directly and step
// the frames themselves.
struct bar_fixture : play_fixture {
    using play_fixture::play_fixture;
    game_object* panel = nullptr;
    game_object* bar = nullptr;

    // Returns void because the ASSERT macros leave through a plain return. The panel must start
    // closed, or the first show_bar() would not be an opening.
    void begin() {
        start("no");
        frames(2);
        panel = End_Game_manager::instance->game_over_panel_arcade;
        bar = panel ? panel->find_child("coin_slider") : nullptr;
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(shown(panel));
    }
    // One showing: the panel that holds the bar opens, then closes again a frame later.
    void show_bar() {
        // Closing the panel again makes the next call a new opening, so a test can count what each
        // showing pays.
        show(panel, true);
        frames(1);
        show(panel, false);
    }
    // Read from the slider so that the tests scale their points to it; the log line expected
    // further down puts it at 6000.
    float max() const { return bar->ui_if()->slider->max_value; }
    float value() const { return bar->ui_if()->slider->value; }
    game_object* marker(const char* name) const { return bar->find_child(name); }
    float alpha(const char* name) const { return marker(name)->ui_if()->image->col.a; }
    std::string icon(const char* name) const { return marker(name)->ui_if()->image->sprite; }
    // The label is the marker's first child, while the image sits on the marker itself.
    std::string text(const char* name) const { return label_text(marker(name)->child(0)); }
    pref_store& p() const { return e->prefs(); }
};

// One payment: the store key that grows by amount, and the text and sprite its marker shows for
// it.
struct reward {
    std::string_view key;
    int amount;
    const char* text;
    const char* icon;
};
struct task_case {
    int task;
    reward half, full;
};
constexpr const char* coins = "coin";
constexpr const char* reducer = "booster_reducer";
constexpr const char* ten = "booster_ten";
// Task 6 expects the same as task 1. The draw yields only 1 to 5, so that row is reached by
// writing the number into the store.
const task_case tasks[] = {
    {1, {keys::coin, 10, "x10", coins}, {keys::coin, 30, "x30", coins}},
    {2, {keys::coin, 50, "x50", coins}, {keys::coin, 80, "x80", coins}},
    {3, {keys::brick_score_reducer, 3, "x3", reducer}, {keys::ten_ball_add, 3, "x3", ten}},
    {4, {keys::coin, 25, "x25", coins}, {keys::ten_ball_add, 5, "x5", ten}},
    {5, {keys::brick_score_reducer, 5, "x5", reducer}, {keys::coin, 100, "x100", coins}},
    {6, {keys::coin, 10, "x10", coins}, {keys::coin, 30, "x30", coins}},
};
// Every stock the table pays into. Checking all three each time also catches a reward that lands
// in the wrong one.
constexpr std::string_view stocks[] = {keys::coin, keys::brick_score_reducer, keys::ten_ball_add};

TEST(CoinTask, EachTaskPaysItsHalfRewardOnceAndItsFullRewardAtTheEnd) {
    for (const task_case& c : tasks) {
        SCOPED_TRACE(c.task);
        // A new scene for each task, since a bar keeps its texts until the next showing and could
        // pass on the last task's.
        bar_fixture f;
        f.begin();
        const std::string key = task_counter_key(c.task);
        f.p().set_int(keys::coin_slider_task, c.task);
        // "false" means the half reward is still due. The key has to be written, because an absent
        // one pays nothing at the first showing.
        f.p().set_string(key, "false");
        for (auto k : stocks) f.p().set_int(k, 0);

        // Half-way: the half reward alone, once.
        f.p().set_int(keys::coin_slider, static_cast<int>(f.max() / 2));
        f.show_bar();
        // want[k] creates a zero for a stock not listed here, so the loop also expects the other
        // stocks to be untouched.
        std::map<std::string_view, int> want{{c.half.key, c.half.amount}};
        for (auto k : stocks) EXPECT_EQ(f.p().get_int(k), want[k]) << k;
        EXPECT_EQ(f.p().get_string(key), "true");
        EXPECT_EQ(f.p().get_int(keys::coin_slider_task), c.task);
        EXPECT_FLOAT_EQ(f.alpha("half_score"), 0.5f);
        EXPECT_EQ(f.text("half_score"), c.half.text);
        EXPECT_EQ(f.icon("half_score"), c.half.icon);
        EXPECT_EQ(f.text("full_score"), c.full.text);
        EXPECT_EQ(f.icon("full_score"), c.full.icon);
        // The key is now "true", so the same points pay nothing more.
        f.show_bar();
        for (auto k : stocks) EXPECT_EQ(f.p().get_int(k), want[k]) << k;

        // Full, from a fresh half-way key: both rewards, a new task, the points gone.
        f.p().set_string(key, "false");
        // 500 past the end, to show that the surplus is dropped and not carried into the next
        // task.
        f.p().set_int(keys::coin_slider, static_cast<int>(f.max()) + 500);
        f.show_bar();
        // Added to the half already paid, and both rewards may share a stock: task 1 ends at 10 +
        // 10 + 30 = 50 coins, task 3 at 6 reducers and 3 ten-balls.
        want[c.half.key] += c.half.amount;
        want[c.full.key] += c.full.amount;
        for (auto k : stocks) EXPECT_EQ(f.p().get_int(k), want[k]) << k;
        EXPECT_EQ(f.p().get_int(keys::coin_slider), 0);
        EXPECT_EQ(f.value(), 0.f);
        // The draw may give the same task again, so only its range is checked.
        const int next = f.p().get_int(keys::coin_slider_task);
        EXPECT_GE(next, 1);
        EXPECT_LE(next, 5);
        EXPECT_TRUE(log().contains("task....." + std::to_string(next)));
        EXPECT_FLOAT_EQ(f.alpha("half_score"), 1.f);
        EXPECT_FLOAT_EQ(f.alpha("full_score"), 1.f);
        EXPECT_EQ(f.text("full_score"), c.full.text);  // kept until the next showing
    }
}

TEST(CoinTask, NextTaskIsDrawnFromOneToFive) {
    bar_fixture f(2024);
    f.begin();
    f.p().set_int(keys::coin_slider_task, 1);  // as the home screen leaves a first run
    std::set<int> drawn;
    // Comparing whole sets rejects both a number outside the range and one that never comes up.
    // With equal odds, 120 draws would miss one of the five about once in 10^11 runs.
    for (int i = 0; i < 120; ++i) {
        const int t = f.p().get_int(keys::coin_slider_task);
        // Marks the half reward as paid for whichever task was drawn, so each round starts from
        // the same state.
        f.p().set_string(task_counter_key(t), "true");
        f.p().set_int(keys::coin_slider, static_cast<int>(f.max()));
        f.show_bar();
        drawn.insert(f.p().get_int(keys::coin_slider_task));
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST(CoinTask, AnAbsentKeyPaysNothingAtTheFirstShowingAndIsCreatedRightAfter) {
    bar_fixture f;
    f.begin();
    f.p().set_int(keys::coin_slider_task, 2);
    // 3600 of 6000 is past the half, so the missing key alone explains why nothing is paid.
    f.p().set_int(keys::coin_slider, static_cast<int>(f.max() * 0.6f));
    f.p().set_int(keys::coin, 0);
    ASSERT_FALSE(f.p().has_key("2_counter_"));
    f.show_bar();
    EXPECT_EQ(f.p().get_int(keys::coin), 0);
    EXPECT_EQ(f.p().get_string("2_counter_"), "false");
    EXPECT_TRUE(log().contains("task.......2..........slidervalue....3600....6000"));
    // The points have not changed; this showing finds "false" and pays task 2's half reward.
    f.show_bar();
    EXPECT_EQ(f.p().get_int(keys::coin), 50);
}

TEST(CoinTask, AnUnknownTaskShowsThePointsAndNothingElse) {
    bar_fixture f;
    f.begin();
    // Task 0 has no rewards. A full bar would otherwise pay, reset the points and draw a new task.
    f.p().set_int(keys::coin_slider_task, 0);
    f.p().set_string("0_counter_", "false");
    f.p().set_int(keys::coin_slider, static_cast<int>(f.max()));
    f.p().set_int(keys::coin, 0);
    const std::string half_text = f.text("half_score");
    f.show_bar();
    EXPECT_EQ(f.value(), f.max());
    EXPECT_EQ(f.p().get_int(keys::coin), 0);
    EXPECT_EQ(f.p().get_int(keys::coin_slider), static_cast<int>(f.max()));
    EXPECT_EQ(f.p().get_int(keys::coin_slider_task), 0);
    EXPECT_EQ(f.text("half_score"), half_text);
}

TEST(CoinTask, ABarIsNotShownByTheSceneLoadingAndAGameOverShowsIt) {
    // Not bar_fixture: the store must be filled before the scene starts, and begin() would start
    // it at once.
    play_fixture f;
    f.e->prefs().set_int(keys::coin_slider_task, 1);
    f.e->prefs().set_string("1_counter_", "false");
    f.e->prefs().set_int(keys::coin_slider, 3000);
    f.e->prefs().set_int(keys::coin, 0);
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    EXPECT_EQ(f.e->prefs().get_int(keys::coin), 0);
    // A loss at level 1 adds 100 points; the expired offer opens the panel and its bar.
    End_Game_manager::instance->game_over_();
    f.frames(60 * 11);
    ASSERT_TRUE(shown(End_Game_manager::instance->game_over_panel_arcade));
    // Task 1's half reward only: 3000 + 100 points pass the half but stay far below the full 6000.
    EXPECT_EQ(f.e->prefs().get_int(keys::coin), 10);
}

TEST(StarBar, FollowsTheLevelScoreOnceTheFirstBrickIsHit) {
    play_fixture f;
    // The header puts the second star at 100 and the third at 200, which is also the bar's
    // maximum.
    f.write_level(5, map_text("STARS 100/200\n", {{7, 1}}), map_text("", {{7, 40}}));
    f.start("yes", 5);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_object* bar = f.e->find("star_bar");
    ASSERT_NE(bar, nullptr);
    auto sprite = [&](const char* star) { return bar->find_child(star)->ui_if()->image->sprite; };
    f.gm().level_score_counter = 150;  // ignored until a brick has been hit
    f.frames(1);
    EXPECT_EQ(bar->ui_if()->slider->value, 0.f);
    for (const char* s : {"star1", "star2", "star3"}) EXPECT_EQ(sprite(s), "blank_star") << s;

    struct score_case {
        int score;
        float value;
        bool second, third;
    };
    // Scores on both sides of each mark, then 350 to show the value held at 200. The first star is
    // filled even at 0.
    const score_case cases[] = {{0, 0, false, false},    {99, 99, false, false}, {100, 100, true, false},
                                {199, 199, true, false}, {200, 200, true, true}, {350, 200, true, true}};
    // Set by hand in place of a real brick hit; from here on the bar follows the score.
    f.gm().game_count_start = true;
    for (const score_case& c : cases) {
        SCOPED_TRACE(c.score);
        f.gm().level_score_counter = c.score;
        f.frames(1);
        EXPECT_EQ(bar->ui_if()->slider->max_value, 200.f);
        EXPECT_EQ(bar->ui_if()->slider->value, c.value);
        EXPECT_EQ(sprite("star1"), "filled_star");
        EXPECT_EQ(sprite("star2"), c.second ? "filled_star" : "blank_star");
        EXPECT_EQ(sprite("star3"), c.third ? "filled_star" : "blank_star");
    }
}

TEST(EstimateMarker, StaysAtItsHeightAboveItsEnd) {
    play_fixture f;
    f.start("no");
    f.frames(1);
    game_object* marker = f.gm().estimate_object;
    game_object* end = f.e->find("estimate_end");
    ASSERT_TRUE(marker && end);
    // The board layout measures from here: the arcade rows start at minus this height.
    EXPECT_FLOAT_EQ(marker->position().y, -5.5f);
    // Moves the end sideways as well, to show that the marker takes only its height: -6 + 0.13 =
    // -5.87, with x and z still 0.
    end->set_position({3, -6.f, play_layout::plane_z});
    f.frames(1);
    EXPECT_FLOAT_EQ(marker->position().x, 0.f);
    EXPECT_FLOAT_EQ(marker->position().y, -6.f + 0.13f);
    EXPECT_FLOAT_EQ(marker->position().z, 0.f);
}

}  // namespace
}  // namespace vb::testing
