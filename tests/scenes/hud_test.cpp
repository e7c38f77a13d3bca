// What the play HUD's captions say, against what the game means by them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

// The texts and the sprites of the shown parts of a HUD element.
void shown_parts(const game_object& o, std::vector<std::string>& texts, std::vector<std::string>& sprites) {
    if (!o.active_in_hierarchy()) return;
    if (const ui_parts* u = o.ui_if()) {
        if (u->text && !u->text->text.empty()) texts.push_back(u->text->text);
        if (u->image) sprites.push_back(u->image->sprite);
    }
    for (const game_object* c : o.children()) shown_parts(*c, texts, sprites);
}

bool is_figure(const std::string& s) {
    // A stock ("X3") or a price ("100").
    return !s.empty() && (s[0] == 'X' || s[0] == 'x' || (s[0] >= '0' && s[0] <= '9'));
}

// The fall-down booster is free and unlimited: while it shows (a volley in flight) it carries
// no stock and no price, whatever the stocks and coins of the paid boosters are.
TEST(Hud, TheFreeFallDownBoosterShowsNoStockOrPrice) {
    struct case_t {
        std::string_view mode;
        int stocks;  // of the paid boosters
        int coins;
    };
    const case_t cases[] = {
        {keys::mode_level, 3, 0},
        {keys::mode_level, 0, 500},
        {keys::mode_arcade, 0, 0},
        {keys::mode_arcade, 2, 100},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " stocks " + std::to_string(c.stocks) + " coins " + std::to_string(c.coins));
        play_fixture f;
        f.write_level(1, map_text("STARS 10/20\n", {{20, 1}}), map_text("", {{20, 99}}));
        f.e->prefs().set_int(keys::brick_score_reducer, c.stocks);
        f.e->prefs().set_int(keys::ten_ball_add, c.stocks);
        f.e->prefs().set_int(keys::coin, c.coins);
        f.start(c.mode, 1);
        ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 300));
        f.frames(2);
        f.shoot({0, 3});
        f.frames(10);
        game_object* fall = f.gm().fall_down_btn;
        ASSERT_NE(fall, nullptr);
        ASSERT_TRUE(fall->active_in_hierarchy()) << "the booster shows while the volley flies";
        std::vector<std::string> texts, sprites;
        shown_parts(*fall, texts, sprites);
        for (const std::string& t : texts) EXPECT_FALSE(is_figure(t)) << "caption '" << t << "'";
        for (const std::string& s : sprites) EXPECT_NE(s, "coin");
    }
}

// The arcade HUD in its two modes: every figure it shows means something there and carries its
// caption. Arcade: rows survived (captioned "ROWS"), coins, the best (captioned "BEST").
// Hundred balls: the level score and the coins; the arcade's best and rows do not apply.
TEST(Hud, EveryFigureOfTheArcadeBarMeansSomethingInItsMode) {
    struct case_t {
        std::string_view mode;
        int level;
        std::vector<std::string> shown;  // the names of the shown labels of the bar, sorted
    };
    const case_t cases[] = {
        {keys::mode_arcade,
         1,
         {"best_step_text", "best_title", "rows_title", "star_counter_arcade", "step_text_arcade"}},
        {keys::mode_hundred, 56, {"star_counter_arcade", "step_text_arcade"}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.mode));
        play_fixture f;
        f.write_level(c.level, map_text("STARS 10/20\n", {{20, 1}}), map_text("", {{20, 99}}));
        f.e->prefs().set_int(keys::level_best_score, 12);
        f.start(c.mode, c.level);
        ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 300));
        f.frames(2);
        std::vector<std::string> shown;
        std::vector<game_object*> stack{f.gm().arcade_view};
        while (!stack.empty()) {
            game_object* o = stack.back();
            stack.pop_back();
            if (!o->active_in_hierarchy()) continue;
            // Labels of the bar itself; a booster's stock under its button is the booster's.
            const bool on_button = o->parent() && o->parent()->ui_if() && o->parent()->ui_if()->button;
            if (o->ui_if() && o->ui_if()->text && !on_button) shown.push_back(o->name);
            for (game_object* ch : o->children()) stack.push_back(ch);
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
}  // namespace vb::testing
