// Game over and the continue offer, on the real play scene stepped headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ads/Advertisment.h"
#include "ads/RewardVideoAdv.h"
#include "board/play_layout.h"
#include "endgame/End_Game_manager.h"
#include "gameplay/object_polling.h"
#include "scenes/play_fixture.h"
#include "services/PlayGameScript.h"

namespace vb::testing {
namespace {

// A started game that can be lost on demand, with the clock measured from the last loss. Its
// advert network answers quickly with half-second videos and fills always, unless told never.
struct loss_fixture : play_fixture {
    // Game time at which the last loss happened. until() adds its seconds to this, so a test that
    // ends the game without lose() has to set it itself.
    double lost_at = 0;
    // Copied before the constructor body replaces the network. The settings are shared by the
    // whole test program, so the destructor has to put them back.
    ad_settings saved_ads = Advertisment::settings;

    // `video_fill` is 1 for a network that has a video to offer and 0 for one that has none.
    explicit loss_fixture(float video_fill = 1.f) {
        Advertisment::settings.network = simulated_ad_settings{video_fill, 0.1f, 0.5f};
    }
    // The engine goes first, while the test's advert settings are still in force. Left to the base
    // class, it would be torn down after they had been restored.
    ~loss_fixture() {
        e.reset();
        Advertisment::settings = saved_ads;
    }

    // Dereferences the instance without a check, so call it only once begin() has started a game.
    End_Game_manager& end() const { return *End_Game_manager::instance; }
    // The height that the reach of a continue is measured from: tests place objects a given
    // distance above it to have them cleared or kept.
    float marker_y() const { return gm().estimate_object->position().y; }

    // Returns with the game ready for its first tap. A failed ASSERT in here leaves only this
    // helper, and the calling test goes on running.
    void begin(std::string_view mode, int level_number = 1) {
        start(mode, level_number);
        ASSERT_TRUE(run_until([&] { return gm().tap_to_start_game; }, 60));
    }
    // Takes an object from the pool and enters it in bricks_in_scene by hand. Returns null when
    // the pool has nothing to give for `tag`, which lose() uses to tell that it must move an
    // existing brick instead.
    game_object* place(const char* tag, float x, float y) {
        game_object* o = gm().object_pool->get_pooled_object(tag);
        if (!o) return nullptr;
        o->set_position({x, y, play_layout::plane_z});
        o->set_active(true);
        gm().bricks_in_scene.push_back(o);
        return o;
    }
    // A brick just above the bottom line, then the advance that takes it across. Level mode
    // pools no bricks, so there the board's own first brick is moved to the line.
    void lose() {
        // 0.2 above the border is close enough for a single advance to carry the brick over it.
        const float y = gm().Game_over_border->position().y + 0.2f;
        if (!place("brick", 0.55f, y)) {
            auto& l = gm().bricks_in_scene;
            auto it = std::find_if(l.begin(), l.end(), [](game_object* o) {
                return o->active_in_hierarchy() && game_manager::is_brick_kind(o->tag);
            });
            ASSERT_NE(it, l.end());
            (*it)->set_position({0.55f, y, play_layout::plane_z});
        }
        // The advance also adds a row and raises the level by one, so tests that compare the level
        // must read it after this call or allow for the step.
        gm().advance_board();
        lost_at = e->time().time;
    }
    // Presses the offer's video button and closes the advert at its end or at once.
    void watch_video(bool to_the_end) {
        // The advert has to be open by the time the click returns, since its close button is
        // looked up straight away.
        click("watch_video_btn");
        ASSERT_NE(e->find("ad_close_btn"), nullptr);
        if (to_the_end) {
            // The log line marks the point from which closing counts as watched. Closing before it
            // is what makes the early close.
            ASSERT_TRUE(run_until([] { return log().contains("After Watching Video"); }, 120));
        }
        click("ad_close_btn");
    }
    // Counts whole lines equal to `line`, not lines containing it. That keeps "call", logged by a
    // continue, apart from "callclose".
    int log_count(std::string_view line) const {
        auto& l = log().lines();
        return static_cast<int>(std::count(l.begin(), l.end(), line));
    }
    // Runs frames until `seconds` of game time have passed since the loss.
    void until(double seconds) {
        while (e->time().time < lost_at + seconds) e->frame(1.f / 60.f);
    }
    // Counts each recorded play of the clip, with no regard to when it was played. The cast throws
    // if the engine is not running on the silent audio device.
    int sounds(std::string_view clip) const {
        auto& plays = dynamic_cast<silent_audio&>(e->audio()).plays;
        return static_cast<int>(std::count_if(plays.begin(), plays.end(), [&](auto& p) { return p.clip == clip; }));
    }
    // A missing button, or one without its UI parts, reads as not interactable instead of crashing
    // the test.
    bool interactable(const game_object* button) const {
        return button && button->ui_if() && button->ui_if()->button && button->ui_if()->button->interactable;
    }
    // Being on the board list is separate from being active: a cleared object must be both
    // inactive and off the list.
    bool listed(const game_object* o) const {
        auto& l = gm().bricks_in_scene;
        return std::find(l.begin(), l.end(), o) != l.end();
    }
};

// Follows an offer nobody answers, checking just before and just after each moment at which
// something should change.
TEST(EndGameOffer, WindowOpensTheOfferShowsCloseAfterThreeSecondsAndEndsInThePanel) {
    loss_fixture f;
    f.begin("no");
    f.lose();
    End_Game_manager& end = f.end();
    // game_play is true while play is halted and false once a continue has given the aim back. The
    // other tests read it the same way.
    EXPECT_TRUE(f.gm().game_play);
    EXPECT_EQ(f.shot().current_ball_state, ball_state::endGame);
    // The loss itself does not show the offer; it appears in the frames that follow.
    EXPECT_FALSE(shown(end.revive_panel));

    f.until(0.02);
    EXPECT_TRUE(shown(end.revive_panel));
    EXPECT_FALSE(shown(end.close_button));
    // until() stops on the first frame at or past its target. At 60 frames a second 2.99 s ends
    // near frame 180 and 3.03 s near frame 182, so the button has about two frames in which to
    // appear.
    f.until(2.99);
    EXPECT_FALSE(shown(end.close_button));
    f.until(3.03);
    EXPECT_TRUE(shown(end.close_button));
    f.until(9.99);
    EXPECT_TRUE(shown(end.revive_panel));
    EXPECT_FALSE(shown(end.game_over_panel_arcade));
    f.until(10.03);
    EXPECT_FALSE(shown(end.revive_panel));
    EXPECT_TRUE(shown(end.game_over_panel_arcade));
    EXPECT_EQ(f.sounds("game_over"), 0);  // the window itself opens the panel silently
}

// Declining does not stop the ten-second window. Its end opens the panel again, and the sound
// count must stay at the one played by the button.
TEST(EndGameOffer, CloseOpensTheModesPanelWithOneSoundAndTheWindowReopensItSilently) {
    struct mode_case {
        const char* mode;
        bool level_panel;
    };
    for (const mode_case& c : {mode_case{"no", false}, mode_case{"yes", true}}) {
        SCOPED_TRACE(c.mode);
        loss_fixture f;
        // The level file has to exist before begin() starts the game with that number.
        f.write_level(3, map_text("STARS 100/200\n", {{7, 1}}), map_text("", {{7, 40}}));
        f.begin(c.mode, 3);
        f.lose();
        End_Game_manager& end = f.end();
        game_object* panel = c.level_panel ? end.game_over_panel_level : end.game_over_panel_arcade;
        game_object* other = c.level_panel ? end.game_over_panel_arcade : end.game_over_panel_level;
        // Just past the three seconds after which the close button is up and can be clicked.
        f.until(3.1);
        f.click("close_button");
        EXPECT_FALSE(shown(end.revive_panel));
        EXPECT_TRUE(shown(panel));
        EXPECT_FALSE(shown(other));
        EXPECT_EQ(f.sounds("game_over"), 1);
        // Hidden here only to see the end of the window open it a second time.
        show(panel, false);
        f.until(10.1);
        EXPECT_TRUE(shown(panel));
        EXPECT_EQ(f.sounds("game_over"), 1);
    }
}

TEST(EndGameContinue, CoinsBuyAContinueOnlyFromThirty) {
    // One coin short of the price and exactly the price. If continue_price_coins changes, these
    // must change too, or both could land on the same side of it.
    for (int coins : {29, 30}) {
        SCOPED_TRACE(coins);
        loss_fixture f;
        f.begin("no");
        f.e->prefs().set_int(keys::coin, coins);
        f.lose();
        f.until(0.05);
        const bool affordable = coins >= End_Game_manager::continue_price_coins;
        EXPECT_EQ(f.interactable(f.end().coin_btn), affordable);
        // Pressed in both cases: with 29 coins the press must have no effect on the panel, the
        // coins or the halted game.
        f.click("coin_btn");
        EXPECT_EQ(shown(f.end().revive_panel), !affordable);
        EXPECT_EQ(f.e->prefs().get_int(keys::coin), affordable ? 0 : coins);
        EXPECT_EQ(f.gm().game_play, !affordable);
    }
}

// Runs the same checks after a coin continue and a video continue, since both must leave the board
// and the game flags in the same state.
TEST(EndGameContinue, EitherContinueClearsNearTheBottomWithoutScoreAndGivesTheAimBack) {
    enum class how { coins, video };
    for (how h : {how::coins, how::video}) {
        SCOPED_TRACE(h == how::coins ? "coins" : "video");
        loss_fixture f;
        f.begin("no");
        f.e->prefs().set_int(keys::coin, 30);
        f.lose();
        const float m = f.marker_y();
        // Placed after the loss, so the advance does not shift them. 1.6 above the marker must be
        // cleared and 1.7 must stay, which pins the limit between the two; the pickup shows that
        // more than bricks are removed.
        game_object* low_brick = f.place("brick", -1.1f, m + 1.6f);
        game_object* low_pickup = f.place("Extra_ball_powerups", 1.1f, m + 0.5f);
        game_object* high_brick = f.place("brick", 2.2f, m + 1.7f);
        ASSERT_TRUE(low_brick && low_pickup && high_brick);
        // Read after the loss, which has already raised the level, so that a difference later can
        // come only from the continue.
        const int score = f.gm().level_score_counter;
        const int level = f.gm().level;
        const int balls = f.gm().num_of_extraballs;
        f.until(0.05);

        if (h == how::coins) {
            f.click("coin_btn");
        } else {
            // As the ad service does when a fully watched video closes.
            f.end().start_routine(f.end().video_reward());
            f.frames(5);  // 0.083 s: the routine still waits
            EXPECT_TRUE(low_brick->active_self());
            EXPECT_TRUE(f.gm().game_play);
            // Seven frames in all are 0.117 s, past the tenth of a second the routine waits.
            f.frames(2);
        }
        EXPECT_FALSE(low_brick->active_self());
        EXPECT_FALSE(low_pickup->active_self());
        EXPECT_FALSE(f.listed(low_brick));
        EXPECT_FALSE(f.listed(low_pickup));
        EXPECT_TRUE(high_brick->active_self());
        EXPECT_TRUE(f.listed(high_brick));
        // Clearing is not the same as hitting: the removed brick earns no score and the removed
        // pickup gives no extra ball.
        EXPECT_EQ(f.gm().level_score_counter, score);
        EXPECT_EQ(f.gm().level, level);
        EXPECT_EQ(f.gm().num_of_extraballs, balls);
        EXPECT_EQ(f.shot().current_ball_state, ball_state::aim);
        EXPECT_FALSE(f.gm().game_play);
        EXPECT_TRUE(f.gm().game_pause);
        EXPECT_FALSE(f.gm().alert_show);
        EXPECT_EQ(f.e->time_scale(), 1.f);
        // total_brick must agree with the brick kinds still on the list after objects were taken
        // off it. Other objects on the list are left out of the count.
        EXPECT_EQ(f.gm().total_brick,
                  static_cast<int>(std::count_if(f.gm().bricks_in_scene.begin(), f.gm().bricks_in_scene.end(),
                                                 [](game_object* o) { return game_manager::is_brick_kind(o->tag); })));
        if (h == how::coins) {
            // The coin continue leaves the window running; its end must open no panel.
            f.until(10.1);
            EXPECT_FALSE(shown(f.end().game_over_panel_arcade));
            EXPECT_FALSE(shown(f.end().revive_panel));
        }
    }
}

// Both continues remove the last brick, but only the video one goes on to record the level as
// cleared.
TEST(EndGameContinue, OnlyTheVideoContinueCompletesALevelItClearedAtOnce) {
    for (bool video : {false, true}) {
        SCOPED_TRACE(video ? "video" : "coins");
        loss_fixture f;
        f.write_level(4, map_text("STARS 100/200\n", {{7, 1}}), map_text("", {{7, 40}}));
        f.begin("yes", 4);
        f.e->prefs().set_int(keys::coin, 30);
        // The level must hold exactly one brick, so that removing it empties the board.
        ASSERT_EQ(f.gm().bricks_in_scene.size(), 1u);
        game_object* last = f.gm().bricks_in_scene.front();
        // 1.0 above the marker is well inside the stretch that a continue clears.
        last->set_position({0, f.marker_y() + 1.f, play_layout::plane_z});
        // Called directly because lose() would advance the board and move the brick. That is why
        // the loss time is set by hand on the next line.
        f.end().game_over_();
        f.lost_at = f.e->time().time;
        f.until(0.05);
        if (video) {
            f.end().start_routine(f.end().video_reward());
            f.frames(7);
        } else {
            f.click("coin_btn");
        }
        EXPECT_FALSE(last->active_self());
        // The level's entry becomes "clear" on completion. After a coin continue it is still
        // absent, which reads as an empty string.
        EXPECT_EQ(f.e->prefs().get_string(level_counter_key(4)), video ? "clear" : "");
        EXPECT_EQ(f.gm().game_play, video);  // completion halts play again
    }
}

// Drives the early-close routine without an advert, so the delay before the panel can be measured
// on its own.
TEST(EndGameContinue, AnUnwatchedVideoOpensTheModesPanelAfterATenthOfASecond) {
    struct mode_case {
        const char* mode;
        bool level_panel;
    };
    for (const mode_case& c : {mode_case{"no", false}, mode_case{"yes", true}}) {
        SCOPED_TRACE(c.mode);
        loss_fixture f;
        f.write_level(3, map_text("STARS 100/200\n", {{7, 1}}), map_text("", {{7, 40}}));
        f.begin(c.mode, 3);
        f.lose();
        f.until(0.05);
        End_Game_manager& end = f.end();
        game_object* panel = c.level_panel ? end.game_over_panel_level : end.game_over_panel_arcade;
        // As the ad service does when a video closes before its reward.
        end.start_routine(end.close_video());
        // Starting the routine runs it as far as its first wait, so the line is in the log before
        // any frame has passed.
        EXPECT_TRUE(log().contains("callclose"));
        // Five frames are 0.083 s and two more make 0.117 s, on either side of the tenth of a
        // second.
        f.frames(5);
        EXPECT_FALSE(shown(panel));
        f.frames(2);
        EXPECT_TRUE(shown(panel));
        EXPECT_EQ(f.sounds("game_over"), 1);
        EXPECT_TRUE(f.gm().game_play);
    }
}

// The whole route through the real button and the simulated advert, where the tests above start
// the routines themselves.
TEST(EndGameContinue, TheVideoButtonContinuesAfterAWatchedVideoAndEndsTheGameAfterAnEarlyClose) {
    for (bool to_the_end : {true, false}) {
        SCOPED_TRACE(to_the_end ? "watched" : "closed early");
        loss_fixture f;
        f.begin("no");
        // The advert has to be loaded before the loss, or the offer's video button would not be
        // interactable.
        ASSERT_TRUE(f.run_until([] { return Advertisment::inst->_rewardVideoAdv->flag_Rewarded_ads; }, 60));
        f.lose();
        game_object* low = f.place("brick", -1.1f, f.marker_y() + 1.f);
        f.until(0.05);
        End_Game_manager& end = f.end();
        ASSERT_TRUE(f.interactable(end.watch_video_btn));
        f.watch_video(to_the_end);
        EXPECT_FALSE(shown(end.revive_panel));
        f.frames(8);  // the close reaches the game, then the routine's tenth of a second
        EXPECT_EQ(f.log_count("call"), to_the_end ? 1 : 0);
        EXPECT_EQ(f.log_count("callclose"), to_the_end ? 0 : 1);
        // The brick sits inside the stretch a continue clears, so its survival shows that an early
        // close did not continue the game.
        EXPECT_EQ(low->active_self(), !to_the_end);
        EXPECT_EQ(f.gm().game_play, !to_the_end);
        EXPECT_EQ(f.aiming(), to_the_end);
        EXPECT_EQ(shown(end.game_over_panel_arcade), !to_the_end);
        EXPECT_EQ(f.sounds("game_over"), to_the_end ? 0 : 1);
        // The button stopped the offer window: nothing more happens when it would have ended.
        f.until(10.5);
        EXPECT_FALSE(shown(end.revive_panel));
        EXPECT_EQ(shown(end.game_over_panel_arcade), !to_the_end);
        EXPECT_EQ(f.sounds("game_over"), to_the_end ? 0 : 1);
    }
}

// The first answer to a loss decides it, and a later one must change nothing: no second clearing,
// no second sound, no way back from a finished game.
TEST(EndGameContinue, ALossAnswersOnceHoweverTheVideoRoutinesArrive) {
    enum class ev { reward, early_close, decline };
    struct answer_case {
        const char* name;
        std::vector<ev> events;
        bool continued;
    };
    const answer_case cases[] = {
        {"reward twice", {ev::reward, ev::reward}, true},
        {"reward then early close", {ev::reward, ev::early_close}, true},
        {"early close then reward", {ev::early_close, ev::reward}, false},
        {"declined then reward", {ev::decline, ev::reward}, false},
    };
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.name);
        loss_fixture f;
        f.begin("no");
        f.lose();
        f.until(3.1);  // the close button is up
        End_Game_manager& end = f.end();
        game_object* probe = nullptr;
        for (ev x : c.events) {
            if (x == ev::decline) f.click("close_button");
            if (x == ev::reward) end.start_routine(end.video_reward());
            if (x == ev::early_close) end.start_routine(end.close_video());
            // Enough frames for one routine to finish before the next event, so the events arrive
            // one after another and do not overlap.
            f.frames(7);
            // Placed after the first answer: a second continue would clear it.
            if (!probe) probe = f.place("brick", 1.1f, f.marker_y() + 1.f);
        }
        ASSERT_NE(probe, nullptr);
        EXPECT_TRUE(probe->active_self());
        // One "call" even when the reward arrives twice, and none when the game was already over.
        EXPECT_EQ(f.log_count("call"), c.continued ? 1 : 0);
        EXPECT_EQ(f.gm().game_play, !c.continued);
        EXPECT_EQ(f.shot().current_ball_state, c.continued ? ball_state::aim : ball_state::endGame);
        EXPECT_EQ(shown(end.game_over_panel_arcade), !c.continued);
        // A continued game plays no game-over sound. An ended one plays it once, from the early
        // close or the decline.
        EXPECT_EQ(f.sounds("game_over"), c.continued ? 0 : 1);
    }
}

// The fill of 0 leaves the game without a video for its whole run, so the button stays disabled
// and the manager's method is called directly.
TEST(EndGameContinue, AVideoGoneAtThePressEndsTheGameInsteadOfLeavingItHalted) {
    loss_fixture f(0.f);
    f.write_level(3, map_text("STARS 100/200\n", {{7, 1}}), map_text("", {{7, 40}}));
    f.begin("yes", 3);
    f.lose();
    f.until(0.05);
    End_Game_manager& end = f.end();
    EXPECT_FALSE(f.interactable(end.watch_video_btn));
    // The press that raced the video away: the window is stopped and no video will close.
    end.watch_video();
    EXPECT_FALSE(shown(end.revive_panel));
    EXPECT_TRUE(shown(end.game_over_panel_level));
    EXPECT_EQ(f.sounds("game_over"), 1);
    // Past the end of the ten-second window. A window still running would have opened the panel,
    // so both the sound and the halted state are checked again.
    f.until(10.5);
    EXPECT_EQ(f.sounds("game_over"), 1);
    EXPECT_TRUE(f.gm().game_play);
}

// A coin continue leaves the first loss's window running, while the video button stops it. In
// either case the second loss must get its own full ten seconds.
TEST(EndGameContinue, ALossAfterAContinueGetsItsWholeOfferAndEndsInItsPanel) {
    for (bool video : {false, true}) {
        SCOPED_TRACE(video ? "video" : "coins");
        loss_fixture f;
        f.begin("no");
        f.e->prefs().set_int(keys::coin, 30);
        ASSERT_TRUE(f.run_until([] { return Advertisment::inst->_rewardVideoAdv->flag_Rewarded_ads; }, 60));
        f.lose();
        f.until(0.05);
        if (video) {
            f.watch_video(true);
            f.frames(8);
        } else {
            f.click("coin_btn");
        }
        ASSERT_FALSE(f.gm().game_play);
        ASSERT_TRUE(f.end().show_panel);
        // Two seconds of play keep the ends of the two windows apart, so a panel opened by the
        // first cannot be mistaken for one opened by the second.
        f.frames(120);
        // Also restarts the fixture's clock: the times below count from this second loss.
        f.lose();
        EXPECT_TRUE(f.gm().game_play);
        EXPECT_EQ(f.interactable(f.end().coin_btn), video);  // a coin continue spent the coins
        // The first loss's window, left running by a coin continue, would have ended 8 s into
        // this offer.
        f.until(9.9);
        EXPECT_TRUE(shown(f.end().revive_panel));
        EXPECT_FALSE(shown(f.end().game_over_panel_arcade));
        f.until(10.1);
        EXPECT_FALSE(shown(f.end().revive_panel));
        EXPECT_TRUE(shown(f.end().game_over_panel_arcade));
    }
}

TEST(EndGameScore, BestScoreKeepsTheHighestLevelMinusOne) {
    struct best_case {
        std::optional<int> stored;
        int level;
        int expected;
    };
    // The result is the larger of the stored best and level - 1. Level 13 gives 12, which beats
    // 10; level 12 gives 11, so 12 stays; level 1 with nothing stored gives 0.
    const best_case cases[] = {{10, 13, 12}, {12, 12, 12}, {std::nullopt, 1, 0}};
    for (const best_case& c : cases) {
        SCOPED_TRACE(c.level);
        loss_fixture f;
        if (c.stored) f.e->prefs().set_int(keys::level_best_score, *c.stored);
        f.begin("no");
        f.gm().level = c.level;
        // Points may already be there when the game starts, so only the increase is compared: a
        // loss at level 13 adds 1300.
        const int task_points = f.e->prefs().get_int(keys::coin_slider);
        f.lose();
        EXPECT_EQ(f.e->prefs().get_int(keys::level_best_score), c.expected);
        EXPECT_EQ(f.e->prefs().get_int(keys::coin_slider) - task_points, c.level * 100);
        // The best score reaches the game service's arcade leaderboard.
        const auto boards = PlayGameScript::instance->client()->leaderboards();
        ASSERT_FALSE(boards.empty());
        ASSERT_EQ(boards[0].best.size(), 1u);
        // The leaderboard gets the best score, not this game's: in the second case 12 is sent
        // although the game reached only 11.
        EXPECT_EQ(boards[0].best[0].value, c.expected);
        // The labels are read after a frame has run, which is when they have taken on the new
        // values.
        f.frames(1);
        EXPECT_EQ(label_text(f.end().best), std::to_string(c.expected));
        // The score of this loss, although the new row after it has raised the level by one.
        EXPECT_EQ(f.gm().level, c.level + 1);
        EXPECT_EQ(label_text(f.end().score), "Score : " + std::to_string(c.level - 1));
    }
}

// In this mode the game ends with no continue offer, and the score is the level score itself
// instead of one worked out from the level.
TEST(EndGameScore, HundredBallsEndsAtOnceWithTheLevelScore) {
    loss_fixture f;
    f.write_level(51, map_text("STARS 100/200\n", {{7, 1}}), map_text("", {{7, 40}}));
    f.begin("100_level", 51);
    f.gm().level_score_counter = 370;
    const int task_points = f.e->prefs().get_int(keys::coin_slider);
    f.end().game_over_another();
    EXPECT_TRUE(shown(f.end().game_over_panel_arcade));
    EXPECT_EQ(f.e->time_scale(), 0.f);
    EXPECT_TRUE(f.gm().game_play);
    EXPECT_EQ(f.shot().current_ball_state, ball_state::endGame);
    // The 370 points are added as they are, without the factor of 100 per level used for an arcade
    // loss.
    EXPECT_EQ(f.e->prefs().get_int(keys::coin_slider) - task_points, 370);
    EXPECT_EQ(f.sounds("game_over"), 1);
    // Counts frames instead of waiting with until(), which depends on the game clock moving on,
    // because the time scale is 0 here.
    f.frames(2);
    EXPECT_EQ(label_text(f.end().score), "Score : 370");
    // The mode's name takes the place of a best score on this panel.
    EXPECT_EQ(label_text(f.end().best), "100 balls");
    EXPECT_FALSE(shown(f.end().revive_panel));
}

}  // namespace
}  // namespace vb::testing
