// The play scene's back key, row by row: each set of open panels is reached through the game's
// own handlers where the game has one, the key is pressed once, and what is open afterwards (or
// the scene the key led to) is compared with the row.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "endgame/End_Game_manager.h"
#include "scenes/play_fixture.h"
#include "shop/shop_panel_script.h"

namespace vb::testing {
namespace {

// Puts the play scene into a chosen set of open panels, presses the back key once and compares
// what is open afterwards. A row of the table holds a function that opens the panels and the state
// expected before and after. Sets of panels are compared as text, so the enum below, its names,
// its objects and the list of all panels have to be kept in step. The lookups go through the
// game's live instances, so they work once the play scene has started.
enum class panel {
    pause,
    shop,
    purchase,
    notify,
    video,
    settings,
    complete,
    tutorial,
    over_level,
    over_arcade,
    revive
};

// These words make up the compared strings and the failure messages. The switch has no default,
// which lets a compiler warn when a new enumerator is left out; the "?" covers values outside the
// enum.
const char* name_of(panel p) {
    switch (p) {
        case panel::pause: return "pause";
        case panel::shop: return "shop";
        case panel::purchase: return "purchase";
        case panel::notify: return "notify";
        case panel::video: return "video";
        case panel::settings: return "settings";
        case panel::complete: return "complete";
        case panel::tutorial: return "tutorial";
        case panel::over_level: return "over_level";
        case panel::over_arcade: return "over_arcade";
        case panel::revive: return "revive";
    }
    return "?";
}

// The panels come from three owners: the game manager, the shop's script and the end game manager.
// The shop script is fetched on each call, whichever panel is asked for, so the shop panel must
// exist even for rows that don't use it.
game_object* object_of(panel p) {
    game_manager& gm = *game_manager::instance;
    shop_panel_script* shop = gm.shop_panel->get_behaviour<shop_panel_script>();
    End_Game_manager& end = *End_Game_manager::instance;
    switch (p) {
        case panel::pause: return gm.pause_panel;
        case panel::shop: return gm.shop_panel;
        case panel::purchase: return shop->purchase_panel;
        case panel::notify: return shop->notify_panel;
        case panel::video: return shop->video_panel;
        case panel::settings: return gm.setting_panel;
        case panel::complete: return gm.level_complete_panel;
        case panel::tutorial: return gm.tutorial_panel;
        case panel::over_level: return end.game_over_panel_level;
        case panel::over_arcade: return end.game_over_panel_arcade;
        case panel::revive: return end.revive_panel;
    }
    return nullptr;
}

// This order is also the order of the words in open_panels. A panel missing here would go
// unnoticed when it is open.
constexpr panel all_panels[] = {panel::pause,      panel::shop,        panel::purchase, panel::notify,
                                panel::video,      panel::settings,    panel::complete, panel::tutorial,
                                panel::over_level, panel::over_arcade, panel::revive};

// Joins the names of the shown panels with spaces, giving "shop revive" for those two, or "none".
std::string open_panels() {
    std::string s;
    for (panel p : all_panels)
        if (shown(object_of(p))) s += std::string(s.empty() ? "" : " ") + name_of(p);
    return s.empty() ? "none" : s;
}

// Builds the expected text in the same format but in the caller's order, so a row must list its
// panels as all_panels does: {revive, shop} would give "revive shop" and never match.
std::string names(std::initializer_list<panel> ps) {
    std::string s;
    for (panel p : ps) s += std::string(s.empty() ? "" : " ") + name_of(p);
    return s.empty() ? "none" : s;
}

// --- ways into each set of panels, through the game's own handlers -------------------------

shop_panel_script& shop() { return *game_manager::instance->shop_panel->get_behaviour<shop_panel_script>(); }

// The play scene opens its shop when a booster is wanted and neither stock nor coins pay for it.
void open_shop(play_fixture& f) {
    // Both must be zero: with stock left the booster could be used, and with coins it could be
    // bought, and the shop would stay closed.
    f.e->prefs().set_int(keys::brick_score_reducer, 0);
    f.e->prefs().set_int(keys::coin, 0);
    f.gm().brick_score_reducer();
    f.frames(1);  // the shop's first display
}
void open_purchase(play_fixture& f) {
    open_shop(f);
    shop().ball_btn(3);  // not owned: the buy dialog
}
void open_notify(play_fixture& f) {
    open_shop(f);
    shop().ball_btn(4);
    shop().buy_button();  // 0 coins: the notice replaces the dialog
}
void open_video(play_fixture& f) {
    open_shop(f);
    // Shown directly instead of through a handler, on top of a shop opened the usual way.
    show(shop().video_panel, true);
}
// The continue offer: shown after 0.01 s, its close button 3 s later.
void open_offer(play_fixture& f, bool close_button_shown) {
    End_Game_manager::instance->game_over_();
    // At 60 frames a second, 240 frames are 4 s, past the 3.01 s at which the close button
    // appears; 60 frames are 1 s, enough for the offer but not for its button.
    f.frames(close_button_shown ? 60 * 4 : 60);
    ASSERT_TRUE(shown(End_Game_manager::instance->revive_panel));
    // The panel text reads "revive" with or without the close button, so this check is what tells
    // the two offer rows apart.
    ASSERT_EQ(shown(End_Game_manager::instance->close_button), close_button_shown);
}

struct back_case {
    const char* name;
    std::function<void(play_fixture&)> open;
    std::string before;  // the open panels the row is about
    int scene_after;     // the scene the key leads to
    std::string after;   // what is open afterwards, when the scene stays
    // Rows that end with game time frozen pass 0 here; the others rely on the default of normal
    // speed.
    float time_scale_after = 1;
};
void PrintTo(const back_case& c, std::ostream* os) { *os << c.name << " [" << c.before << "]"; }

constexpr int stays = play_scene_index;

class play_back_key : public ::testing::TestWithParam<back_case> {};

TEST_P(play_back_key, acts_only_on_its_own_row_of_open_panels) {
    const back_case& c = GetParam();
    play_fixture f;
    f.write_level(1, map_text("STARS 100/200\n", {{0, 1}}), map_text("", {{0, 900}}));
    f.start("yes", 1);
    // Waits for the level to reach its started state, so that the handlers in the row act on a
    // running game.
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    c.open(f);
    // Confirms the starting state. Without it, a row that expects nothing to change could pass
    // although its panels had never opened.
    ASSERT_EQ(open_panels(), c.before);

    f.back();
    f.frames(45);  // the shop's leaving animation and the home load both finish within this
    // Comes before the panel checks, because the panel lookups need the play scene. Rows that lead
    // home leave their after text empty, and it isn't read.
    ASSERT_EQ(f.e->active_scene_index(), c.scene_after);
    if (c.scene_after == stays) {
        EXPECT_EQ(open_panels(), c.after);
        EXPECT_EQ(f.e->time_scale(), c.time_scale_after);
    }
}

using P = panel;

// The first rows open one panel, or a shop with one dialog over it, and the key acts on the front
// one. The last rows combine panels that have no row of their own, and there the same set must
// remain.
INSTANTIATE_TEST_SUITE_P(
    back_key, play_back_key,
    ::testing::Values(
        back_case{"nothing_open_pauses", [](play_fixture&) {}, "none", stays, names({P::pause}), 0},
        back_case{"pause_resumes", [](play_fixture& f) { f.gm().pause_function(); }, names({P::pause}), stays, "none"},
        back_case{"shop_closes", open_shop, names({P::shop}), stays, "none"},
        back_case{"buy_dialog_closes_alone", open_purchase, names({P::shop, P::purchase}), stays, names({P::shop})},
        back_case{"notice_closes_alone", open_notify, names({P::shop, P::notify}), stays, names({P::shop})},
        back_case{"video_offer_closes_alone", open_video, names({P::shop, P::video}), stays, names({P::shop})},
        back_case{"settings_close", [](play_fixture& f) { f.gm().setting(); }, names({P::settings}), stays, "none"},
        back_case{"completion_goes_home", [](play_fixture& f) { show(f.gm().level_complete_panel, true); },
                  names({P::complete}), home_scene_index, ""},
        back_case{"help_closes",
                  [](play_fixture& f) {
                      // Help is reached from the settings, and just the tutorial is open
                      // afterwards, so it takes the place of the settings panel.
                      f.gm().setting();
                      f.gm().help();
                  },
                  names({P::tutorial}), stays, "none"},
        back_case{"level_game_over_goes_home",
                  [](play_fixture&) { show(End_Game_manager::instance->game_over_panel_level, true); },
                  names({P::over_level}), home_scene_index, ""},
        back_case{"arcade_game_over_goes_home",
                  [](play_fixture&) { show(End_Game_manager::instance->game_over_panel_arcade, true); },
                  names({P::over_arcade}), home_scene_index, ""},
        back_case{"offer_with_its_close_button_declines", [](play_fixture& f) { open_offer(f, true); },
                  names({P::revive}), stays, names({P::over_level})},
        back_case{"offer_before_its_close_button_stays", [](play_fixture& f) { open_offer(f, false); },
                  names({P::revive}), stays, names({P::revive})},
        // Any other combination: the key does nothing.
        back_case{"offer_and_shop_stay",
                  [](play_fixture& f) {
                      // The offer goes through its timed wait first, then the shop opens over it.
                      // The offer alone leaves time at 1, while the shop stops it, hence the final
                      // 0.
                      open_offer(f, true);
                      open_shop(f);
                  },
                  names({P::shop, P::revive}), stays, names({P::shop, P::revive}), 0},
        back_case{"pause_and_settings_stay",
                  [](play_fixture& f) {
                      // Pausing gives the stopped time expected at the end; the settings panel is
                      // then shown directly over it. Alone, either panel would close on the key.
                      f.gm().pause_function();
                      show(f.gm().setting_panel, true);
                  },
                  names({P::pause, P::settings}), stays, names({P::pause, P::settings}), 0},
        back_case{"dialog_and_notice_together_stay",
                  [](play_fixture& f) {
                      // The buy button would replace the dialog with the notice, so the notice is
                      // shown directly to have both open at once.
                      open_purchase(f);
                      show(shop().notify_panel, true);
                  },
                  names({P::shop, P::purchase, P::notify}), stays, names({P::shop, P::purchase, P::notify}), 0},
        back_case{"completion_over_game_over_stays",
                  [](play_fixture& f) {
                      // Either panel alone sends the key home; together they must keep the scene.
                      // Both are shown directly, with no pause, so time is expected to stay at 1.
                      show(f.gm().level_complete_panel, true);
                      show(End_Game_manager::instance->game_over_panel_level, true);
                  },
                  names({P::complete, P::over_level}), stays, names({P::complete, P::over_level})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vb::testing
