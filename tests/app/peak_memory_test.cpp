// Peak memory of the built game: a headless screenshot (the software renderer draws every
// picture into memory) and a run in a window under Xvfb with SDL's software renderer. Each run's
// peak resident set is printed; the drawn screens must stay within 64 MB. Under AddressSanitizer
// the shadow memory makes the figure meaningless, so only the report remains there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_game.h"
#include "run_window.h"

namespace vb::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool rss_is_meaningful = false;
#else
constexpr bool rss_is_meaningful = true;
#endif
constexpr long limit_kb = 64 * 1024;

bool gnu_time_available() { return std::system("test -x /usr/bin/time") == 0; }

// The peak resident set in kB that GNU time reports for the game, or -1.
long peak_kb(const std::string& output) {
    const std::string tag = "peak_rss_kb=";
    const size_t at = output.rfind(tag);
    return at == std::string::npos ? -1 : std::atol(output.c_str() + at + tag.size());
}

struct memory_case {
    const char* named;
    bool window;
    std::vector<std::string> args;
    bool bounded;
};

TEST(PeakMemory, DrawnRunsStayWithinTheirBound) {
    if (!gnu_time_available()) GTEST_SKIP() << "no /usr/bin/time";
    // Under the sanitizers or an emulator the resident set is theirs, not the game's.
    if (!rss_is_meaningful) GTEST_SKIP() << "peak memory means nothing in a sanitizer build";
#ifdef VB_EMULATOR
    GTEST_SKIP() << "peak memory means nothing under an emulator";
#endif
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vb_rss_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "shot.png").string(), script = (dir / "volley.script").string();
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs("20 slider 0.4\n", f);
        std::fclose(f);
    }
    const std::vector<memory_case> cases = {
        {"headless screenshot of home",
         false,
         {"--headless", "--frames", "30", "--scene", "home", "--screenshot", shot},
         true},
        {"headless screenshot of the splash",
         false,
         {"--headless", "--frames", "30", "--scene", "splash", "--screenshot", shot},
         true},
        {"window on home", true, {"--frames", "120", "--scene", "home"}, true},
        {"window, hundred-ball volley",
         true,
         {"--frames", "400", "--scene", "play", "--mode", "100", "--level", "51", "--script", script},
         false},
    };
    for (const memory_case& c : cases) {
        SCOPED_TRACE(c.named);
        if (c.window && !why_no_window_runs().empty()) continue;
        const std::string data = (dir / "data").string();
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data, "--connectivity-url", "http://127.0.0.1:9/"});
        std::string cmd = "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ";
        if (c.window) cmd += "xvfb-run -a -n " + std::to_string(100 + (getpid() + 7) % 800) + " ";
        cmd += "/usr/bin/time -f peak_rss_kb=%M " + command_line(VB_BINARY, args);
        const run_result r = run_command(cmd);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const long kb = peak_kb(r.output);
        ASSERT_GT(kb, 0) << r.output;
        std::printf("peak RSS, %s: %.1f MB\n", c.named, static_cast<double>(kb) / 1024.0);
        if (rss_is_meaningful && c.bounded) {
            EXPECT_LE(kb, limit_kb);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vb::testing
