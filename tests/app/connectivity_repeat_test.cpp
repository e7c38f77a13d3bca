// The shop's connectivity check in headless runs of the built game: its answer comes at a frame
// fixed by the run, so one seed and one script give one dump, online or offline.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/loopback_http.h"
#include "run_game.h"

namespace vb::testing {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One headless run from a fresh data dir: open the shop, ask for free coins, dump the state.
std::string dump_of_a_run(const std::string& url) {
    char pattern[] = "/tmp/vb_conn_XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    fs::create_directory(dir / "data");
    std::ofstream(dir / "script.txt") << "100 click shop_btn\n110 click free_coins_btn\n";
    const run_result r = run_game({"--headless", "--frames", "300", "--scene", "home", "--seed", "5", "--ad-fill", "0",
                                   "--data-dir", (dir / "data").string(), "--script", (dir / "script.txt").string(),
                                   "--connectivity-url", url, "--dump-state", (dir / "dump.json").string()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::string dump = read_all(dir / "dump.json");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return dump;
}

TEST(connectivity_check, headless_runs_answer_at_the_same_frame_every_time) {
    loopback_http_server server(200);
    closed_loopback_port closed;
    ASSERT_TRUE(server.running());
    struct check_case {
        const char* what;
        std::string url;
        const char* logged;
    };
    const check_case cases[] = {
        {"online", server.url(), "available net............flag_Rewarded_ads...else"},
        {"offline", closed.url(), "no net............"},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = dump_of_a_run(c.url);
        EXPECT_NE(first.find(c.logged), std::string::npos);
        for (int run = 0; run < 3; ++run) EXPECT_EQ(dump_of_a_run(c.url), first) << "run " << run + 2;
    }
}

}  // namespace
}  // namespace vb::testing
