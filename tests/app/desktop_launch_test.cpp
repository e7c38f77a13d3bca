// Starting the built game as a desktop user would: what it says about itself, and how it refuses
// to start where it could not be played (no display, no levels).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "run_game.h"

namespace fs = std::filesystem;

namespace {

using vb::testing::command_line;
using vb::testing::run_command;
using vb::testing::run_game;
using vb::testing::run_result;

size_t line_count(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

class desktop_launch_test : public vb::testing::scratch_folder_test {
protected:
    void SetUp() override {
        scratch_folder_fixture::SetUp();
        fs::create_directory(root + "/data");
    }
    std::vector<std::string> data_args() const {
        return {"--data-dir", root + "/data", "--connectivity-url", "http://127.0.0.1:9/"};
    }
};

TEST_F(desktop_launch_test, version_and_help_print_and_exit_0_wherever_they_stand) {
    struct row {
        std::vector<std::string> args;
        const char* starts;
    };
    const row rows[] = {
        {{"--version"}, "Volley Bricks "},
        {{"--headless", "--version"}, "Volley Bricks "},
        {{"--help"}, "usage: volleybricks "},
        {{"--frames", "x", "--help"}, "usage: volleybricks "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.front());
        const run_result res = run_game(r.args);
        EXPECT_EQ(res.exit_code, 0) << res.output;
        EXPECT_EQ(res.output.rfind(r.starts, 0), 0u) << res.output;
    }
    const run_result version = run_game({"--version"});
    EXPECT_EQ(line_count(version.output), 1u) << version.output;
    EXPECT_TRUE(std::regex_search(version.output, std::regex("^Volley Bricks [0-9]+\\.[0-9]+\\.[0-9]+\n$")))
        << version.output;
}

// Every option the game takes is in --help, and every option --help shows is one it takes.
TEST_F(desktop_launch_test, help_lists_exactly_the_options_the_game_takes) {
    const std::string help = vb::usage_text();
    std::set<std::string> shown;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        shown.insert(it->str());

    const char* taken[] = {"--headless",         "--frames",      "--scene",    "--mode",     "--level",
                           "--data-dir",         "--levels-dir",  "--seed",     "--script",   "--dump-state",
                           "--screenshot",       "--ad-fill",     "--ad-delay", "--ad-video", "--services-signin",
                           "--connectivity-url", "--render-icon", "--version",  "--help"};
    for (const char* o : taken) EXPECT_TRUE(shown.count(o)) << o << " is missing from --help:\n" << help;

    // main() answers these two itself; the rest go through the parser.
    for (const std::string& o : shown) {
        if (o == "--version" || o == "--help") continue;
        vb::app_options opts;
        std::string error;
        vb::parse_options({o}, opts, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << o << " is in --help but unknown: " << error;
    }
}

TEST_F(desktop_launch_test, a_bad_option_is_named_in_one_line_that_points_at_help) {
    const std::vector<std::string> rows[] = {
        {"--fullscreen"},
        {"--headless", "--frames", "1", "-x"},
        {"--render-icon", "8", "icon.png"},
    };
    for (const auto& args : rows) {
        SCOPED_TRACE(args.back());
        const run_result res = run_game(args);
        EXPECT_EQ(res.exit_code, 2) << res.output;
        EXPECT_EQ(line_count(res.output), 1u) << res.output;
        EXPECT_NE(res.output.find("--help"), std::string::npos) << res.output;
    }
    const run_result unknown = run_game({"--fullscreen"});
    EXPECT_NE(unknown.output.find("unknown option '--fullscreen'"), std::string::npos) << unknown.output;
}

// As over SSH: no DISPLAY, no WAYLAND_DISPLAY. SDL then falls back to a driver that shows
// nothing; the game must say so instead of playing unseen for ever. A driver asked for by name
// is the user's choice and runs.
TEST_F(desktop_launch_test, a_windowed_run_without_a_display_says_so_and_exits_1) {
    const char* no_display = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    struct row {
        const char* name;
        std::string env;
        int exit_code;
    };
    const row rows[] = {
        {"no display", no_display, 1},
        // The GL library the offscreen driver loads keeps allocations past exit, which the leak
        // checker of a sanitizer build would count as ours.
        {"offscreen asked for", std::string(no_display) + "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 ", 0},
        {"dummy asked for", std::string(no_display) + "SDL_VIDEODRIVER=dummy ", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> args = data_args();
        // A bound on the run, should the check not hold.
        args.insert(args.end(), {"--frames", "30"});
        const run_result res = run_command(r.env + command_line(VB_BINARY, args));
        EXPECT_EQ(res.exit_code, r.exit_code) << res.output;
        const bool said = res.output.find("no display: set DISPLAY, or run with --headless\n") != std::string::npos;
        EXPECT_EQ(said, r.exit_code == 1) << res.output;
    }
}

// The levels are looked for next to the binary only; a copy of it standing alone has none.
TEST_F(desktop_launch_test, a_binary_without_its_levels_says_so_in_one_line_and_exits_1) {
    const std::string alone = root + "/games/volleybricks";
    fs::create_directories(root + "/games");
    fs::copy_file(VB_BINARY, alone);
    std::vector<std::string> args = {"--headless", "--frames", "5",       "--scene", "play",
                                     "--mode",     "level",    "--level", "1"};
    const auto more = data_args();
    args.insert(args.end(), more.begin(), more.end());

    const run_result res = run_command(command_line(alone, args));
    EXPECT_EQ(res.exit_code, 1) << res.output;
    EXPECT_EQ(line_count(res.output), 1u) << res.output;
    EXPECT_NE(res.output.find("cannot find the levels"), std::string::npos) << res.output;

    // Given them, the same copy plays.
    args.insert(args.end(), {"--levels-dir", std::string(VB_SOURCE_DIR) + "/data/levels"});
    const run_result given = run_command(command_line(alone, args));
    EXPECT_EQ(given.exit_code, 0) << given.output;
}

}  // namespace
