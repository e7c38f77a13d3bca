// Taking the physics world's waiting moves early (what the level bot does before it forks its
// look-ahead) plays the same game: the real play scene on shipped boards, the same seed and
// shots, once as it is and once with physics().sync() before every frame. The state at a frame
// in mid-flight and at the end of every volley must be the same, byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/play_layout.h"
#include "engine/json.h"
#include "gameplay/play_state_dump.h"
#include "play_fixture.h"

namespace vb::testing {
namespace {

struct sync_case {
    const char* mode;
    int level;
    uint32_t seed;
};

std::ostream& operator<<(std::ostream& os, const sync_case& c) {
    return os << c.mode << " level " << c.level << " seed " << c.seed;
}

std::string state() {
    json_writer w;
    w.begin_object();
    write_play_state(w);
    w.end_object();
    return w.str();
}

// Six volleys at seeded aims; the state 90 frames into each and at its end.
std::vector<std::string> play(const sync_case& c, bool sync_first) {
    play_fixture f(c.seed);
    f.e->res().levels_dir = std::string(VB_SOURCE_DIR) + "/data/levels";
    f.start(c.mode, c.level);
    auto frame = [&] {
        if (sync_first) f.e->physics().sync();
        f.e->frame(1.f / 60.f);
    };
    auto input = [&](input_event::kind_t kind, vec2 world) { f.e->push_input({kind, f.px(world)}); };
    for (int i = 0; i < 60 && !f.gm().tap_to_start_game; ++i) frame();

    std::vector<std::string> seen;
    std::mt19937 aims(c.seed);
    std::uniform_real_distribution<float> ax(-play_layout::wall_inner_x + 0.2f, play_layout::wall_inner_x - 0.2f);
    std::uniform_real_distribution<float> ay(play_layout::estimate_y + 1.f, play_layout::top_row_y);
    for (int v = 0; v < 6 && f.aiming() && !f.gm().game_play; ++v) {
        const vec2 aim{ax(aims), ay(aims)};
        input(input_event::pointer_down, aim);
        frame();
        for (int i = 0; i < 3; ++i) {
            input(input_event::pointer_move, aim);
            frame();
        }
        input(input_event::pointer_move, aim);
        input(input_event::pointer_up, aim);
        frame();
        if (f.aiming()) continue;  // the aim fell below the launch area
        for (int i = 0; i < 90; ++i) frame();
        seen.push_back(state());
        for (int i = 0; i < 60 * 120 && !(f.aiming() && f.gm().balls_in_scene.empty()) && !f.gm().game_play; ++i)
            frame();
        seen.push_back(state());
    }
    return seen;
}

class physics_sync : public ::testing::TestWithParam<sync_case> {};

TEST_P(physics_sync, waiting_moves_taken_before_every_frame_change_nothing) {
    const std::vector<std::string> plain = play(GetParam(), false);
    const std::vector<std::string> synced = play(GetParam(), true);
    ASSERT_GE(plain.size(), 4u);
    ASSERT_EQ(synced.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(synced[i], plain[i]) << "state " << i;
}

INSTANTIATE_TEST_SUITE_P(PlayScene, physics_sync,
                         ::testing::Values(sync_case{keys::mode_level.data(), 30, 3},
                                           sync_case{keys::mode_level.data(), 47, 11},
                                           sync_case{keys::mode_arcade.data(), 1, 5}));

}  // namespace
}  // namespace vb::testing
