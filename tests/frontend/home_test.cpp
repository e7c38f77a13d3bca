// The splash and the home screen, on the real scenes, headless.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "frontend/Home_manager.h"
#include "frontend/change_scene_aftersometime.h"
#include "scenes/play_fixture.h"
#include "shop/shop_panel_script.h"

namespace vb::testing {
namespace {

// Adds the home screen to the play fixture. The home pointer is null until open_home() and refers
// to a behaviour of the home scene, so tests use it only while that scene is active.
struct home_fixture : play_fixture {
    Home_manager* home = nullptr;
    explicit home_fixture(uint64_t seed = 7) : play_fixture(seed) {}
    // Tests store the preferences they want to see on the screen before this call, since the
    // checks read the buttons right after it.
    void open_home() {
        e->load_scene_now(home_scene_index);
        frames(1);
        home = e->find_behaviour<Home_manager>();
    }
    // Levels count from 1 and the list from 0, so level 1 is buttons[0]. Passing 0 would wrap to a
    // huge index.
    game_object* level_button(int n) const { return home->buttons[static_cast<size_t>(n - 1)]; }
    // Both signs must agree: the button takes clicks and its second child is hidden. A false
    // result doesn't tell which of the two was missing.
    bool open(int n) const {
        game_object* b = level_button(n);
        return b->ui_if()->button->interactable && !b->child(1)->active_self();
    }
    // Stars count from 1 as well: star 3 is child 2 of the button's third child. The sprite is
    // compared with the manager's own blank_star and filled_star.
    std::string star(int n, int k) const {
        return level_button(n)->child(2)->child(static_cast<size_t>(k - 1))->ui_if()->image->sprite;
    }
};

TEST(Home, FirstRunWritesTheDefaultsAndOpensOnlyLevelOne) {
    home_fixture f;
    f.open_home();
    ASSERT_NE(f.home, nullptr);
    // Nothing is stored before the scene opens, so the values read here were put there by opening
    // it, or are what the store gives for a missing key.
    pref_store& p = f.e->prefs();
    EXPECT_EQ(p.get_int(keys::coin), 0);
    EXPECT_EQ(p.get_int(keys::brick_score_reducer), 3);
    EXPECT_EQ(p.get_int(keys::ten_ball_add), 3);
    EXPECT_EQ(p.get_int(keys::ball_manager), 1);
    EXPECT_EQ(p.get_int(skin_key(1)), 1);
    EXPECT_EQ(p.get_string(keys::level), "no");
    EXPECT_EQ(p.get_int(keys::level_number), 1);
    ASSERT_EQ(f.home->buttons.size(), 50u);
    EXPECT_TRUE(f.open(1));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(f.star(1, k), f.home->blank_star);
    for (int n = 2; n <= 50; ++n) EXPECT_FALSE(f.open(n)) << n;
}

// A level's own key does not open it: with only 7 clear, 8 opens but 7 stays shut because 6 is not
// clear.
TEST(Home, ALevelOpensWhenTheOneBeforeItIsClear) {
    struct row {
        std::vector<int> cleared;
        int level;
        bool open;
    };
    const row rows[] = {
        {{7}, 8, true}, {{7}, 7, false}, {{3}, 4, true}, {{3}, 3, false}, {{}, 2, false}, {{1, 2, 3}, 4, true},
    };
    for (const row& r : rows) {
        // A fresh fixture for each row keeps the cleared levels of one row out of the next.
        home_fixture f;
        for (int c : r.cleared) f.e->prefs().set_string(level_counter_key(c), "clear");
        f.open_home();
        EXPECT_EQ(f.open(r.level), r.open) << "level " << r.level;
    }
}

TEST(Home, StarsFollowTheirKeys) {
    home_fixture f;
    // Clearing level 4 opens level 5, whose stars are checked. Its third star has no key and so
    // stays blank.
    f.e->prefs().set_string(level_counter_key(4), "clear");
    f.e->prefs().set_string(star_key(5, 1), "filled");
    f.e->prefs().set_string(star_key(5, 2), "filled");
    f.open_home();
    EXPECT_EQ(f.star(5, 1), f.home->filled_star);
    EXPECT_EQ(f.star(5, 2), f.home->filled_star);
    EXPECT_EQ(f.star(5, 3), f.home->blank_star);
}

TEST(Home, TheHundredBallsDrawStaysWithin51To59) {
    std::set<int> seen;
    // One draw per seed. The range check alone would pass if an end were never drawn, so the set
    // must also reach all nine values from 51 to 59.
    for (uint64_t seed = 1; seed <= 120; ++seed) {
        home_fixture f(seed);
        f.open_home();
        f.home->level_100_btn();
        const int n = f.e->prefs().get_int(keys::level_number);
        EXPECT_GE(n, 51);
        EXPECT_LE(n, 59);
        seen.insert(n);
        EXPECT_EQ(f.e->prefs().get_string(keys::level), "100_level");
    }
    EXPECT_EQ(seen.size(), 9u);
}

// --- the back key, row by row --------------------------------------------------------------

struct home_panel {
    const char* name;
    // A pointer to member lets one constant table serve whichever Home_manager is passed in, read
    // as h.*field.
    game_object* Home_manager::*field;
};
// The order here is the order of names in open_panels(), so the expected strings must follow it:
// "settings help", even when help was opened first. The highlight is listed so that one left
// showing would turn "exit" into "exit highlight".
constexpr home_panel home_panels[] = {
    {"exit", &Home_manager::exit_panel},
    {"settings", &Home_manager::setting_panel},
    {"grid", &Home_manager::level_selection_panel},
    {"shop", &Home_manager::shop_panel},
    {"purchase", &Home_manager::purchase_panel},
    {"notify", &Home_manager::notify_panel},
    {"help", &Home_manager::tutorial_panel},
    {"loading", &Home_manager::loading_screen},
    {"highlight", &Home_manager::emoji_img},
};

// Joins the names of the shown panels with single spaces, or gives "none", so that one string
// comparison also catches a panel that should not be there.
std::string open_panels(const Home_manager& h) {
    std::string s;
    for (const home_panel& p : home_panels)
        if (shown(h.*p.field)) s += std::string(s.empty() ? "" : " ") + p.name;
    return s.empty() ? "none" : s;
}

shop_panel_script& shop_of(const Home_manager& h) { return *h.shop_panel->get_behaviour<shop_panel_script>(); }

// Ways into each set of panels, through the home screen's own handlers.
void open_shop(home_fixture& f) {
    f.home->shop_btn();
    f.frames(1);  // the shop's first display hides its dialogs
}
void open_purchase(home_fixture& f) {
    open_shop(f);
    shop_of(*f.home).ball_btn(3);  // not owned: the buy dialog
}
// Relies on the first run leaving the coins at 0; with enough coins the purchase would not end in
// the notice.
void open_notify(home_fixture& f) {
    open_shop(f);
    shop_of(*f.home).ball_btn(4);
    shop_of(*f.home).buy_button();  // no coins: the notice replaces the dialog
}
void open_help(home_fixture& f) {
    f.home->setting_btn();
    f.home->help();  // hides the settings panel
}
void open_grid(home_fixture& f) {
    f.home->level_btn();
    // At 60 frames a second, 40 frames are about 0.67 seconds, enough for the half-second delay.
    f.frames(40);  // the grid comes in after half a second
}

// The before string checks that the setup reached the intended panels; the after string is what a
// single press of the back key must leave.
struct home_back_case {
    const char* name;
    std::function<void(home_fixture&)> open;
    std::string before;
    std::string after;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// home_back_case. A failing case is then printed by name and starting panels.
void PrintTo(const home_back_case& c, std::ostream* os) { *os << c.name << " [" << c.before << "]"; }

class home_back_key : public ::testing::TestWithParam<home_back_case> {};

TEST_P(home_back_key, the_first_matching_row_acts) {
    const home_back_case& c = GetParam();
    home_fixture f;
    f.open_home();
    c.open(f);
    // An assertion that stops the test: if the setup missed its panels, the result of the key
    // press would mean nothing.
    ASSERT_EQ(open_panels(*f.home), c.before);
    f.back();
    f.frames(40);  // the grid leaves in half a second
    EXPECT_EQ(open_panels(*f.home), c.after);
    EXPECT_EQ(f.e->active_scene_index(), home_scene_index) << "the back key never leaves the home screen";
}

// Each name also becomes part of a test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Home, home_back_key,
    ::testing::Values(
        // A face chosen at an earlier visit of the exit panel: opening it again takes the
        // highlight away.
        home_back_case{"bare_screen_opens_the_exit_panel",
                       [](home_fixture& f) {
                           // This press opens the exit panel for the earlier visit; the press in
                           // the test body opens it a second time.
                           f.back();
                           f.home->emoji_btn(2);
                           f.home->exit_no();
                       },
                       "none", "exit"},
        home_back_case{"exit_panel_closes", [](home_fixture& f) { f.back(); }, "exit", "none"},
        home_back_case{"help_closes_to_the_bare_screen", open_help, "help", "none"},
        home_back_case{"settings_close", [](home_fixture& f) { f.home->setting_btn(); }, "settings", "none"},
        home_back_case{"level_grid_closes", open_grid, "grid", "none"},
        home_back_case{"shop_closes", open_shop, "shop", "none"},
        home_back_case{"buy_dialog_closes_alone", open_purchase, "shop purchase", "shop"},
        home_back_case{"notice_closes_alone", open_notify, "shop notify", "shop"},
        // Any other combination: nothing.
        home_back_case{"exit_and_settings_stay",
                       [](home_fixture& f) {
                           f.back();
                           f.home->setting_btn();
                       },
                       "exit settings", "exit settings"},
        home_back_case{"help_over_settings_stays",
                       [](home_fixture& f) {
                           // help() hid the settings panel, so it is opened again to have both
                           // showing.
                           open_help(f);
                           f.home->setting_btn();
                       },
                       "settings help", "settings help"},
        home_back_case{"dialog_and_notice_together_stay",
                       [](home_fixture& f) {
                           open_purchase(f);
                           // Shown directly, because the shop's own path replaces the dialog with
                           // the notice and would never leave both open.
                           show(f.home->notify_panel, true);
                       },
                       "shop purchase notify", "shop purchase notify"},
        home_back_case{"grid_and_shop_stay",
                       [](home_fixture& f) {
                           open_grid(f);
                           open_shop(f);
                       },
                       "grid shop", "grid shop"},
        // While the loading bar runs the key does nothing at all.
        home_back_case{"loading_keeps_the_exit_panel_shut", [](home_fixture& f) { show(f.home->loading_screen, true); },
                       "loading", "loading"},
        home_back_case{"loading_keeps_the_settings_open",
                       [](home_fixture& f) {
                           f.home->setting_btn();
                           // Only the panel is shown, with no level button pressed, so the case
                           // tests the key against the loading screen alone.
                           show(f.home->loading_screen, true);
                       },
                       "settings loading", "settings loading"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Home, TheSplashMovesOnAfterItsTimeWhateverTheCheckSays) {
    struct row {
        const char* name;
        bool ready;            // the levels shipped and a writable data dir
        float splash_seconds;  // 0: the scene goes before the check can answer
        int stored;
        const char* reason;
    };
    const row rows[] = {
        {"check passes", true, 2.f, 1, "app services available"},
        {"check fails", false, 2.f, 0, "app services check failed: level files missing"},
        {"answer after the switch", true, 0.f, 1, "app services available"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        home_fixture f;
        if (r.ready) f.e->res().levels_dir = VB_SOURCE_DIR "/data/levels";
        // data_dir is static and outlives the fixture, so it is set before the splash loads and
        // cleared at the end of the row to keep it from later tests.
        change_scene_aftersometime::data_dir = r.ready ? f.levels.string() : std::string();
        f.e->load_scene_now(splash_scene_index);
        // The time is replaced after the scene loads but before its first frame runs.
        f.e->find_behaviour<change_scene_aftersometime>()->time = r.splash_seconds;
        // The splash stays its time, then goes, answer or not.
        const int splash_frames = static_cast<int>(r.splash_seconds * 60.f);
        // Two seconds make 120 frames: after 115 the splash must still be there, and the switch
        // must come within the next 20. A time of 0 skips this part and only has to switch within
        // 20.
        if (splash_frames > 5) {
            f.frames(splash_frames - 5);
            EXPECT_EQ(f.e->active_scene_index(), splash_scene_index);
        }
        EXPECT_TRUE(f.run_until([&] { return f.e->active_scene_index() == home_scene_index; }, 20));
        // The check may answer after the scene has changed, so it gets two more frames before its
        // result is read.
        f.frames(2);
        EXPECT_EQ(f.e->prefs().get_int(keys::services_check), r.stored);
        EXPECT_TRUE(log().contains(r.reason));
        change_scene_aftersometime::data_dir.clear();
    }
}

TEST(Home, FromTheHomeScreenIntoALevelAndBack) {
    home_fixture f;
    f.e->res().levels_dir = VB_SOURCE_DIR "/data/levels";
    f.open_home();
    f.click("level_mode_btn");
    // The grid comes in with a delay, so the level button is clicked only once the panel shows.
    EXPECT_TRUE(f.run_until([&] { return shown(f.home->level_selection_panel); }, 60));
    f.click("level_1");
    // The level number is stored by the click itself, before the play scene is active.
    EXPECT_EQ(f.e->prefs().get_int(keys::level_number), 1);
    // Up to 180 frames, three seconds, for the loading screen to give way to the play scene.
    EXPECT_TRUE(f.run_until([&] { return f.e->active_scene_index() == play_scene_index; }, 60 * 3));
    EXPECT_EQ(f.e->prefs().get_string(keys::level), "yes");
    f.frames(30);
    ASSERT_NE(game_manager::instance, nullptr);
    EXPECT_EQ(f.gm().level, 1);
    f.click("pause");
    f.click("home_btn");
    EXPECT_TRUE(f.run_until([&] { return f.e->active_scene_index() == home_scene_index; }, 60));
    // The level was left from its pause panel, so whatever pausing did to the time scale has to be
    // undone by the time the home screen is active.
    EXPECT_EQ(f.e->time_scale(), 1.f);
}

}  // namespace
}  // namespace vb::testing
