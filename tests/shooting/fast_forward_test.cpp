// Fast-forward on the real play scene, headless: when the button shows, what each press does,
// how it lives with the panels that freeze time, where a volley's end puts it back, and that a
// volley run at 4x ends exactly where it ends at 1x.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../run_game.h"
#include "bricks/brick_health_manager.h"
#include "endgame/End_Game_manager.h"
#include "gameplay/object_polling.h"
#include "scenes/play_fixture.h"
#include "shooting/fast_forward.h"

namespace vb::testing {
namespace {

// Launched this flat the balls climb from wall to wall, a volley flies for many seconds.
constexpr vec2 flat_aim{4.f, -5.8f};

struct ff_fixture : play_fixture {
    explicit ff_fixture(uint64_t seed = 7) : play_fixture(seed) {}

    game_object* button() const { return e->find_including_inactive("fast_forward_btn"); }
    bool button_shown() const { return button()->active_in_hierarchy(); }
    std::string caption() const { return label_text(button()->child(0)); }
    float speed() const { return e->game_speed(); }
    bool flying() const {
        const ball_state s = shot().current_ball_state;
        return s == ball_state::fire || s == ball_state::wait;
    }

    // Level 1 with one strong brick in the top corner: nothing ends a volley but its balls.
    void start_level(int brick_health = 999) {
        write_level(1, map_text("STARS 10/10\n", {{0, 1}}), map_text("", {{0, brick_health}}));
        start("yes", 1);
        ASSERT_TRUE(run_until([&] { return gm().tap_to_start_game; }, 60));
    }
    // Flat toward the far wall from wherever the launch ball stands.
    void shoot_flat() {
        const float x = gm().ball->position().x;
        shoot({x > 0 ? -flat_aim.x : flat_aim.x, flat_aim.y});
    }
    // Fires flat and runs until the button shows; returns the game clock at the release.
    double fire_until_button() {
        shoot_flat();
        const double fired_at = e->time().time;
        EXPECT_TRUE(flying());
        EXPECT_TRUE(run_until([&] { return button_shown() || !flying(); }, 60 * 10));
        EXPECT_TRUE(flying()) << "the volley ended before the button showed";
        return fired_at;
    }
    void press_to(float target) {
        for (int i = 0; i < 3 && speed() != target; ++i) click("fast_forward_btn");
        ASSERT_EQ(speed(), target);
    }
};

// --- when it shows ------------------------------------------------------------------------------

TEST(FastForward, ShowsAfterFiveSecondsOfGameTimeInFlightNotCountingAPause) {
    ff_fixture f;
    f.start_level();
    EXPECT_FALSE(f.button_shown());
    f.shoot(flat_aim);
    const double fired_at = f.e->time().time;
    ASSERT_TRUE(f.flying());
    bool paused = false;
    int frames_paused = 0;
    while (f.flying() && !f.button_shown()) {
        const double flown = f.e->time().time - fired_at;
        ASSERT_LT(flown, 5.0 - 1e-6) << "shown late";
        // Two seconds of pause in the middle of the flight: frozen time is not flight time.
        if (!paused && flown > 2.0) {
            f.back();
            paused = true;
            ASSERT_EQ(f.e->time_scale(), 0.f);
            for (; frames_paused < 120; ++frames_paused) f.frames(1);
            EXPECT_FALSE(f.button_shown());
            f.back();
            ASSERT_EQ(f.e->time_scale(), 1.f);
            continue;
        }
        f.frames(1);
    }
    ASSERT_TRUE(f.flying()) << "the volley ended before five seconds";
    EXPECT_GE(f.e->time().time - fired_at, 5.0 - 1e-6);
    EXPECT_LT(f.e->time().time - fired_at, 5.0 + 1.5 / 60);
    EXPECT_EQ(f.caption(), "1x");
    EXPECT_EQ(f.speed(), 1.f);
}

// --- presses ------------------------------------------------------------------------------------

struct press_case {
    int presses;
    float speed;
    const char* caption;
};

void PrintTo(const press_case& c, std::ostream* os) { *os << c.presses << " presses"; }

class fast_forward_presses : public ::testing::TestWithParam<press_case> {};

TEST_P(fast_forward_presses, StepOneTwoFourOneAndGameTimeFollows) {
    const press_case c = GetParam();
    ff_fixture f;
    f.start_level();
    f.fire_until_button();
    for (int i = 0; i < c.presses; ++i) f.click("fast_forward_btn");
    EXPECT_EQ(f.speed(), c.speed);
    EXPECT_EQ(f.caption(), c.caption);
    const double before = f.e->time().time;
    f.frames(6);
    EXPECT_NEAR(f.e->time().time - before, 6 * c.speed / 60.0, 1e-6);
    EXPECT_EQ(f.e->time_scale(), 1.f);  // the panels' own factor is left alone
    f.e->add_dump_section("", [](json_writer&) {});
    EXPECT_NE(f.e->dump_state().find("\"speed\":" + std::to_string(static_cast<int>(c.speed)) + ","),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FastForward, fast_forward_presses,
                         ::testing::Values(press_case{0, 1, "1x"}, press_case{1, 2, "2x"}, press_case{2, 4, "4x"},
                                           press_case{3, 1, "1x"}, press_case{4, 2, "2x"}));

// --- panels that freeze time --------------------------------------------------------------------

struct panel_case {
    const char* name;
    std::vector<const char*> open;   // buttons (or "back") that freeze the game
    std::vector<const char*> close;  // and those that let it go
};

void PrintTo(const panel_case& c, std::ostream* os) { *os << c.name; }

class fast_forward_panels : public ::testing::TestWithParam<panel_case> {};

TEST_P(fast_forward_panels, FreezeTheVolleyAndGiveItBackAtItsSpeed) {
    const panel_case& c = GetParam();
    ff_fixture f;
    f.start_level();
    f.fire_until_button();
    f.press_to(4);
    auto act = [&](const char* what) {
        if (std::string(what) == "back")
            f.back();
        else
            f.click(what);
    };
    for (const char* o : c.open) act(o);
    ASSERT_EQ(f.e->time_scale(), 0.f);
    const double frozen_at = f.e->time().time;
    f.frames(30);
    EXPECT_EQ(f.e->time().time, frozen_at);
    for (const char* o : c.close) act(o);
    EXPECT_EQ(f.e->time_scale(), 1.f);
    ASSERT_TRUE(f.flying());
    EXPECT_EQ(f.speed(), 4.f);
    EXPECT_EQ(f.caption(), "4x");
    EXPECT_TRUE(f.button_shown());
    const double before = f.e->time().time;
    f.frames(3);
    EXPECT_NEAR(f.e->time().time - before, 3 * 4 / 60.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    FastForward, fast_forward_panels,
    ::testing::Values(panel_case{"back_key", {"back"}, {"back"}}, panel_case{"pause_button", {"pause"}, {"resume_btn"}},
                      panel_case{"settings", {"pause", "setting_btn"}, {"setting_close_btn"}},
                      panel_case{"help", {"pause", "setting_btn", "help_btn"}, {"help_close_btn"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the end of a volley ------------------------------------------------------------------------

struct end_case {
    const char* name;
    const char* mode;
    int brick_health;  // level mode: the one brick's health
};

void PrintTo(const end_case& c, std::ostream* os) { *os << c.name; }

class fast_forward_end : public ::testing::TestWithParam<end_case> {};

// Checked in the frame the volley ends: what runs after it (the advance, the continue offer's
// ten seconds, the level-complete panel) must already run at normal speed.
TEST_P(fast_forward_end, PutsTheSpeedBackToOneAndHidesTheButtonAtOnce) {
    const end_case& c = GetParam();
    ff_fixture f;
    const std::string name = c.name;
    if (std::string(c.mode) == "yes") {
        f.start_level(c.brick_health);
    } else {
        f.e->res().levels_dir = std::string(VB_SOURCE_DIR) + "/data/levels";
        f.start(c.mode, std::string(c.mode) == "100_level" ? 53 : 1);
        ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    }
    game_object* doomed = nullptr;
    if (name == "loss_and_continue") {
        // A strong brick just above the bottom line: the advance after this volley loses.
        doomed = f.gm().object_pool->get_pooled_object("brick");
        ASSERT_NE(doomed, nullptr);
        doomed->set_position({-3.85f, f.gm().Game_over_border->position().y + 0.2f, play_layout::plane_z});
        doomed->set_active(true);
        f.gm().bricks_in_scene.push_back(doomed);
        f.frames(1);  // its start gives it the row's health
        doomed->get_behaviour<brick_health_manager>()->brick_health = 999;
        f.e->prefs().set_int(keys::coin, 100);
    }
    f.fire_until_button();
    f.press_to(4);
    if (name == "fall_down") {
        f.click("ball_fall_down_btn");
        EXPECT_TRUE(f.gm().balls_fall_down_activate);
    } else {
        ASSERT_TRUE(f.run_until([&] { return !f.flying(); }, 60 * 120));
    }
    EXPECT_EQ(f.speed(), 1.f);
    EXPECT_FALSE(f.button_shown());
    EXPECT_EQ(f.caption(), "1x");
    if (name == "level_complete") {
        EXPECT_TRUE(f.gm().level_completed());
    }
    if (name == "hundred_balls_end") {
        EXPECT_EQ(f.shot().current_ball_state, ball_state::endGame);
    }
    if (name == "fall_down") {
        ASSERT_TRUE(f.run_until([&] { return !f.flying(); }, 60 * 30));
        EXPECT_FALSE(f.button_shown());
        EXPECT_EQ(f.speed(), 1.f);
    }
    if (name == "loss_and_continue") {
        ASSERT_EQ(f.shot().current_ball_state, ball_state::endGame)
            << doomed->active_self() << " " << doomed->position().y << " " << f.gm().bricks_in_scene.size();
        ASSERT_TRUE(f.run_until([&] { return shown(End_Game_manager::instance->revive_panel); }, 60 * 3));
        f.click("coin_btn");
        ASSERT_TRUE(f.aiming());
        f.frames(2);
        // The next volley starts at 1x, with the button hidden until its own five seconds.
        f.shoot_flat();
        ASSERT_TRUE(f.flying());
        EXPECT_FALSE(f.button_shown());
        EXPECT_EQ(f.speed(), 1.f);
        ASSERT_TRUE(f.run_until([&] { return f.button_shown() || !f.flying(); }, 60 * 10));
        EXPECT_TRUE(f.flying());
        EXPECT_EQ(f.caption(), "1x");
        EXPECT_EQ(f.speed(), 1.f);
    }
}

INSTANTIATE_TEST_SUITE_P(FastForward, fast_forward_end,
                         ::testing::Values(end_case{"every_ball_home", "yes", 999},
                                           end_case{"level_complete", "yes", 3}, end_case{"fall_down", "yes", 999},
                                           end_case{"loss_and_continue", "no", 0},
                                           end_case{"hundred_balls_end", "100_level", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the same volley at any speed ---------------------------------------------------------------

struct brick_state {
    std::string name;
    bool active;
    vec3 at;
    int health;
    bool operator==(const brick_state&) const = default;
};

struct volley_end_state {
    int score = 0;
    std::vector<brick_state> board;
    int frames = 0;
};

// One hundred-balls game on a shipped board: one flat volley, pressed up to `speed` as soon as
// the button shows, run to the end of the game.
volley_end_state hundred_balls_volley(int level, uint64_t seed, vec2 aim, float speed) {
    ff_fixture f(seed);
    f.e->res().levels_dir = std::string(VB_SOURCE_DIR) + "/data/levels";
    f.start("100_level", level);
    volley_end_state out;
    EXPECT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    f.shoot(aim);
    const uint64_t fired = f.e->time().frame_count;
    EXPECT_TRUE(f.flying());
    EXPECT_TRUE(f.run_until([&] { return f.button_shown() || !f.flying(); }, 60 * 10));
    EXPECT_TRUE(f.flying()) << "the volley ended before the button showed";
    if (speed != 1.f) f.press_to(speed);
    EXPECT_TRUE(f.run_until([&] { return !f.flying(); }, 60 * 300));
    out.frames = static_cast<int>(f.e->time().frame_count - fired);
    EXPECT_EQ(f.shot().current_ball_state, ball_state::endGame);
    out.score = f.gm().level_score_counter;
    for (game_object* o : f.gm().bricks_in_scene) {
        const auto* h = o->get_behaviour<brick_health_manager>();
        out.board.push_back({o->name, o->active_self(), o->position(), h ? h->brick_health : -1});
    }
    return out;
}

struct same_end_case {
    int level;
    uint64_t seed;
    vec2 aim;
};

void PrintTo(const same_end_case& c, std::ostream* os) { *os << "level " << c.level << " seed " << c.seed; }

class fast_forward_same_end : public ::testing::TestWithParam<same_end_case> {};

// Physics keeps its 1/120 s step at any speed, only taking more of them a frame: the volley
// must strike the same bricks in the same order and end with the same score and board.
TEST_P(fast_forward_same_end, AHundredBallsVolleyAt2xAnd4xEndsAsAt1x) {
    const same_end_case& c = GetParam();
    const volley_end_state at1 = hundred_balls_volley(c.level, c.seed, c.aim, 1);
    ASSERT_GT(at1.score, 0);
    for (float speed : {2.f, 4.f}) {
        SCOPED_TRACE(speed);
        const volley_end_state sped = hundred_balls_volley(c.level, c.seed, c.aim, speed);
        EXPECT_LT(sped.frames, at1.frames);  // it did run faster
        EXPECT_EQ(sped.score, at1.score);
        ASSERT_EQ(sped.board.size(), at1.board.size());
        for (size_t i = 0; i < at1.board.size(); ++i) {
            SCOPED_TRACE(at1.board[i].name + " #" + std::to_string(i));
            EXPECT_EQ(sped.board[i].active, at1.board[i].active);
            EXPECT_EQ(sped.board[i].health, at1.board[i].health);
            EXPECT_EQ(sped.board[i].at.x, at1.board[i].at.x);
            EXPECT_EQ(sped.board[i].at.y, at1.board[i].at.y);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FastForward, fast_forward_same_end,
                         ::testing::Values(same_end_case{51, 3, flat_aim}, same_end_case{55, 11, {-3.f, -5.5f}},
                                           same_end_case{59, 5, {-4.f, -5.8f}}));

// --- the built game -----------------------------------------------------------------------------

using FastForwardGame = scratch_folder_test;

// A script presses it as it presses any button, and the state dump carries the speed.
TEST_F(FastForwardGame, AScriptedClickSetsTheSpeedTheDumpShows) {
    struct row {
        const char* clicks;
        const char* speed;
    };
    for (const row& r : {row{"", "\"speed\":1,"}, row{"350 click fast_forward_btn\n", "\"speed\":2,"},
                         row{"350 click fast_forward_btn\n352 click fast_forward_btn\n", "\"speed\":4,"}}) {
        SCOPED_TRACE(r.speed);
        const std::string script = root + "/s.txt", dump = root + "/d.json", data = root + "/" + r.speed;
        std::filesystem::create_directories(data);
        write_file(script, std::string("30 down 4 -5.8\n32 move 4 -5.8\n34 up 4 -5.8\n") + r.clicks);
        const run_result res = run_game({"--headless", "--frames", "360", "--scene", "play", "--mode", "100", "--level",
                                         "51", "--seed", "3", "--script", script, "--dump-state", dump, "--data-dir",
                                         data, "--connectivity-url", "http://127.0.0.1:9/"});
        ASSERT_EQ(res.exit_code, 0) << res.output;
        const std::string d = read_file(dump);
        EXPECT_NE(d.find(r.speed), std::string::npos) << d.substr(0, 200);
    }
}

}  // namespace
}  // namespace vb::testing
