#include "app/app.h"

#include <SDL.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>

#include "ads/Advertisment.h"
#include "app/app_icon.h"
#include "art/game_art.h"
#include "device/curl_web.h"
#include "device/game_window.h"
#include "device/mixer_audio.h"
#include "device/sqlite_pref_store.h"
#include "engine/engine.h"
#include "engine/input_script.h"
#include "engine/printable.h"
#include "engine/replay.h"
#include "engine/settings_file.h"
#include "engine/web_request.h"
#include "frontend/Home_manager.h"
#include "frontend/change_scene_aftersometime.h"
#include "gameplay/game_manager.h"
#include "gameplay/play_state_dump.h"
#include "render/renderer.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"
#include "services/PlayGameScript.h"
#include "sound/audio_manager.h"

namespace vb {

namespace {

constexpr float headless_frame_seconds = 1.f / 60.f;
constexpr int window_w = 540;
constexpr int window_h = 960;
// What --window takes: the window's own minimum size, and a bound on the pictures it makes.
constexpr int min_window_w = 180, min_window_h = 320, max_window_px = 8192;
constexpr int window_icon_px = 64;
// The window's title and the first word of --version.
constexpr const char* game_name = "Volley Bricks";
// The replay a windowed run keeps of itself in the data dir.
constexpr const char* last_replay_file = "last.replay";

template <class T>
bool parse_number(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Where the levels are looked for, next to the binary: a build folder (its link to the source's
// levels, or the source's own beside it), then an installed tree (bin/ or games/ beside share/).
constexpr const char* levels_near_binary[] = {"data/levels", "../data/levels", "../share/volleybricks/levels"};

// Empty when none of them is there: the game then refuses to start rather than show empty boards.
std::string default_levels_dir() {
    namespace fs = std::filesystem;
    if (char* base = SDL_GetBasePath()) {
        std::string b = base;
        SDL_free(base);
        for (const char* rel : levels_near_binary)
            if (fs::is_directory(b + rel)) return b + rel;
    }
    return {};
}

// A windowed run that SDL could only put on a driver with no screen (offscreen, dummy), when
// nobody asked for that driver: no one would ever see it.
bool video_driver_shows_nothing() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!driver || (asked && *asked)) return false;
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

std::string default_data_dir() {
    char* p = SDL_GetPrefPath("VolleyBricks", "volleybricks");
    if (!p) return {};
    std::string s = p;
    SDL_free(p);
    if (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

int scene_index_of(const std::string& name) {
    if (name == "home") return home_scene_index;
    if (name == "play") return play_scene_index;
    return splash_scene_index;
}

// Leaving the window during play opens the pause panel, unless a panel already holds the game.
void pause_for_background() {
    game_manager* gm = game_manager::instance;
    if (!gm || shown(gm->pause_panel) || gm->any_panel_open()) return;
    gm->pause_function();
}

// The app's package identifier: the store page is built from it. It is also the desktop's app id
// (the names of the menu entry, icons and metainfo), so it is set once, as VB_APP_ID in
// CMakeLists.txt.
constexpr const char* default_package_identifier = VB_APP_ID;

// app.conf: "package_identifier = NAME", a plain package name.
bool read_app_settings(std::string_view text, std::string& package_identifier, std::string& error) {
    return read_settings_lines(
        text,
        [&](std::string_view key, std::string_view value, std::string& why) {
            if (key != "package_identifier") {
                why = "unknown setting '" + std::string(key) + "'";
                return false;
            }
            if (Home_manager::store_page_address(std::string(value)).empty()) {
                why = "package_identifier must be a plain package name";
                return false;
            }
            package_identifier = value;
            return true;
        },
        error);
}

class desktop_platform final : public app_platform {
public:
    desktop_platform(engine& e, std::string package_identifier)
        : eng_(e), package_identifier_(std::move(package_identifier)) {}
    void quit() override { eng_.request_quit(); }
    bool open_url(const std::string& url) override {
        // A headless run never starts a browser; the request is logged instead. Nor does the
        // replay of a windowed run, which logs what that run logged: nothing.
        if (eng_.acts_headless()) {
            log_line("open address " + url);
            return true;
        }
        if (eng_.replaying()) return true;
        return SDL_OpenURL(url.c_str()) == 0;
    }
    std::string package_identifier() const override { return package_identifier_; }
    // The window hands the engine every finger; the engine keeps to the first one.
    void single_touch_only() override { eng_.set_single_touch(true); }
    void keep_screen_on() override { SDL_DisableScreenSaver(); }  // SDL ignores it without a window

private:
    engine& eng_;
    std::string package_identifier_;
};

}  // namespace

std::string usage_text() {
    return "usage: volleybricks [--headless --frames N] [--scene splash|home|play]\n"
           "                    [--mode arcade|level|100 [--level N]] [--data-dir DIR] [--levels-dir DIR]\n"
           "                    [--seed N] [--script FILE] [--dump-state FILE] [--screenshot FILE]\n"
           "                    [--window WxH]   (the window's size in pixels, 180x320 to 8192x8192;\n"
           "                                      headless: the screenshot's; default 540x960)\n"
           "                    [--ad-fill P] [--ad-delay S] [--ad-video S]\n"
           "                    [--services-signin ok|fail|signed-out]\n"
           "                    [--connectivity-url URL] [--record FILE]\n"
           "       volleybricks --replay FILE [--dump-state FILE] [--data-dir DIR]\n"
           "       volleybricks --render-icon SIZE FILE   (the game's icon as a PNG, SIZE pixels a side)\n"
           "       volleybricks --version | --help\n";
}

std::string version_text() { return std::string(game_name) + " " + VB_VERSION + "\n"; }

bool parse_options(const std::vector<std::string>& args, app_options& o, std::string& error) {
    // The shop's connectivity check address; taken only when the whole command line is good.
    std::string connectivity_url;
    // Options that shape a run: a replay takes them from its file.
    std::string shaping;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto need = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option '" + a + "' needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        static const char* const shaping_options[] = {
            "--headless",   "--frames",           "--scene",   "--mode",      "--level",    "--seed",
            "--levels-dir", "--script",           "--ad-fill", "--ad-delay",  "--ad-video", "--services-signin",
            "--window",     "--connectivity-url", "--record",  "--screenshot"};
        for (const char* so : shaping_options)
            if (a == so && shaping.empty()) shaping = a;
        if (a == "--record") {
            if (!need(o.record)) return false;
        } else if (a == "--replay") {
            if (!need(o.replay)) return false;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            uint64_t n = 0;
            if (!need(v)) return false;
            if (!parse_number(v, n)) return error = "option '--frames' takes a whole number, got '" + v + "'", false;
            o.frames = n;
        } else if (a == "--scene") {
            if (!need(v)) return false;
            if (v != "splash" && v != "home" && v != "play")
                return error = "option '--scene' takes splash, home or play, got '" + v + "'", false;
            o.scene = v;
        } else if (a == "--mode") {
            if (!need(v)) return false;
            if (v != "arcade" && v != "level" && v != "100")
                return error = "option '--mode' takes arcade, level or 100, got '" + v + "'", false;
            o.mode = v;
        } else if (a == "--level") {
            int n = 0;
            if (!need(v)) return false;
            if (!parse_number(v, n) || n < 1)
                return error = "option '--level' takes a level number, got '" + v + "'", false;
            o.level = n;
        } else if (a == "--seed") {
            uint64_t n = 0;
            if (!need(v)) return false;
            if (!parse_number(v, n)) return error = "option '--seed' takes a whole number, got '" + v + "'", false;
            o.seed = n;
        } else if (a == "--data-dir") {
            if (!need(o.data_dir)) return false;
        } else if (a == "--levels-dir") {
            if (!need(o.levels_dir)) return false;
        } else if (a == "--script") {
            if (!need(o.script)) return false;
        } else if (a == "--ad-fill" || a == "--ad-delay" || a == "--ad-video") {
            // Checked here against the setting it overrides, so a bad value is a usage error.
            const char* key = a == "--ad-fill"    ? "fill_probability"
                              : a == "--ad-delay" ? "load_delay_seconds"
                                                  : "video_seconds";
            ad_settings scratch;
            std::string why;
            if (!need(v)) return false;
            if (!set_ad_setting(scratch, key, v, why)) return error = "option '" + a + "': " + why, false;
            o.ad_settings.emplace_back(key, v);
        } else if (a == "--services-signin") {
            game_services_settings scratch;
            std::string why;
            if (!need(v)) return false;
            if (!set_services_setting(scratch, "signin", v, why)) return error = "option '" + a + "': " + why, false;
            o.services_signin = v;
        } else if (a == "--dump-state") {
            if (!need(o.dump_state)) return false;
        } else if (a == "--screenshot") {
            if (!need(o.screenshot)) return false;
        } else if (a == "--window") {
            if (!need(v)) return false;
            const size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parse_number(v.substr(0, x), w) || !parse_number(v.substr(x + 1), h) ||
                w < min_window_w || h < min_window_h || w > max_window_px || h > max_window_px)
                return error = "option '--window' takes WxH, from " + std::to_string(min_window_w) + "x" +
                               std::to_string(min_window_h) + " to " + std::to_string(max_window_px) + "x" +
                               std::to_string(max_window_px) + " pixels, got '" + v + "'",
                       false;
            o.window_w = w, o.window_h = h;
        } else if (a == "--render-icon") {
            if (!need(v)) return false;
            if (!parse_number(v, o.render_icon_px) || o.render_icon_px < min_icon_px || o.render_icon_px > max_icon_px)
                return error = "option '--render-icon' takes a size from " + std::to_string(min_icon_px) + " to " +
                               std::to_string(max_icon_px) + " pixels, got '" + v + "'",
                       false;
            if (!need(o.render_icon_file)) return false;
        } else if (a == "--connectivity-url") {
            if (!need(connectivity_url)) return false;
            if (connectivity_url.empty()) return error = "option '--connectivity-url' takes an address", false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (!o.replay.empty()) {
        if (!shaping.empty())
            return error = "option '" + shaping + "' does not go with '--replay' (the replay holds the run's options)",
                   false;
        o.headless = true;
    }
    if (o.headless && !o.frames && o.replay.empty()) return error = "option '--headless' needs '--frames N'", false;
    if ((!o.mode.empty() || o.level) && o.scene != "play")
        return error = "options '--mode' and '--level' go with '--scene play'", false;
    if (!connectivity_url.empty()) connectivity() = {connectivity_url, true};
    return true;
}

namespace {

// Scripted input: a malformed script is bad input, found before anything runs.
int read_script(const app_options& opts, std::vector<script_command>& commands) {
    if (opts.script.empty()) return exit_ok;
    // A folder opens as a stream that reads nothing, which would pass for an empty script.
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(opts.script, ec)) in.open(opts.script, std::ios::binary);
    if (!in.is_open()) {
        std::fprintf(stderr, "volleybricks: cannot read script '%s': a script must be a readable regular file\n",
                     opts.script.c_str());
        return exit_usage;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    auto parsed = parse_input_script(ss.str());
    if (!parsed.ok()) {
        std::fprintf(stderr, "volleybricks: script '%s' %s\n", opts.script.c_str(), parsed.error.c_str());
        return exit_usage;
    }
    commands = std::move(parsed.commands);
    return exit_ok;
}

// --level names a board the start mode plays: with the shipped levels, 1 to 50 in level mode and
// 51 to 59 in hundred-balls mode; with --levels-dir, any number whose two files are there. A
// level that is not there would only open the play scene and go home again.
int check_start_level(const app_options& opts, const std::string& levels_dir) {
    if (!opts.level || opts.mode == "arcade") return exit_ok;
    const int n = *opts.level;
    if (opts.levels_dir.empty()) {
        const bool hundred = opts.mode == "100";
        const int first = opts.mode.empty() || !hundred ? 1 : first_hundred_level;
        const int last = opts.mode.empty() || hundred ? last_hundred_level : first_hundred_level - 1;
        if (n < first || n > last) {
            std::fprintf(stderr, "volleybricks: option '--level': %s plays levels %d to %d, got %d\n",
                         opts.mode.empty() ? "the game"
                         : hundred         ? "mode 100"
                                           : "mode level",
                         first, last, n);
            return exit_usage;
        }
    }
    namespace fs = std::filesystem;
    const std::string map = std::to_string(n), health = map + "-" + map;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(levels_dir) / map, ec) ||
        !fs::is_regular_file(fs::path(levels_dir) / health, ec)) {
        std::fprintf(stderr, "volleybricks: option '--level': no level %d in '%s' (files '%s' and '%s')\n", n,
                     levels_dir.c_str(), map.c_str(), health.c_str());
        return exit_usage;
    }
    return exit_ok;
}

// Settings files in the data dir, each "key = value" lines, read when present: ads.conf,
// services.conf and app.conf, each under its command-line options. A malformed one stops the
// start with its line named.
int read_settings(const app_options& opts, const std::string& data_dir, std::string& package_identifier) {
    std::string why;
    auto read_settings_file = [&](const char* name, const std::function<bool(std::string_view, std::string&)>& read) {
        const std::string path = data_dir + "/" + name;
        std::error_code ec;
        const auto kind = std::filesystem::status(path, ec).type();
        if (kind == std::filesystem::file_type::not_found) return true;
        // A folder, a FIFO or a device in a settings file's place holds no settings: said once,
        // and the start goes on with the defaults.
        if (kind != std::filesystem::file_type::regular) {
            std::fprintf(stderr, "volleybricks: '%s' is not a regular file; its settings are not read\n", path.c_str());
            return true;
        }
        std::ifstream conf(path, std::ios::binary);
        if (!conf) return true;
        std::ostringstream text;
        text << conf.rdbuf();
        if (read(text.str(), why)) return true;
        std::fprintf(stderr, "volleybricks: '%s/%s' %s\n", data_dir.c_str(), name, why.c_str());
        return false;
    };

    // Advert settings: the defaults, then ads.conf, then the command line.
    ad_settings ads;
    if (!read_settings_file("ads.conf",
                            [&](std::string_view t, std::string& err) { return read_ad_settings(t, ads, err); }))
        return exit_usage;
    for (const auto& [key, value] : opts.ad_settings) set_ad_setting(ads, key, value, why);
    Advertisment::settings = ads;

    // Game-service settings the same way, from services.conf; the stand-in keeps its records in
    // the data dir too.
    game_services_settings services;
    if (!read_settings_file("services.conf", [&](std::string_view t, std::string& err) {
            return read_services_settings(t, services, err);
        }))
        return exit_usage;
    if (!opts.services_signin.empty()) set_services_setting(services, "signin", opts.services_signin, why);
    services.database_dir = data_dir;
    PlayGameScript::settings = services;

    // The app's own settings from app.conf: the package identifier the store page is built from.
    package_identifier = default_package_identifier;
    if (!read_settings_file("app.conf", [&](std::string_view t, std::string& err) {
            return read_app_settings(t, package_identifier, err);
        }))
        return exit_usage;
    return exit_ok;
}

// The start arguments that shape the game: the mode and level written as the home screen would.
void apply_start_mode(engine& e, const app_options& opts) {
    if (!opts.mode.empty()) {
        e.prefs().set_string(keys::level, opts.mode == "arcade" ? "no" : opts.mode == "level" ? "yes" : "100_level");
    }
    if (opts.level) {
        e.prefs().set_int(keys::level_number, *opts.level);
    } else if (opts.mode == "100") {
        // As the home screen's button does: one of the hundred-balls boards at random.
        e.prefs().set_int(keys::level_number, e.random().range(first_hundred_level, last_hundred_level + 1));
    }
}

int write_screenshot(SDL_Renderer* sdl, const std::string& file) {
    std::string why_png;
    if (save_png(sdl, file, &why_png)) return exit_ok;
    std::fprintf(stderr, "volleybricks: cannot write the screenshot '%s': %s\n", file.c_str(), why_png.c_str());
    return exit_environment;
}

// A fixed number of frames at the fixed frame time. A screenshot is drawn once, at the end, by
// a software renderer in memory; the tweens watch every frame so that the picture shows them
// where they are.
int run_headless(engine& e, const app_options& opts, script_player& player) {
    std::unique_ptr<software_target> target;
    std::unique_ptr<renderer> view;
    if (!opts.screenshot.empty()) {
        target = std::make_unique<software_target>(opts.window_w ? opts.window_w : e.screen_w(),
                                                   opts.window_h ? opts.window_h : e.screen_h());
        if (!target->ok()) {
            std::fprintf(stderr, "volleybricks: cannot make a picture in memory: %s\n", SDL_GetError());
            return exit_environment;
        }
        view = std::make_unique<renderer>(target->sdl());
        register_game_art(view->painters());
    }
    for (uint64_t f = 1; f <= *opts.frames && !e.quit_requested(); ++f) {
        player.feed(e, f);
        e.frame(headless_frame_seconds);
        if (view) view->observe(e);
    }
    if (!view) return exit_ok;
    view->draw(e);
    // The picture is in the target now; the renderer's cached pictures go before the PNG's copy
    // of it is made.
    view.reset();
    return write_screenshot(target->sdl(), opts.screenshot);
}

// The window, its sound and its renderer, frames on the wall clock until the window closes,
// the game quits or --frames is reached.
int run_windowed(engine& e, const app_options& opts, script_player& player, replay_recorder* recorder) {
    if (game_window::init_video() != 0) {
        std::fprintf(stderr, "volleybricks: cannot open a window: %s\n", SDL_GetError());
        return exit_environment;
    }
    if (video_driver_shows_nothing()) {
        std::fputs("no display: set DISPLAY, or run with --headless\n", stderr);
        SDL_Quit();
        return exit_environment;
    }
    // The device opens on a worker while the window opens and shows its first frames: finding
    // that there is none can cost SDL 100 ms. The sounds made before it arrives are silent anyway (their
    // samples are synthesised once a device is open), and the music starts when they come.
    // Without a device the game stays on the silent backend after mixer_audio's one log line.
    auto opening = mixer_audio::open_in_background();
    auto take_mixer = [&] {
        std::unique_ptr<mixer_audio> mixer;
        if (!opening || !opening->take(mixer)) return;
        opening.reset();
        if (!mixer) return;
        set_mix_rules(*mixer);
        e.set_audio(std::move(mixer));
    };
    std::string why_window;
    auto window = game_window::open(game_name, &why_window, opts.window_w, opts.window_h);
    if (!window) {
        std::fprintf(stderr, "volleybricks: cannot open a window: %s\n", why_window.c_str());
        opening.reset();
        SDL_Quit();
        return exit_environment;
    }
    if (auto icon = draw_app_icon(window_icon_px, nullptr)) window->set_icon(icon->surface());
    SDL_Renderer* sdl_renderer = window->sdl_renderer();
    auto view = std::make_unique<renderer>(sdl_renderer);
    register_game_art(view->painters());
    e.render_hook = [&] {
        view->observe(e);
        if (window->hidden()) return;
        view->draw(e);
        SDL_RenderPresent(sdl_renderer);
    };
    // Scripted input takes the way real input takes: onto SDL's queue, then through pump().
    player.deliver = [&](const input_event& ev) { window->push_scripted(ev); };
    // Going to the background pauses the game outside the engine's input: the replay keeps it.
    auto suspend = [rec = recorder] {
        if (rec) rec->suspended();
        pause_for_background();
    };
    uint64_t f = 0;
    auto last = std::chrono::steady_clock::now();
    while (!window->quit_asked() && !e.quit_requested()) {
        ++f;
        player.feed(e, f);
        window->pump(e, suspend);
        take_mixer();
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        e.frame(dt);
        if (opts.frames && f >= *opts.frames) break;
        window->pace();
    }
    int shot_status = exit_ok;
    if (!opts.screenshot.empty()) {
        // The back buffer is undefined after a present: draw the last frame again, read it.
        view->draw(e);
        shot_status = write_screenshot(sdl_renderer, opts.screenshot);
    }
    e.render_hook = nullptr;
    player.deliver = nullptr;
    view.reset();
    opening.reset();                                // a mixer still opening closes with it
    e.set_audio(std::make_unique<silent_audio>());  // SDL_mixer must close before SDL does
    window.reset();
    SDL_Quit();
    return shot_status;
}

int write_dump(const engine& e, const app_options& opts) {
    if (opts.dump_state.empty()) return exit_ok;
    std::ofstream out(opts.dump_state, std::ios::binary | std::ios::trunc);
    out << e.dump_state() << '\n';
    if (out) return exit_ok;
    std::fprintf(stderr, "volleybricks: cannot write the state dump '%s'\n", opts.dump_state.c_str());
    return exit_environment;
}

// --- replays ---------------------------------------------------------------------------------

std::string float_text(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}

const char* sign_in_text(sign_in_outcome s) {
    switch (s) {
        case sign_in_outcome::ok: return "ok";
        case sign_in_outcome::fail: return "fail";
        case sign_in_outcome::signed_out: return "signed-out";
    }
    return "ok";
}

// The start arguments that shape a run, as a replay's header keeps them: the effective values,
// after the settings files and the command line, so a replay needs neither.
std::vector<replay_data::arg> shaping_args(const app_options& opts, const std::string& levels_dir,
                                           const std::string& package_identifier) {
    std::vector<replay_data::arg> a;
    auto add = [&a](std::string k, std::string v) { a.push_back({std::move(k), std::move(v), 0}); };
    add("headless", opts.headless ? "1" : "0");
    add("scene", opts.scene);
    if (!opts.mode.empty()) add("mode", opts.mode);
    if (opts.level) add("level", std::to_string(*opts.level));
    add("levels_dir", levels_dir);
    const ad_settings& ads = Advertisment::settings;
    add("ad.isTesting", ads.isTesting ? "true" : "false");
    add("ad.test_device_id", ads.test_device_id);
    add("ad.interstitial_test_id", ads.interstitial_test_id);
    add("ad.interstitial_unit_id", ads.interstitial_unit_id);
    add("ad.rewarded_test_id", ads.rewarded_test_id);
    add("ad.rewarded_unit_id", ads.rewarded_unit_id);
    add("ad.fill_probability", float_text(ads.network.fill_probability));
    add("ad.load_delay_seconds", float_text(ads.network.load_delay_seconds));
    add("ad.video_seconds", float_text(ads.network.video_seconds));
    const game_services_settings& sv = PlayGameScript::settings;
    add("services.signin", sign_in_text(sv.signin));
    add("services.achievement_10_stars", sv.achievement_10_stars);
    add("services.achievement_50_stars", sv.achievement_50_stars);
    add("services.achievement_75_stars", sv.achievement_75_stars);
    add("services.achievement_100_stars", sv.achievement_100_stars);
    add("services.achievement_150_stars", sv.achievement_150_stars);
    add("services.leaderboard_arcade_ranking", sv.leaderboard_arcade_ranking);
    add("services.leaderboard_stars_ranking", sv.leaderboard_stars_ranking);
    add("package_identifier", package_identifier);
    add("connectivity_url", connectivity().url);
    add("connectivity_given", connectivity().given_on_command_line ? "1" : "0");
    // What the log held before the first scene (the store's notes): a replay starts from it.
    for (std::string_view line : log().lines()) add("log", std::string(line));
    return a;
}

struct replayed_start {
    app_options opts;
    std::string levels_dir, package_identifier;
    bool headless = true;
    std::vector<std::string> log_lines;
};

// The header's start arguments back into a start; false with "line N: ..." on a bad one.
bool read_shaping_args(const replay_data& d, replayed_start& st, std::string& error) {
    ad_settings ads;
    game_services_settings services;
    for (const replay_data::arg& a : d.args) {
        auto bad = [&](const std::string& why) {
            error = printable("line " + std::to_string(a.line) + ": start argument '" + a.key + "' " + why);
            return false;
        };
        std::string why;
        const std::string& v = a.value;
        if (a.key == "headless") {
            if (v != "0" && v != "1") return bad("takes 0 or 1");
            st.headless = v == "1";
        } else if (a.key == "scene") {
            if (v != "splash" && v != "home" && v != "play") return bad("takes splash, home or play");
            st.opts.scene = v;
        } else if (a.key == "mode") {
            if (v != "arcade" && v != "level" && v != "100") return bad("takes arcade, level or 100");
            st.opts.mode = v;
        } else if (a.key == "level") {
            int n = 0;
            if (!parse_number(v, n) || n < 1) return bad("takes a level number");
            st.opts.level = n;
        } else if (a.key == "levels_dir") {
            st.levels_dir = v;
        } else if (a.key.rfind("ad.", 0) == 0) {
            if (!set_ad_setting(ads, std::string_view(a.key).substr(3), v, why)) return bad(why);
        } else if (a.key.rfind("services.", 0) == 0) {
            if (!set_services_setting(services, std::string_view(a.key).substr(9), v, why)) return bad(why);
        } else if (a.key == "package_identifier") {
            if (Home_manager::store_page_address(v).empty()) return bad("takes a plain package name");
            st.package_identifier = v;
        } else if (a.key == "connectivity_url") {
            connectivity().url = v;
        } else if (a.key == "connectivity_given") {
            if (v != "0" && v != "1") return bad("takes 0 or 1");
            connectivity().given_on_command_line = v == "1";
        } else if (a.key == "log") {
            st.log_lines.push_back(v);
        } else {
            return bad("is not one this version knows");
        }
    }
    if (st.levels_dir.empty()) {
        error = "line " + std::to_string(d.last_line) + ": the header names no levels_dir";
        return false;
    }
    if ((!st.opts.mode.empty() || st.opts.level) && st.opts.scene != "play") {
        error = "line " + std::to_string(d.last_line) + ": mode and level go with scene play";
        return false;
    }
    Advertisment::settings = ads;
    PlayGameScript::settings = services;
    return true;
}

int write_dump(const engine& e, const app_options& opts);

// Plays a replay headless with its own time steps, hand-offs and input, then writes the dump.
int run_replay(const app_options& opts) {
    std::error_code ec;
    const std::string& file = opts.replay;
    std::ifstream in;
    if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        std::fprintf(stderr, "volleybricks: cannot read replay '%s': a replay must be a readable regular file\n",
                     file.c_str());
        return exit_usage;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > max_replay_bytes) {
        std::fprintf(stderr, "volleybricks: replay '%s' is larger than a recording can be (%zu bytes)\n", file.c_str(),
                     max_replay_bytes);
        return exit_usage;
    }
    std::ostringstream text;
    text << in.rdbuf();
    replay_parse_result parsed = parse_replay(text.str(), VB_VERSION);
    replayed_start st;
    std::string why = parsed.error;
    if (parsed.ok()) read_shaping_args(parsed.data, st, why);
    if (!why.empty()) {
        std::fprintf(stderr, "volleybricks: replay '%s' %s\n", file.c_str(), why.c_str());
        return exit_usage;
    }
    const replay_data& d = parsed.data;

    log().clear();
    log().set_echo(false);
    for (const std::string& line : st.log_lines) log_line(line);
    auto store = pref_store::in_memory();
    for (const auto& [k, v] : d.prefs) {
        switch (v.kind) {
            case pref_kind::int_kind: store->set_int(k, std::get<int32_t>(v.value)); break;
            case pref_kind::float_kind: store->set_float(k, std::get<float>(v.value)); break;
            case pref_kind::string_kind: store->set_string(k, std::get<std::string>(v.value)); break;
        }
    }
    engine::config cfg;
    cfg.headless = true;
    cfg.replay_of_window = !st.headless;
    cfg.seed = d.seed;
    cfg.screen_w = d.screen_w;
    cfg.screen_h = d.screen_h;
    engine e(cfg);
    // Before anything can start a worker: every answer comes from the file.
    e.hand_offs().set_replaying(true);
    e.set_prefs(std::move(store));
    e.set_platform(std::make_unique<desktop_platform>(e, st.package_identifier));
    e.set_web(curl_web_transport());
    e.res().levels_dir = st.levels_dir;
    change_scene_aftersometime::data_dir = "";
    register_scenes(e);
    e.add_dump_section("", write_play_state);
    apply_start_mode(e, st.opts);
    e.load_scene_now(scene_index_of(st.opts.scene));
    for (const replay_frame& f : d.frames) {
        if (e.quit_requested()) break;
        apply_replay_frame(e, f, pause_for_background);
        e.frame(f.step_seconds);
    }
    if (int rc = write_dump(e, opts); rc != exit_ok) return rc;
    if (d.end == replay_data::ending::finished) return exit_ok;
    if (d.end == replay_data::ending::stopped)
        std::fprintf(stderr,
                     "volleybricks: replay '%s' line %d: the recording stopped after frame %zu (%s); only those "
                     "frames were played, not the run's end\n",
                     file.c_str(), d.last_line, d.frames.size(), d.stop_reason.c_str());
    else
        std::fprintf(stderr,
                     "volleybricks: replay '%s' line %d: the file ends without an 'end' line (the recorded run "
                     "did not finish); only its %zu frames were played\n",
                     file.c_str(), d.last_line, d.frames.size());
    return exit_usage;
}

}  // namespace

int run_app(const app_options& opts) {
    if (!opts.render_icon_file.empty()) {
        std::string why_icon;
        if (write_app_icon(opts.render_icon_px, opts.render_icon_file, &why_icon)) return exit_ok;
        std::fprintf(stderr, "volleybricks: cannot write the icon '%s': %s\n", opts.render_icon_file.c_str(),
                     why_icon.c_str());
        return exit_environment;
    }
    if (!opts.replay.empty()) return run_replay(opts);
    std::string levels_dir = opts.levels_dir.empty() ? default_levels_dir() : opts.levels_dir;
    if (levels_dir.empty()) {
        std::string looked;
        for (const char* rel : levels_near_binary) looked += (looked.empty() ? "" : ", ") + std::string(rel);
        std::fprintf(stderr,
                     "volleybricks: cannot find the levels (none of %s next to the binary); give --levels-dir DIR\n",
                     looked.c_str());
        return exit_environment;
    }
    std::vector<script_command> commands;
    if (int rc = read_script(opts, commands); rc != exit_ok) return rc;
    if (int rc = check_start_level(opts, opts.levels_dir.empty() ? default_levels_dir() : opts.levels_dir);
        rc != exit_ok)
        return rc;

    // Before the store opens: what it logs (a file moved aside, rows skipped, values reset) must
    // reach stderr in a window and the state dump's log headless.
    log().clear();
    log().set_echo(!opts.headless);
    std::string data_dir = opts.data_dir.empty() ? default_data_dir() : opts.data_dir;
    std::string why;
    auto store = data_dir.empty() ? nullptr : sqlite_pref_store::open(data_dir, &why);
    if (!store) {
        std::fprintf(stderr, "volleybricks: the data dir '%s' is unusable: %s\n", data_dir.c_str(),
                     why.empty() ? "no preference path" : why.c_str());
        return exit_environment;
    }
    reset_impossible_values(*store);
    std::string package_identifier;
    if (int rc = read_settings(opts, data_dir, package_identifier); rc != exit_ok) return rc;

    engine::config cfg;
    cfg.headless = opts.headless;
    cfg.seed =
        opts.seed
            ? *opts.seed
            : (opts.headless ? 1u : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The scenes are built for the screen the window will give the engine (pump() keeps it
    // current afterwards): the canvas they build in depends on it.
    const SDL_Rect screen =
        renderer::letterbox(opts.window_w ? opts.window_w : window_w, opts.window_h ? opts.window_h : window_h);
    cfg.screen_w = screen.w;
    cfg.screen_h = screen.h;
    engine e(cfg);
    e.set_prefs(std::move(store));
    e.set_platform(std::make_unique<desktop_platform>(e, package_identifier));
    e.set_web(curl_web_transport());
    e.res().levels_dir = levels_dir;
    change_scene_aftersometime::data_dir = data_dir;
    register_scenes(e);
    e.add_dump_section("", write_play_state);
    // The replay: to --record's file, or in a window to last.replay in the data dir (replaced at
    // each start, so a bug report can carry the last run). Its header is the start as it is now.
    std::unique_ptr<replay_recorder> recorder;
    const std::string record_file = !opts.record.empty() ? opts.record
                                    : opts.headless      ? std::string()
                                                         : data_dir + "/" + last_replay_file;
    if (!record_file.empty()) {
        std::FILE* out = std::fopen(record_file.c_str(), "wb");
        if (!out && !opts.record.empty()) {
            std::fprintf(stderr, "volleybricks: cannot write the replay '%s': %s\n", record_file.c_str(),
                         std::strerror(errno));
            return exit_environment;
        }
        if (out) {
            replay_data header;
            header.version = VB_VERSION;
            header.seed = cfg.seed;
            header.screen_w = e.screen_w();
            header.screen_h = e.screen_h();
            header.args = shaping_args(opts, levels_dir, package_identifier);
            for (const auto& [k, v] : e.prefs().entries()) header.prefs.emplace_back(k, v);
            recorder = std::make_unique<replay_recorder>(out, header);
            e.set_recorder(recorder.get());
            log().set_device_listener([r = recorder.get()](std::string_view line) { r->device_line(line); });
        }
    }
    apply_start_mode(e, opts);
    e.load_scene_now(scene_index_of(opts.scene));
    script_player player(std::move(commands));

    const int rc = opts.headless ? run_headless(e, opts, player) : run_windowed(e, opts, player, recorder.get());
    if (recorder) {
        recorder->finish(e.time().frame_count);
        log().set_device_listener(nullptr);
        e.set_recorder(nullptr);
        recorder.reset();
    }
    if (rc != exit_ok) return rc;
    return write_dump(e, opts);
}

}  // namespace vb
