// Star marks in the real play scene: a level whose second and third star need different scores,
// cleared by one volley with a score below, on, between and above its marks. The star bar during
// play and the completion (keys, total, panel pictures) must agree on every star.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "endgame/star_manager.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

struct marks_case {
    const char* name;
    int star2_mark;
    int star3_mark;
    int bricks;  // health-1 bricks straight above the launch ball: n of them score 5 n (n + 1)
    int score;
    int stars;
};
void PrintTo(const marks_case& c, std::ostream* os) {
    *os << c.name << " (marks " << c.star2_mark << "/" << c.star3_mark << ", score " << c.score << ")";
}

std::string sprite_of(const game_object* o) {
    return o && o->ui_if() && o->ui_if()->image ? o->ui_if()->image->sprite : std::string("(no image)");
}

class star_marks : public ::testing::TestWithParam<marks_case> {};

TEST_P(star_marks, each_star_is_judged_against_its_own_mark) {
    const marks_case& c = GetParam();
    play_fixture f;
    std::map<int, int> cells;
    for (int i = 0; i < c.bricks; ++i) cells[(11 - i) * play_layout::columns + 7] = 1;
    const std::string header = "STARS " + std::to_string(c.star2_mark) + "/" + std::to_string(c.star3_mark) + "\n";
    f.write_level(4, map_text(header, cells), map_text("", cells));
    f.start("yes", 4);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    ASSERT_EQ(gm.star2_counter, c.star2_mark);
    ASSERT_EQ(gm.star3_counter, c.star3_mark);
    auto* bar = f.e->find_behaviour<star_manager>();
    ASSERT_NE(bar, nullptr);

    f.shoot({0.f, 2.f});
    ASSERT_TRUE(f.run_until([&] { return shown(gm.level_complete_panel); }, 60 * 30));
    ASSERT_EQ(gm.level_score_counter, c.score);

    pref_store& p = f.e->prefs();
    game_object* bar_stars[3] = {bar->star1, bar->star2, bar->star3};
    game_object* panel_stars[3] = {gm.level_complete_star1, gm.level_complete_star2, gm.level_complete_star3};
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE("star " + std::to_string(s));
        const bool earned = s <= c.stars;
        EXPECT_EQ(sprite_of(bar_stars[s - 1]), earned ? "filled_star" : "blank_star");
        EXPECT_EQ(p.get_string(star_key(4, s)), earned ? "filled" : "");
        EXPECT_EQ(sprite_of(panel_stars[s - 1]), earned ? "filled" : "unfilled");
        EXPECT_EQ(panel_stars[s - 1]->anim().get_bool("is_play"), earned);
    }
    EXPECT_EQ(p.get_int(keys::total_stars), c.stars);
}

INSTANTIATE_TEST_SUITE_P(stars, star_marks,
                         ::testing::Values(marks_case{"below_both", 20, 50, 1, 10, 1},
                                           marks_case{"between_the_marks", 20, 50, 2, 30, 2},
                                           marks_case{"above_both", 20, 50, 3, 60, 3},
                                           marks_case{"on_the_second_mark", 30, 60, 2, 30, 2},
                                           marks_case{"on_the_third_mark", 30, 60, 3, 60, 3},
                                           marks_case{"just_under_the_third_mark", 30, 61, 3, 60, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vb::testing
