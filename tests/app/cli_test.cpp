// The built game, run as a player's shell would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_game.h"

namespace fs = std::filesystem;

namespace {

using vb::testing::read_file;
using vb::testing::run_game;
using vb::testing::run_result;
using vb::testing::write_file;

// Runs the built game as a separate process and judges it from outside, by its exit code, its
// output and the JSON state it dumps. A test writes its scripts, settings and levels under root,
// passes their paths on the command line, then searches the output or the dump for expected text.
// Across the tables, 2 means the input was refused, 1 that a place for files could not be used,
// and 0 that the run finished. Rows of one test share the same folder, so a test whose runs leave
// something behind clears it between rows.
class cli_test : public vb::testing::scratch_folder_test {
protected:
    // The base fixture goes first because data_dir() is built on root. The folder has to exist
    // before a run: the game exits 1 when its data dir is missing.
    void SetUp() override {
        scratch_folder_fixture::SetUp();
        fs::create_directory(data_dir());
    }
    std::string data_dir() const { return root + "/data"; }
    std::string path(const std::string& name) const { return root + "/" + name; }
    // The stream is a temporary, so the file is flushed and closed before the path is returned and
    // the game can read it at once. Binary mode keeps the bytes exactly as given. The parent
    // folder must already exist, since a failed open goes unreported here.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    // The extra options follow the fixed ones: headless(2, {"--scene", "play"}) gives --headless
    // --frames 2 --data-dir <root>/data --scene play. The frame count is what ends the run.
    std::vector<std::string> headless(uint64_t frames, std::vector<std::string> more = {}) const {
        std::vector<std::string> a = {"--headless", "--frames", std::to_string(frames), "--data-dir", data_dir()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

// These rows call run_game directly, because several are about --headless or --frames itself
// standing alone or holding a bad value, which headless() would fill in.
TEST_F(cli_test, bad_options_exit_2_naming_the_option) {
    struct row {
        std::vector<std::string> args;
        // The quotes are part of the match, so the message must single out this option. With level
        // 0 in mode level, for instance, it has to blame '--level' and not '--mode'.
        const char* named;
    };
    // Where two options clash, the row fixes which one is blamed: --headless without --frames
    // names '--headless', and --mode without --scene play names '--mode'. The replay rows put the
    // extra option on either side of --replay, so the order must not matter.
    const row rows[] = {
        {{"--headless", "--frames", "1", "--fullscreen"}, "'--fullscreen'"},
        {{"--frames"}, "'--frames'"},
        {{"--headless", "--frames", "ten"}, "'--frames'"},
        {{"--headless", "--frames", "-1"}, "'--frames'"},
        {{"--headless"}, "'--headless'"},
        {{"--headless", "--frames", "1", "--scene", "shop"}, "'--scene'"},
        {{"--headless", "--frames", "1", "--scene", "play", "--mode", "endless"}, "'--mode'"},
        {{"--headless", "--frames", "1", "--scene", "play", "--mode", "level", "--level", "0"}, "'--level'"},
        {{"--headless", "--frames", "1", "--mode", "level"}, "'--mode'"},
        {{"--headless", "--frames", "1", "--seed", "x"}, "'--seed'"},
        {{"--replay"}, "'--replay'"},
        {{"--headless", "--frames", "1", "--record"}, "'--record'"},
        // A replay holds every option that shapes its run.
        {{"--replay", "run.replay", "--seed", "3"}, "'--seed'"},
        {{"--frames", "5", "--replay", "run.replay"}, "'--frames'"},
        {{"--replay", "run.replay", "--record", "again.replay"}, "'--record'"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.named);
        const run_result res = run_game(r.args);
        EXPECT_EQ(res.exit_code, 2) << res.output;
        EXPECT_NE(res.output.find(r.named), std::string::npos) << res.output;
    }
}

TEST_F(cli_test, a_malformed_script_exits_2_naming_the_line_before_anything_runs) {
    const std::string script = write("bad.script", "# tap\n1 down_px 10 10\n2 up_px 10\n");
    const std::string dump = path("dump.json");
    const run_result res = run_game(headless(5, {"--script", script, "--dump-state", dump}));
    EXPECT_EQ(res.exit_code, 2) << res.output;
    EXPECT_NE(res.output.find("line 3"), std::string::npos) << res.output;
    // A run that had got through its 5 frames would have left a dump, so its absence shows that
    // the script was checked first.
    EXPECT_FALSE(fs::exists(dump));
}

TEST_F(cli_test, start_input_that_names_nothing_playable_exits_2_with_one_line) {
    fs::create_directory(path("levels"));
    // A level is a pair of files, N and N-N. Copying level 7 under the number 77 gives valid
    // contents with a number outside the built-in 1 to 59.
    write("levels/77", read_file(std::string(VB_SOURCE_DIR) + "/data/levels/7"));
    write("levels/77-77", read_file(std::string(VB_SOURCE_DIR) + "/data/levels/7-7"));
    write("levels/8", read_file(std::string(VB_SOURCE_DIR) + "/data/levels/8"));  // no health file
    const std::vector<std::string> own_levels = {"--levels-dir", path("levels")};
    struct row {
        std::vector<std::string> args;
        int exit_code;
        const char* line;  // printed once when the exit code is 2
        bool own_levels = false;
    };
    // The first rows probe both sides of the border between the modes: 50 is accepted by level and
    // refused by 100, 51 the other way round. With a levels folder of its own, the game goes by
    // the files there, so 7 is refused although the built-in set has it.
    const row rows[] = {
        {{"--script", root}, 2, "a script must be a readable regular file"},
        {{"--scene", "play", "--mode", "level", "--level", "60"}, 2, "mode level plays levels 1 to 50, got 60"},
        {{"--scene", "play", "--mode", "level", "--level", "51"}, 2, "mode level plays levels 1 to 50, got 51"},
        {{"--scene", "play", "--mode", "100", "--level", "50"}, 2, "mode 100 plays levels 51 to 59, got 50"},
        {{"--scene", "play", "--level", "60"}, 2, "the game plays levels 1 to 59, got 60"},
        {{"--scene", "play", "--mode", "level", "--level", "50"}, 0, nullptr},
        {{"--scene", "play", "--mode", "100", "--level", "51"}, 0, nullptr},
        // Another levels folder: any number whose two files are there, in either mode.
        {{"--scene", "play", "--mode", "level", "--level", "77"}, 0, nullptr, true},
        {{"--scene", "play", "--mode", "100", "--level", "77"}, 0, nullptr, true},
        {{"--scene", "play", "--mode", "level", "--level", "7"}, 2, "no level 7 in", true},
        {{"--scene", "play", "--mode", "level", "--level", "8"}, 2, "no level 8 in", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.back());
        std::vector<std::string> args = r.args;
        if (r.own_levels) args.insert(args.end(), own_levels.begin(), own_levels.end());
        const run_result res = run_game(headless(2, args));
        EXPECT_EQ(res.exit_code, r.exit_code) << res.output;
        // Accepted rows have no message, and searching for a null pointer would be undefined
        // behaviour.
        if (!r.line) continue;
        EXPECT_NE(res.output.find(r.line), std::string::npos) << res.output;
        // A single newline in the whole output means the message is one line and nothing else was
        // printed with it.
        EXPECT_EQ(std::count(res.output.begin(), res.output.end(), '\n'), 1) << res.output;
    }
}

TEST_F(cli_test, a_settings_file_that_is_not_a_regular_file_is_said_once_and_skipped) {
    for (const char* name : {"ads.conf", "services.conf", "app.conf"}) {
        SCOPED_TRACE(name);
        const std::string conf = data_dir() + "/" + name;
        // A directory under the settings file's name is the simplest thing that exists without
        // being a regular file.
        fs::create_directory(conf);
        const run_result res = run_game(headless(2));
        // Removed before the checks, so the next name is tried without this one's message in the
        // output.
        fs::remove(conf);
        EXPECT_EQ(res.exit_code, 0) << res.output;
        const std::string line = "'" + conf + "' is not a regular file";
        const size_t at = res.output.find(line);
        EXPECT_NE(at, std::string::npos) << res.output;
        // The search resumes one character past the first hit, so it finds only a second copy. If
        // there was no first hit, at + 1 wraps to 0 and the check above is the one that fails.
        EXPECT_EQ(res.output.find(line, at + 1), std::string::npos) << res.output;
    }
}

// Both level files exist, so the command line is accepted and the run exits 0. The bad contents
// come to light only when the level is read, and the error ends up in the dump's log.
TEST_F(cli_test, a_binary_level_file_sends_the_game_home_with_a_valid_utf8_dump) {
    fs::create_directory(path("levels"));
    write("levels/3", "\xff\xfe\x01\x9b[2J\n");
    write("levels/3-3", "1\n");
    const std::string dump = path("dump.json");
    const run_result res = run_game(headless(120, {"--scene", "play", "--mode", "level", "--level", "3", "--levels-dir",
                                                   path("levels"), "--dump-state", dump}));
    ASSERT_EQ(res.exit_code, 0) << res.output;
    const std::string d = read_file(dump);
    EXPECT_NE(d.find("\"scene\":\"home_scene\""), std::string::npos) << d;
    // Each byte that is not valid UTF-8 becomes the replacement character, written here as ef bf
    // bd, while the control byte 01 is spelled out as \x01. JSON then doubles that backslash, and
    // the C++ literal doubles it once more, hence four.
    EXPECT_NE(d.find("level 3: Levels/3 line 1: '\xef\xbf\xbd\xef\xbf\xbd\\\\x01\xef\xbf\xbd[2J' is not an integer"),
              std::string::npos)
        << d;
    // The cast matters because char may be signed, and find compares char values. int(c) makes a
    // failure print a number instead of a raw byte.
    for (unsigned char c : {0xfeu, 0xffu, 0x9bu}) EXPECT_EQ(d.find(static_cast<char>(c)), std::string::npos) << int(c);
}

TEST_F(cli_test, an_unusable_place_to_keep_files_exits_1) {
    write("plain_file", "not a directory");
    struct row {
        const char* name;
        std::vector<std::string> args;
    };
    // The first two rows spell out their options because headless() would already pass the good
    // data dir.
    const row rows[] = {
        {"missing data dir", {"--headless", "--frames", "1", "--data-dir", path("nowhere")}},
        {"data dir is a file", {"--headless", "--frames", "1", "--data-dir", path("plain_file")}},
        {"dump in a missing dir", headless(1, {"--dump-state", path("nowhere/dump.json")})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const run_result res = run_game(r.args);
        EXPECT_EQ(res.exit_code, 1) << res.output;
    }
}

TEST_F(cli_test, the_state_dump_holds_the_run_and_repeats_byte_for_byte) {
    const std::string script = write("taps.script",
                                     "# two taps and a click on nothing\n"
                                     "3 down_px 100 200\n"
                                     "4 move 1 1\n"
                                     "5 up 1 1\n"
                                     "8 click no_such_button\n");
    const std::string dump = path("dump.json");
    // Seed, script and paths are fixed once for both runs, so any difference between the dumps
    // comes from the game itself.
    const auto args = headless(12, {"--seed", "7", "--script", script, "--dump-state", dump});

    std::vector<std::string> dumps;
    for (int run = 0; run < 2; ++run) {
        // Same arguments, same (fresh) data dir each time.
        fs::remove_all(data_dir());
        // The wiped folder has to be made again, or the run would exit 1 for a missing data dir.
        fs::create_directory(data_dir());
        const run_result res = run_game(args);
        ASSERT_EQ(res.exit_code, 0) << res.output;
        // Kept in memory because the second run writes to the same path.
        dumps.push_back(read_file(dump));
    }
    const std::string& d = dumps[0];
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front(), '{');
    // No --scene is given, so the run is still on the splash scene at frame 12. The click at frame
    // 8 finds no element, which is logged with its script line and does not stop the run.
    for (const char* part : {"\"scene\":\"splash_scene\"", "\"frame\":12", "\"time_scale\":1", "\"prefs\":{",
                             "\"log\":[", "script line 5: no active UI element 'no_such_button'"})
        EXPECT_NE(d.find(part), std::string::npos) << part << "\n" << d;
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST_F(cli_test, play_options_hand_the_mode_and_level_to_the_play_scene) {
    struct row {
        std::vector<std::string> mode;
        const char* level;
        const char* level_number;  // nullptr: not written
    };
    // The mode reaches the scene as the text stored under level: yes for level, no for arcade,
    // 100_level for 100. The expected text includes the kind, so a number stored as a string would
    // not match.
    const row rows[] = {
        {{"--mode", "level", "--level", "3"},
         "\"level\":{\"kind\":\"string\",\"value\":\"yes\"}",
         "\"level_number\":{\"kind\":\"int\",\"value\":3}"},
        {{"--mode", "arcade"}, "\"level\":{\"kind\":\"string\",\"value\":\"no\"}", nullptr},
        {{"--mode", "100", "--level", "55"},
         "\"level\":{\"kind\":\"string\",\"value\":\"100_level\"}",
         "\"level_number\":{\"kind\":\"int\",\"value\":55}"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.level);
        // A fresh folder keeps the mode and level of one row from reaching the next through stored
        // prefs.
        fs::remove_all(data_dir());
        fs::create_directory(data_dir());
        const std::string dump = path("play.json");
        std::vector<std::string> more = {"--scene", "play"};
        more.insert(more.end(), r.mode.begin(), r.mode.end());
        more.insert(more.end(), {"--dump-state", dump});
        const run_result res = run_game(headless(2, more));
        ASSERT_EQ(res.exit_code, 0) << res.output;
        const std::string d = read_file(dump);
        EXPECT_NE(d.find("\"scene\":\"main_scene\""), std::string::npos) << d;
        EXPECT_NE(d.find(r.level), std::string::npos) << d;
        if (r.level_number) {
            EXPECT_NE(d.find(r.level_number), std::string::npos) << d;
        }
    }
}

}  // namespace

TEST_F(cli_test, the_store_page_comes_from_the_package_identifier_setting) {
    struct row {
        const char* conf;
        int exit_code;
        const char* expected;  // in the output or the dump's log
    };
    // An empty file leaves the built-in identifier in use. The value x&y=1 is refused because,
    // placed after id=, it would add a second parameter to the address.
    const row rows[] = {
        {"", 0, "market://details?id=com.volleybricks.game"},
        {"# ours\npackage_identifier = org.example.bricks\n", 0, "market://details?id=org.example.bricks"},
        {"package_identifier = x&y=1\n", 2, "line 1: package_identifier must be a plain package name"},
        {"packageid = a.b\n", 2, "line 1: unknown setting 'packageid'"},
        // The error quotes the file: a terminal escape in it is spelled out, never printed.
        {"\x1b]0;owned\x07package_identifier = a.b\n", 2,
         "line 1: unknown setting '\\x1b]0;owned\\x07package_identifier'"},
    };
    // The click at frame 40 is what leads to the store address in the accepted rows, and 60 frames
    // leave time for it to be logged.
    const std::string script = write("rate.script", "30 back\n40 click emoji_4\n");
    for (const row& r : rows) {
        SCOPED_TRACE(r.conf);
        write("data/app.conf", r.conf);
        const std::string dump = path("dump.json");
        // A refused row writes no dump, so an earlier row's file must not be left to be read in
        // its place. Removing a file that is not there is no error, which covers the first row.
        fs::remove(dump);
        const run_result res = run_game(headless(60, {"--scene", "home", "--script", script, "--dump-state", dump}));
        EXPECT_EQ(res.exit_code, r.exit_code) << res.output;
        // Refusals are printed while the store address is logged in the dump, so both texts are
        // searched together.
        EXPECT_NE((res.output + read_file(dump)).find(r.expected), std::string::npos) << res.output;
        EXPECT_EQ(res.output.find('\x1b'), std::string::npos) << res.output;
    }
}
