// The level bot (tools/level_bot.cpp) plays real levels through the play scene: a quick check that
// its runs report every field, can clear a level, and do not depend on how they are run. The
// calibration itself (tools/calibrate.py) is far too long for the test suite.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_game.h"

namespace {

using vb::testing::command_line;
using vb::testing::run_command;

std::vector<std::map<std::string, std::string>> run_bot(const std::vector<std::string>& args, std::string* text) {
    std::vector<std::string> all = {"--levels", VB_SOURCE_DIR "/data/levels", "--quiet"};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = run_command(command_line(VB_LEVEL_BOT, all));
    EXPECT_EQ(r.exit_code, 0) << r.output;
    if (text) *text = r.output;
    std::vector<std::map<std::string, std::string>> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        std::map<std::string, std::string> kv;
        std::istringstream words(line);
        for (std::string w; words >> w;)
            if (auto eq = w.find('='); eq != std::string::npos) kv[w.substr(0, eq)] = w.substr(eq + 1);
        lines.push_back(kv);
    }
    return lines;
}

TEST(level_bot, runs_report_every_field_and_the_first_level_can_be_cleared) {
    struct row {
        std::vector<std::string> args;
        size_t runs;
        int turns_at_most;  // hundred balls has one volley
    };
    const row rows[] = {
        {{"--skill", "casual", "--runs", "2", "--seed", "3", "1"}, 2, 40},
        {{"--skill", "casual", "--runs", "1", "--seed", "3", "52"}, 1, 1},
    };
    for (const row& c : rows) {
        const auto lines = run_bot(c.args, nullptr);
        ASSERT_EQ(lines.size(), c.runs);
        for (const auto& kv : lines) {
            for (const char* key : {"level", "skill", "run", "seed", "result", "turns", "score", "stars", "rows_left",
                                    "bricks_left", "health_left", "bricks", "health", "star2", "star3", "volleys"})
                ASSERT_TRUE(kv.count(key)) << key;
            // One count per volley fired, and together they are the bricks the run broke.
            std::istringstream per_volley(kv.at("volleys"));
            int volleys = 0, broken = 0;
            for (std::string n; std::getline(per_volley, n, '/');) {
                ++volleys;
                broken += std::stoi(n);
            }
            EXPECT_EQ(volleys, std::stoi(kv.at("turns"))) << kv.at("volleys");
            EXPECT_EQ(broken, std::stoi(kv.at("bricks")) - std::stoi(kv.at("bricks_left"))) << kv.at("volleys");
            EXPECT_EQ(kv.at("result"), "clear");
            EXPECT_GE(std::stoi(kv.at("turns")), 1);
            EXPECT_LE(std::stoi(kv.at("turns")), c.turns_at_most);
            EXPECT_GT(std::stoi(kv.at("score")), 0);
            EXPECT_GT(std::stol(kv.at("health")), 0);
        }
    }
}

// The look-ahead plays each candidate in a forked snapshot of the running game; replaying the level
// from its start is the reference. Parallel workers must change nothing either.
TEST(level_bot, a_run_is_the_same_however_it_looks_ahead_or_is_shared_out) {
    std::string reference, text;
    run_bot({"--skill", "casual", "--runs", "2", "--seed", "5", "--lookahead", "replay", "2"}, &reference);
    ASSERT_FALSE(reference.empty());
    const std::vector<std::vector<std::string>> others = {
        {"--skill", "casual", "--runs", "2", "--seed", "5", "--lookahead", "fork", "2"},
        {"--skill", "casual", "--runs", "2", "--seed", "5", "--jobs", "2", "2"},
    };
    for (const auto& args : others) {
        run_bot(args, &text);
        EXPECT_EQ(text, reference) << args[args.size() - 2];
    }
}

}  // namespace
