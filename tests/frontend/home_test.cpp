// The splash and the home screen, on the real scenes, headless.
#include <gtest/gtest.h>

#include <set>

#include "frontend/Home_manager.h"
#include "frontend/change_scene_aftersometime.h"
#include "scenes/play_fixture.h"
#include "shop/shop_panel_script.h"

namespace vb::testing {
namespace {

struct home_fixture : play_fixture {
    Home_manager* home = nullptr;
    explicit home_fixture(uint64_t seed = 7) : play_fixture(seed) {}
    void open_home() {
        e->load_scene_now(home_scene_index);
        frames(1);
        home = e->find_behaviour<Home_manager>();
    }
    game_object* level_button(int n) const { return home->buttons[static_cast<size_t>(n - 1)]; }
    bool open(int n) const {
        game_object* b = level_button(n);
        return b->ui_if()->button->interactable && !b->child(1)->active_self();
    }
    std::string star(int n, int k) const {
        return level_button(n)->child(2)->child(static_cast<size_t>(k - 1))->ui_if()->image->sprite;
    }
};

TEST(Home, FirstRunWritesTheDefaultsAndOpensOnlyLevelOne) {
    home_fixture f;
    f.open_home();
    ASSERT_NE(f.home, nullptr);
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
        home_fixture f;
        for (int c : r.cleared) f.e->prefs().set_string(level_counter_key(c), "clear");
        f.open_home();
        EXPECT_EQ(f.open(r.level), r.open) << "level " << r.level;
    }
}

TEST(Home, StarsFollowTheirKeys) {
    home_fixture f;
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

TEST(Home, BackKeyClosesTheTopPanelOrOpensTheExitPanel) {
    home_fixture f;
    f.open_home();
    Home_manager& h = *f.home;
    f.back();
    EXPECT_TRUE(shown(h.exit_panel));
    EXPECT_FALSE(shown(h.emoji_img));
    f.back();
    EXPECT_FALSE(shown(h.exit_panel));

    h.setting_btn();
    f.frames(1);
    f.back();
    EXPECT_FALSE(shown(h.setting_panel));

    h.help();
    f.frames(1);
    f.back();
    EXPECT_FALSE(shown(h.tutorial_panel));
    EXPECT_FALSE(shown(h.exit_panel));

    h.shop_btn();
    f.frames(1);  // the shop's own start hides its dialogs
    show(h.purchase_panel, true);
    f.back();
    EXPECT_TRUE(shown(h.shop_panel));
    EXPECT_FALSE(shown(h.purchase_panel));
    f.back();
    EXPECT_FALSE(shown(h.shop_panel));

    // While the loading bar runs the back key does nothing.
    show(h.loading_screen, true);
    f.back();
    EXPECT_FALSE(shown(h.exit_panel));
}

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
        change_scene_aftersometime::data_dir = r.ready ? f.levels.string() : std::string();
        f.e->load_scene_now(splash_scene_index);
        f.e->find_behaviour<change_scene_aftersometime>()->time = r.splash_seconds;
        // The splash stays its time, then goes, answer or not.
        const int splash_frames = static_cast<int>(r.splash_seconds * 60.f);
        if (splash_frames > 5) {
            f.frames(splash_frames - 5);
            EXPECT_EQ(f.e->active_scene_index(), splash_scene_index);
        }
        EXPECT_TRUE(f.run_until([&] { return f.e->active_scene_index() == home_scene_index; }, 20));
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
    EXPECT_TRUE(f.run_until([&] { return shown(f.home->level_selection_panel); }, 60));
    f.click("level_1");
    EXPECT_EQ(f.e->prefs().get_int(keys::level_number), 1);
    EXPECT_TRUE(f.run_until([&] { return f.e->active_scene_index() == play_scene_index; }, 60 * 3));
    EXPECT_EQ(f.e->prefs().get_string(keys::level), "yes");
    f.frames(30);
    ASSERT_NE(game_manager::instance, nullptr);
    EXPECT_EQ(f.gm().level, 1);
    f.click("pause");
    f.click("home_btn");
    EXPECT_TRUE(f.run_until([&] { return f.e->active_scene_index() == home_scene_index; }, 60));
    EXPECT_EQ(f.e->time_scale(), 1.f);
}

}  // namespace
}  // namespace vb::testing
