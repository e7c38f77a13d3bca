// Every volley ends: the real play scene on the shipped levels, fired at random aims (fixed
// seeds) in all three modes, each volley must come home within a bound with no ball left on.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/play_layout.h"
#include "endgame/End_Game_manager.h"
#include "gameplay/object_polling.h"
#include "play_fixture.h"

namespace vb::testing {
namespace {

struct volley_case {
    const char* mode;
    int level;
    uint32_t seed;
    int volleys;  // at most this many volleys, fewer when the game ends first
};

std::ostream& operator<<(std::ostream& os, const volley_case& c) {
    return os << c.mode << " level " << c.level << " seed " << c.seed;
}

class volley_end : public ::testing::TestWithParam<volley_case> {};

bool any_ball_on() {
    const auto& pool = object_polling::instance->pooled_objects;
    return std::any_of(pool.begin(), pool.end(),
                       [](game_object* o) { return o->tag == "Extra_Balls" && o->active_in_hierarchy(); });
}

// Three minutes of game time: the slowest volleys seen on the shipped boards take about 90 s
// (balls caught in a pocket of bricks); a volley that hangs never ends at all.
constexpr int volley_bound_frames = 60 * 180;

TEST_P(volley_end, every_volley_comes_home_within_the_bound) {
    const volley_case c = GetParam();
    play_fixture f(c.seed);
    f.e->res().levels_dir = std::string(VB_SOURCE_DIR) + "/data/levels";
    f.start(c.mode, c.level);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));

    std::mt19937 aims(c.seed);
    std::uniform_real_distribution<float> ax(-play_layout::wall_inner_x + 0.2f, play_layout::wall_inner_x - 0.2f);
    std::uniform_real_distribution<float> ay(play_layout::estimate_y + 1.f, play_layout::top_row_y);
    for (int v = 0; v < c.volleys; ++v) {
        if (!f.aiming() || f.gm().game_play) break;  // the game is over or the level complete
        const vec2 aim{ax(aims), ay(aims)};
        f.shoot(aim);
        if (f.shot().current_ball_state == ball_state::aim) continue;  // the aim fell below the launch area
        const bool home = f.run_until(
            [&] {
                // A lost game or a completed level ends the turn there (its panel may freeze
                // time, and with it the last glides).
                const ball_state s = f.shot().current_ball_state;
                return s == ball_state::endGame || f.gm().game_play || (s == ball_state::aim && !any_ball_on());
            },
            volley_bound_frames);
        ASSERT_TRUE(home) << "volley " << v << " aimed at " << aim.x << ", " << aim.y << ": state "
                          << ball_state_name(f.shot().current_ball_state) << ", " << f.gm().balls_in_scene.size()
                          << " in play";
    }
}

// Level games over the ramp, long arcade games and every hundred-balls board. The first two
// seeds are games in which a launch point once landed inside a side wall and the volley hung.
std::vector<volley_case> volley_cases() {
    std::vector<volley_case> cases = {{"yes", 34, 1081, 15}, {"no", 1, 2036, 60}};
    uint32_t seed = 1;
    for (int level = 2; level <= 50; level += 6) cases.push_back({"yes", level, seed++, 12});
    for (int i = 0; i < 5; ++i) cases.push_back({"no", 1, seed++, 60});
    for (int level = 51; level <= 59; ++level) cases.push_back({"100_level", level, seed++, 1});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(shot, volley_end, ::testing::ValuesIn(volley_cases()));

}  // namespace
}  // namespace vb::testing
