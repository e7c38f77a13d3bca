#pragma once
// The command line and the two ways to run: a window, or headless for a fixed number of frames.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vb {

struct app_options {
    bool headless = false;
    std::optional<uint64_t> frames;
    std::string scene = "splash";  // splash | home | play
    std::string mode;              // arcade | level | 100 (with --scene play)
    std::optional<int> level;
    std::string data_dir;
    std::string levels_dir;
    std::optional<uint64_t> seed;
    std::string script;
    std::string dump_state;
    std::string screenshot;  // PNG of the last frame
    // --window WxH: the window's size in pixels (headless: the screenshot's); 0 x 0: the default.
    int window_w = 0, window_h = 0;
    // The --ad-* options as (ads.conf key, value), checked already; they win over ads.conf.
    std::vector<std::pair<std::string, std::string>> ad_settings;
    // --services-signin (ok, fail or signed-out), checked already; it wins over services.conf.
    std::string services_signin;
    // --record FILE: write a replay of the run (engine/replay.h). A window always records: to
    // FILE, or else to last.replay in the data dir.
    std::string record;
    // --replay FILE: play a replay headless to its end; every option that shapes a run comes
    // from the file and may not be given.
    std::string replay;
    // --render-icon SIZE FILE: the game's icon written as a PNG; nothing else runs.
    int render_icon_px = 0;
    std::string render_icon_file;
};

// Exit codes: 0 done, 1 an unusable environment (data dir, output file), 2 bad input.
constexpr int exit_ok = 0;
constexpr int exit_environment = 1;
constexpr int exit_usage = 2;

// Parses argv; on failure returns false with a message naming the option.
bool parse_options(const std::vector<std::string>& args, app_options& out, std::string& error);
int run_app(const app_options& opts);
std::string usage_text();
// "Volley Bricks" and the version the build was made as, one line.
std::string version_text();

}  // namespace vb
