// Play repeats bit for bit: the built game, headless, fires real volleys from a script; the same
// seed and script give the same state dump, byte for byte, and another seed another arcade row.
// The level bot relies on this to replay volleys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "run_game.h"

namespace fs = std::filesystem;

namespace {

using vb::testing::run_game;
using vb::testing::run_result;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One headless run in a fresh data dir under `root`; returns the dump.
std::string play(const fs::path& root, const std::vector<std::string>& args, const std::string& script_text,
                 uint64_t seed, int frames) {
    std::error_code ec;
    fs::remove_all(root / "data", ec);
    fs::create_directories(root / "data");
    std::vector<std::string> a = {"--headless",
                                  "--frames",
                                  std::to_string(frames),
                                  "--seed",
                                  std::to_string(seed),
                                  "--data-dir",
                                  (root / "data").string(),
                                  "--connectivity-url",
                                  "http://127.0.0.1:9/",
                                  "--dump-state",
                                  (root / "dump.json").string(),
                                  "--scene",
                                  "play"};
    a.insert(a.end(), args.begin(), args.end());
    if (!script_text.empty()) {
        std::ofstream(root / "play.script") << script_text;
        a.insert(a.end(), {"--script", (root / "play.script").string()});
    }
    fs::remove(root / "dump.json", ec);
    const run_result r = run_game(a);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return read_file(root / "dump.json");
}

// The value of a top-level number field, e.g. "level": 5 (the store's "level" is an object).
int number_after(const std::string& dump, const std::string& key) {
    const std::string needle = "\"" + key + "\":";
    for (size_t at = dump.find(needle); at != std::string::npos; at = dump.find(needle, at + 1)) {
        const char c = dump[at + needle.size()];
        if (c >= '0' && c <= '9') return std::atoi(dump.c_str() + at + needle.size());
    }
    return -1;
}

std::string board_of(const std::string& dump) {
    const size_t from = dump.find("\"bricks_in_scene\":");
    const size_t to = dump.find(']', from);
    return from == std::string::npos ? std::string() : dump.substr(from, to - from);
}

// A shot: press, hold, let go at a world point of the play plane.
std::string shot(int frame, const char* x, const char* y) {
    std::string s;
    for (const char* verb : {"down", "move", "up"})
        s += std::to_string(frame++) + " " + verb + " " + x + " " + y + "\n";
    return s;
}

struct replay_case {
    const char* name;
    std::vector<std::string> mode;
    std::string script;
    int frames;
    int min_level;  // arcade: the rows survived show in `level`
};
void PrintTo(const replay_case& c, std::ostream* os) { *os << c.name; }

// Each test runs in a scratch folder of its own.
class replay : public vb::testing::scratch_folder_fixture<::testing::TestWithParam<replay_case>> {};
using arcade_seed = vb::testing::scratch_folder_test;

TEST_P(replay, the_same_seed_and_script_give_the_same_dump) {
    const replay_case& c = GetParam();
    const std::string first = play(root, c.mode, c.script, 5, c.frames);
    const std::string second = play(root, c.mode, c.script, 5, c.frames);
    ASSERT_FALSE(first.empty());
    // The volleys really flew and came home: bricks were hit and the shot is back to aim.
    EXPECT_NE(first.find("exit.....brick"), std::string::npos);
    EXPECT_NE(first.find("\"current_ball_state\":\"aim\""), std::string::npos);
    EXPECT_GE(number_after(first, "level"), c.min_level);
    EXPECT_GT(number_after(first, "level_score_counter"), 0);
    EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(
    determinism, replay,
    ::testing::Values(replay_case{"a_level_volley", {"--mode", "level", "--level", "3"}, shot(30, "0.7", "2"), 900, 3},
                      // Four turns: every arcade row carries a plus pick-up, and new rows come in.
                      replay_case{"arcade_turns_with_pick_ups",
                                  {"--mode", "arcade"},
                                  shot(30, "0.8", "2") + shot(330, "-1.2", "1.5") + shot(630, "2", "1") +
                                      shot(930, "-0.5", "3"),
                                  1200,
                                  5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(arcade_seed, another_seed_gives_another_arcade_row) {
    const std::string a = play(root, {"--mode", "arcade"}, "", 5, 30);
    const std::string b = play(root, {"--mode", "arcade"}, "", 6, 30);
    ASSERT_NE(board_of(a).find("\"tag\":\"brick\""), std::string::npos) << a;
    EXPECT_NE(board_of(a), board_of(b));
    EXPECT_EQ(board_of(a), board_of(play(root, {"--mode", "arcade"}, "", 5, 30)));
}

}  // namespace
