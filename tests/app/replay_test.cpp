// Record and replay with the built game: a run recorded (in a window or headless) and played
// back headless ends in the same dump, answers from other threads included; a replay that is of
// another version, malformed or cut short ends with exit 2 and one line naming file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/loopback_http.h"
#include "run_game.h"
#include "run_window.h"

namespace vb::testing {
namespace {

using replay_test = scratch_folder_test;

// Asks the built game itself, so the replays written below carry whatever version this binary has.
// The exit code is not checked here; the caller asserts that the text is not empty.
std::string version_of_the_game() {
    const run_result r = run_game({"--version"});
    // The version is what follows the last blank: "game 1.2\n" gives "1.2" once the line end is
    // stripped. Without a blank, rfind gives npos, npos + 1 wraps to 0, and the whole output is
    // taken.
    const size_t blank = r.output.rfind(' ');
    std::string v = r.output.substr(blank + 1);
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
}

// Counts line ends, not lines: "a\nb" gives 1, and a message without its final newline gives 0.
int count_lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// The replay of `replay_file` in a fresh data dir; its dump, "" when it failed.
std::string dump_of_replay(const std::string& root, const std::string& replay_file) {
    // Both paths hang on the caller's root. Nothing is emptied here, so the data folder is fresh
    // only while each call passes a root that has not been used for a replay before.
    const std::string data = root + "/replay_data", dump = root + "/replayed.json";
    std::filesystem::create_directories(data);
    // No scene, mode, seed or script is passed: all of that has to come from the recording.
    const run_result r = run_game({"--replay", replay_file, "--data-dir", data, "--dump-state", dump});
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return read_file(dump);
}

TEST_F(replay_test, a_windowed_run_driven_by_touch_and_mouse_replays_headless_to_the_same_dump) {
    if (const std::string why = why_no_window_runs(); !why.empty()) GTEST_SKIP() << why;
    const std::string data = root + "/data", dump = root + "/window.json", script = root + "/script.txt";
    std::filesystem::create_directories(data);
    // A touch aims and fires one volley, the mouse the next, and the back key opens the pause panel.
    write_file(script,
               "30 touch_down 0 2\n35 touch_move 1.5 3\n40 touch_up 1.5 3\n"
               "400 down -1 2\n405 move -2.25 3\n410 up -2.25 3\n700 back\n");
    const run_result w =
        run_game_in_window({"--frames", "760", "--scene", "play", "--mode", "arcade", "--data-dir", data, "--script",
                            script, "--connectivity-url", "http://127.0.0.1:9/", "--dump-state", dump});
    ASSERT_EQ(w.exit_code, 0) << w.output;
    // The run above was given no --record, so this is the recording the game leaves in its data
    // folder by itself.
    const std::string replay = read_file(data + "/last.replay");
    // The script gives touch_down and down, while the recording must hold the _px forms. The blank
    // after a name makes it match as a whole word, and "end 760" is the --frames count.
    for (const char* item : {"30 touch_down_px ", "400 down_px ", "700 back", "end 760"})
        EXPECT_NE(replay.find(item), std::string::npos) << item;
    const std::string recorded = read_file(dump);
    // Comparing dumps alone would also pass if neither run had received any input, so the pause
    // flag first proves that the script's last item took effect.
    ASSERT_NE(recorded.find("\"game_pause\":true"), std::string::npos) << "the back key never reached the game";
    EXPECT_EQ(dump_of_replay(root, data + "/last.replay"), recorded);
}

TEST_F(replay_test, answers_from_other_threads_are_replayed_at_their_frames_without_the_workers) {
    struct hand_off_case {
        const char* what;
        const char* ad_fill;
        std::vector<const char*> sources;  // hand-offs the recording must hold
        const char* logged;                // what shows the answers reached the game
    };
    const hand_off_case cases[] = {
        // A video loads: free coins play it, and the watched video pays the reward.
        {"video", "1", {"app_services#", "services#", "ads#"}, "get_reward_watch_video_coin_panel"},
        // No video: free coins ask the connectivity check, then wait for a video.
        {"no video", "0", {"app_services#", "services#", "ads#", "web#"}, "available net"},
    };
    for (const hand_off_case& c : cases) {
        SCOPED_TRACE(c.what);
        // ad_fill names the case's folder as well as being the flag's value, so two cases with the
        // same ad_fill would share data, recording and replay folder.
        const std::string dir = root + "/" + c.ad_fill, data = dir + "/data", script = dir + "/script.txt";
        std::filesystem::create_directories(data);
        write_file(script,
                   "250 click achievement_btn\n280 click services_close_btn\n300 click shop_btn\n"
                   "310 click free_coins_btn\n500 click ad_close_btn\n");
        std::string recorded;
        {
            // The server lives only in this inner block and is destroyed at its end, before the
            // replay starts. The dump is kept in a string declared outside so that it outlives the
            // block.
            auto server = std::make_unique<loopback_http_server>(200);
            ASSERT_TRUE(server->running());
            const run_result r = run_game({"--headless",
                                           "--frames",
                                           "600",
                                           "--seed",
                                           "3",
                                           "--ad-fill",
                                           c.ad_fill,
                                           "--ad-delay",
                                           "0.5",
                                           "--ad-video",
                                           "1",
                                           "--data-dir",
                                           data,
                                           "--script",
                                           script,
                                           "--connectivity-url",
                                           server->url(),
                                           "--record",
                                           dir + "/run.replay",
                                           "--dump-state",
                                           dir + "/run.json"});
            ASSERT_EQ(r.exit_code, 0) << r.output;
            recorded = read_file(dir + "/run.json");
        }
        // The server is gone: a replay that asked the network again would be told "offline".
        const std::string replay = read_file(dir + "/run.replay");
        // The leading " handoff " ties the source to the start of its field; a plain search for
        // "services#" would also be satisfied by "app_services#".
        for (const char* s : c.sources) EXPECT_NE(replay.find(std::string(" handoff ") + s), std::string::npos) << s;
        EXPECT_NE(recorded.find(c.logged), std::string::npos);
        EXPECT_EQ(dump_of_replay(dir, dir + "/run.replay"), recorded);
    }
}

TEST_F(replay_test, a_replay_of_another_version_or_with_a_bad_line_ends_with_exit_2_and_one_line) {
    const std::string version = version_of_the_game();
    ASSERT_FALSE(version.empty());
    const std::string start = std::string("volleybricks-replay 1\nversion ") + version +
                              "\nseed 4\nscreen 540 960\narg levels_dir " + VB_SOURCE_DIR + "/data/levels\n" +
                              "arg scene play\narg mode arcade\n";
    const std::string head = start + "frames\n";
    const std::string steps = "1 step 1.111112p-6\n2 step 1.111112p-6\n";
    struct bad_case {
        const char* what;
        std::string text;
        const char* said;  // in the one line
    };
    const bad_case cases[] = {
        {"another version", "volleybricks-replay 1\nversion 0.0.1\nseed 4\nframes\n1 step 1p-6\nend 1\n",
         "line 2: recorded by version 0.0.1"},
        {"not a replay", "1 down 0 0\n", "line 1: not a replay"},
        {"a step that is no number", head + "1 step fast\nend 1\n", "line 9: 'step'"},
        {"a frame out of order", head + "1 step 1p-6\n3 step 1p-6\nend 3\n", "line 10: frame 3 comes after frame 1"},
        {"an item before its frame", head + "1 down_px 10 10\n1 step 1p-6\nend 1\n", "line 9: an item of frame 1"},
        {"an unknown item", head + steps + "2 jump 1 2\nend 2\n", "line 11: unknown command 'jump'"},
        {"a finger out of range", head + steps + "2 touch_down_px 1 2 11\nend 2\n", "line 11:"},
        {"a bad escape in a hand-off", head + steps + "2 handoff web#1 0 0 \\q\nend 2\n", "line 11: 'handoff'"},
        {"an unknown start argument", start + "arg gravity 2\nframes\n" + steps + "end 2\n",
         "line 8: start argument 'gravity'"},
        {"a line after the end", head + steps + "end 2\n2 back\n", "line 12: nothing may follow"},
        {"a recording cut off", head + steps, "line 10: the file ends without an 'end' line"},
        {"a recording cut off mid-line", head + steps + "3 st", "line 10: the file ends without an 'end' line"},
        {"a recording stopped at its bound", head + steps + "stopped 1 size bound of the recording reached\n",
         "the recording stopped after frame 1"},
    };
    // The checks are EXPECTs, so one failing case does not hide the rest; the same file is
    // overwritten for each.
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = root + "/bad.replay";
        write_file(file, c.text);
        const run_result r = run_game({"--replay", file, "--dump-state", root + "/d.json"});
        EXPECT_EQ(r.exit_code, 2);
        // Exactly one line end in the whole output: the refusal must be a finished line with no
        // other line before or after it.
        EXPECT_EQ(count_lines(r.output), 1) << r.output;
        EXPECT_NE(r.output.find("replay '" + file + "'"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace vb::testing
