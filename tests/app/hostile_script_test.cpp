// Scripts that try to break the game from outside: numbers no screen can hold, bytes that would
// drive the terminal. The built game, run as a player's shell would run it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_game.h"

namespace fs = std::filesystem;

namespace {

using vb::testing::run_game;
using vb::testing::run_result;

// Each play() gets a data dir of its own (data0, data1 and so on), so nothing a run stores reaches
// the next one in the same test.
class hostile_script_test : public vb::testing::scratch_folder_test {
protected:
    run_result play(const std::string& script_text, int frames = 120) {
        const std::string script = root + "/s";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the game starts. Binary mode and a std::string keep NUL bytes.
        std::ofstream(script, std::ios::binary) << script_text;
        const std::string data = root + "/data" + std::to_string(runs_++);
        fs::create_directory(data);
        return run_game({"--headless", "--frames", std::to_string(frames), "--scene", "play", "--mode", "arcade",
                         "--script", script, "--data-dir", data, "--connectivity-url", "http://127.0.0.1:9/"});
    }

private:
    int runs_ = 0;
};

TEST_F(hostile_script_test, coordinates_past_any_screen_exit_2_naming_the_line) {
    // 1e37 and -3e38 still fit in a float, while 1e39 does not, so both finite and overflowing
    // numbers are covered. In the second row the bad line stands between two good ones.
    const char* rows[] = {
        "60 down 0 1e37\n",  // once a Box2D assertion in the aim line's cast
        "30 down 0 0\n60 move 1e37 0\n90 up 0 0\n",
        "60 down_px -3e38 5\n",
        "60 up 0 1e39\n",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        const run_result r = play(text);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_NE(r.output.find("line "), std::string::npos) << r.output;
    }
}

TEST_F(hostile_script_test, the_largest_coordinates_taken_play_through) {
    // The limit is written both as 1000000 and as 1e6, with both signs. Letting go at frame 60 of
    // 400 leaves 340 frames for what follows.
    const run_result r = play("30 down 0 1000000\n40 move -1e6 -1e6\n50 move 1e6 0\n60 up 1e6 1e6\n", 400);
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST_F(hostile_script_test, an_error_line_shows_control_bytes_escaped_and_whole) {
    const run_result r = play(std::string("1 back\n2 \x1b[2J\x1b]0;owned\x07 0 0\n3 do\0wn 0 0\n", 39));
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("line 2: unknown command '\\x1b[2J\\x1b]0;owned\\x07'"), std::string::npos) << r.output;
    // The escaped text must replace the raw byte, not stand beside it.
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos);

    // 12 bytes: four up to "do", the NUL, then seven to the newline. The name must come out as
    // do\x00wn, not cut to "do".
    const run_result nul = play(std::string("3 do\0wn 0 0\n", 12));
    EXPECT_EQ(nul.exit_code, 2) << nul.output;
    EXPECT_NE(nul.output.find("line 1: unknown command 'do\\x00wn'\n"), std::string::npos) << nul.output;
}

}  // namespace
