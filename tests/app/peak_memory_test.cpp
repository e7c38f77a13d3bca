// Peak memory of the built game: a headless screenshot (the software renderer draws every
// picture into memory) and a run in a window under Xvfb with sound (SDL's dummy device, so the
// mixer and its music are there), with SDL's software renderer named in the environment or with
// the driver the game chooses itself (on a machine without a GPU, GL would be Mesa's software
// rasteriser, over 100 MB of it). At 540x960 and at 1080x1920, on home, in a level's volley, in
// a hundred-ball volley that ends on the game-over panel, on the level grid and in the shop;
// each run's peak resident set is printed, and the runs marked bounded must stay within 64 MB.
// Under AddressSanitizer the shadow memory makes the figure meaningless, so only the report
// remains.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// No GPU render node: any GL here would draw on the CPU, and the game takes SDL's software
// renderer by itself.
bool gpu_render_node() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (std::strncmp(entry.path().filename().c_str(), "renderD", 7) == 0) return true;
    return false;
}

struct memory_case {
    const char* named;
    bool window;
    const char* size;     // --window WxH
    bool software_named;  // SDL_RENDER_DRIVER=software in the environment; else the game's choice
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
    const std::string shot = (dir / "shot.png").string();
    auto script_of = [&](const char* name, const char* lines) {
        const std::string path = (dir / name).string();
        if (FILE* f = std::fopen(path.c_str(), "w")) {
            std::fputs(lines, f);
            std::fclose(f);
        }
        return path;
    };
    const std::string script = script_of("volley.script", "20 slider 0.4\n");
    const std::vector<std::string> volley = {"--frames", "400",     "--scene", "play",     "--mode",
                                             "100",      "--level", "51",      "--script", script};
    // Level 1's first volley, straight up.
    const std::vector<std::string> level_volley = {
        "--frames", "300",
        "--scene",  "play",
        "--mode",   "level",
        "--level",  "1",
        "--script", script_of("level.script", "60 down 0 -6\n62 move 0 0\n64 up 0 0\n")};
    // The screens of many pictures: the level grid, and the shop on its ball tab.
    const std::vector<std::string> grid = {
        "--frames", "200", "--scene", "home", "--script", script_of("grid.script", "60 click level_mode_btn\n")};
    const std::vector<std::string> shop = {
        "--frames", "260",      "--scene",
        "home",     "--script", script_of("shop.script", "60 click shop_btn\n150 click ball_btn_disable\n")};
    auto shot_of = [&](std::vector<std::string> a) {
        a.insert(a.begin(), "--headless");
        a.insert(a.end(), {"--screenshot", shot});
        return a;
    };
    const std::vector<std::string> home = {"--frames", "30", "--scene", "home"};
    const std::vector<std::string> splash = {"--frames", "30", "--scene", "splash"};
    const std::vector<std::string> window_home = {"--frames", "120", "--scene", "home"};
    const bool no_gpu = !gpu_render_node();
    // At 1080x1920 every full-screen picture is 8 MB (the target, the window's own buffer, the
    // PNG's copy): the runs there are bounded too, since no picture is painted in a scratch of
    // the screen's size beside its texture, the background and the one-colour backdrops are
    // filled rather than kept as pictures, the cache and the glyph atlases keep to their bytes,
    // and the music is streamed rather than decoded.
    const std::vector<memory_case> cases = {
        {"headless screenshot of home", false, "540x960", true, shot_of(home), true},
        {"headless screenshot of the splash", false, "540x960", true, shot_of(splash), true},
        {"headless screenshot of a hundred-ball volley", false, "540x960", true, shot_of(volley), true},
        {"window on home", true, "540x960", true, window_home, true},
        {"window, hundred-ball volley", true, "540x960", true, volley, true},
        {"window, a level's volley", true, "540x960", true, level_volley, true},
        {"window on the level grid", true, "540x960", true, grid, true},
        {"window in the shop", true, "540x960", true, shop, true},
        {"window on home, the game's choice of renderer", true, "540x960", false, window_home, no_gpu},
        {"window, hundred-ball volley, the game's choice of renderer", true, "540x960", false, volley, no_gpu},
        {"headless screenshot of home", false, "1080x1920", true, shot_of(home), true},
        {"headless screenshot of the splash", false, "1080x1920", true, shot_of(splash), true},
        {"headless screenshot of a hundred-ball volley", false, "1080x1920", true, shot_of(volley), true},
        {"window on home", true, "1080x1920", true, window_home, true},
        {"window, hundred-ball volley", true, "1080x1920", true, volley, true},
        {"window, a level's volley", true, "1080x1920", true, level_volley, true},
        {"window on the level grid", true, "1080x1920", true, grid, true},
        {"window in the shop", true, "1080x1920", true, shop, true},
        {"window, hundred-ball volley, the game's choice of renderer", true, "1080x1920", false, volley, no_gpu},
        {"window on the level grid, the game's choice of renderer", true, "1080x1920", false, grid, no_gpu},
    };
    for (const memory_case& c : cases) {
        SCOPED_TRACE(std::string(c.named) + " at " + c.size);
        if (c.window && !why_no_window_runs().empty()) continue;
        const std::string data = (dir / "data").string();
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--window", c.size, "--data-dir", data, "--connectivity-url", "http://127.0.0.1:9/"});
        std::string cmd = c.software_named ? "SDL_RENDER_DRIVER=software " : "";
        cmd += "SDL_AUDIODRIVER=dummy ";
        if (c.window)
            cmd += "xvfb-run -a -n " + std::to_string(100 + (getpid() + 7) % 800) + " -s '-screen 0 1200x2000x24' ";
        cmd += "/usr/bin/time -f peak_rss_kb=%M " + command_line(VB_BINARY, args);
        const run_result r = run_command(cmd);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const long kb = peak_kb(r.output);
        ASSERT_GT(kb, 0) << r.output;
        std::printf("peak RSS, %s at %s: %.1f MB%s\n", c.named, c.size, static_cast<double>(kb) / 1024.0,
                    c.bounded ? "" : " (reported only)");
        if (rss_is_meaningful && c.bounded) {
            EXPECT_LE(kb, limit_kb);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vb::testing
