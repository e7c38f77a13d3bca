// Touch input through the whole game: scripted fingers headless (straight into the engine) and in
// a real window (onto SDL's own event queue, then in as a touch screen's fingers would come).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_game.h"
#include "run_window.h"

namespace fs = std::filesystem;

namespace {

using vb::testing::run_result;

// Volleys fired by a release on the play field: the shot controller logs this line for each.
constexpr const char* volley_line = "\"2>>>>>>>...............\"";

int count_of(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

struct touch_case {
    const char* name;
    std::vector<std::string> start;
    const char* script;
    int frames;
    const char* dump_has;  // a part of the dump that must be there
    int volleys;
};

const touch_case touch_cases[] = {
    {"a_tap_on_the_field_fires_a_volley",
     {"--scene", "play", "--mode", "arcade"},
     "30 touch_down 0 0\n32 touch_up 0 0\n",
     60,
     "\"scene\":\"main_scene\"",
     1},
    {"a_second_finger_neither_aims_nor_fires_while_the_first_is_down",
     {"--scene", "play", "--mode", "arcade"},
     "30 touch_down 0 0\n"
     "31 touch_down 1.5 2 2\n33 touch_move 2 3 2\n35 touch_up 2 3 2\n"
     "37 touch_down_px 100 300 3\n39 touch_up_px 100 300 3\n",
     60,
     "\"current_ball_state\":\"aim\"",
     0},
    // LEVELS on the home screen, 270,450 in screen pixels, writes the level mode.
    {"a_tap_presses_a_button",
     {"--scene", "home"},
     "100 touch_down_px 270 450\n102 touch_up_px 270 450\n",
     150,
     "\"level\":{\"kind\":\"string\",\"value\":\"yes\"}",
     0},
    // The mouse takes the same way: a scripted click on 100 BALLS writes that mode.
    {"a_click_presses_a_button",
     {"--scene", "home"},
     "100 click hundred_mode_btn\n",
     150,
     "\"level\":{\"kind\":\"string\",\"value\":\"100_level\"}",
     0},
};

class touch_test : public vb::testing::scratch_folder_fixture<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
        if (GetParam() && !vb::testing::why_no_window_runs().empty()) GTEST_SKIP() << vb::testing::why_no_window_runs();
        scratch_folder_fixture::SetUp();
    }
};

TEST_P(touch_test, fingers_aim_fire_and_press_one_at_a_time) {
    const bool windowed = GetParam();
    int run = 0;
    for (const touch_case& c : touch_cases) {
        SCOPED_TRACE(c.name);
        const std::string data = root + "/data" + std::to_string(run), script = root + "/script",
                          dump = root + "/dump" + std::to_string(run) + ".json";
        ++run;
        fs::create_directory(data);
        std::ofstream(script, std::ios::binary) << c.script;
        std::vector<std::string> args = {
            "--frames", std::to_string(c.frames), "--script",           script, "--dump-state", dump, "--data-dir",
            data,       "--connectivity-url",     "http://127.0.0.1:9/"};
        args.insert(args.end(), c.start.begin(), c.start.end());
        if (!windowed) args.insert(args.begin(), "--headless");
        const run_result r = windowed ? vb::testing::run_game_in_window(args) : vb::testing::run_game(args);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        std::ifstream in(dump, std::ios::binary);
        const std::string d{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_NE(d.find(c.dump_has), std::string::npos) << d;
        EXPECT_EQ(count_of(d, volley_line), c.volleys) << d;
    }
}

INSTANTIATE_TEST_SUITE_P(app, touch_test, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "in_a_window" : "headless"; });

}  // namespace
