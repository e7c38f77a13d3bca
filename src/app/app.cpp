#include "app/app.h"

#include <SDL.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine.h"
#include "gameplay/play_state_dump.h"
#include "platform/input_script.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"

namespace vb {

namespace {

constexpr float headless_frame_seconds = 1.f / 60.f;
constexpr int window_w = 540;
constexpr int window_h = 960;

template <class T>
bool parse_number(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string default_levels_dir() {
    namespace fs = std::filesystem;
    if (char* base = SDL_GetBasePath()) {
        std::string b = base;
        SDL_free(base);
        for (const char* rel : {"data/levels", "../data/levels", "../share/volleybricks/levels"})
            if (fs::is_directory(b + rel)) return b + rel;
    }
#ifdef VB_SOURCE_DIR
    return std::string(VB_SOURCE_DIR) + "/data/levels";
#else
    return "data/levels";
#endif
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

// Window input: the mouse's left button is the touch; real touches come as SDL's synthesised
// mouse events, so finger events are left alone to keep one input path.
void pump_window_events(SDL_Window* window, SDL_Renderer* renderer, engine& e, bool& running) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const float sx = static_cast<float>(ow) / static_cast<float>(std::max(1, ww));
    const float sy = static_cast<float>(oh) / static_cast<float>(std::max(1, wh));
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: running = false; break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    e.push_input({input_event::pointer_down, {ev.button.x * sx, ev.button.y * sy}});
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    e.push_input({input_event::pointer_up, {ev.button.x * sx, ev.button.y * sy}});
                break;
            case SDL_MOUSEMOTION: e.push_input({input_event::pointer_move, {ev.motion.x * sx, ev.motion.y * sy}}); break;
            case SDL_KEYDOWN:
                if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK))
                    e.push_input({input_event::back, {}});
                break;
            default: break;
        }
    }
}

class desktop_platform final : public app_platform {
public:
    explicit desktop_platform(engine& e) : eng_(e) {}
    void quit() override { eng_.request_quit(); }
    bool open_url(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
    std::string package_identifier() const override { return "com.volleybricks.game"; }

private:
    engine& eng_;
};

}  // namespace

std::string usage_text() {
    return "usage: volleybricks [--headless --frames N] [--scene splash|home|play]\n"
           "                    [--mode arcade|level|100 [--level N]] [--data-dir DIR] [--levels-dir DIR]\n"
           "                    [--seed N] [--script FILE] [--dump-state FILE]\n";
}

bool parse_options(const std::vector<std::string>& args, app_options& o, std::string& error) {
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
        if (a == "--headless") {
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
            if (!parse_number(v, n) || n < 1) return error = "option '--level' takes a level number, got '" + v + "'", false;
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
        } else if (a == "--dump-state") {
            if (!need(o.dump_state)) return false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (o.headless && !o.frames) return error = "option '--headless' needs '--frames N'", false;
    if ((!o.mode.empty() || o.level) && o.scene != "play")
        return error = "options '--mode' and '--level' go with '--scene play'", false;
    return true;
}

int run_app(const app_options& opts) {
    // Scripted input first: a malformed script is bad input, found before anything runs.
    std::vector<script_command> commands;
    if (!opts.script.empty()) {
        std::ifstream in(opts.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "volleybricks: cannot read script '%s'\n", opts.script.c_str());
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
    }

    std::string data_dir = opts.data_dir.empty() ? default_data_dir() : opts.data_dir;
    std::string why;
    auto store = data_dir.empty() ? nullptr : pref_store::open(data_dir, &why);
    if (!store) {
        std::fprintf(stderr, "volleybricks: the data dir '%s' is unusable: %s\n", data_dir.c_str(),
                     why.empty() ? "no preference path" : why.c_str());
        return exit_environment;
    }

    engine::config cfg;
    cfg.headless = opts.headless;
    cfg.seed = opts.seed ? *opts.seed
                         : (opts.headless ? 1u
                                          : static_cast<uint64_t>(
                                                std::chrono::steady_clock::now().time_since_epoch().count()));
    cfg.screen_w = window_w;
    cfg.screen_h = window_h;
    log().clear();
    log().set_echo(!opts.headless);
    engine e(cfg);
    e.set_prefs(std::move(store));
    e.set_platform(std::make_unique<desktop_platform>(e));
    e.res().levels_dir = opts.levels_dir.empty() ? default_levels_dir() : opts.levels_dir;
    register_scenes(e);
    e.add_dump_section("", write_play_state);

    if (!opts.mode.empty()) {
        e.prefs().set_string(keys::level, opts.mode == "arcade" ? "no" : opts.mode == "level" ? "yes" : "100_level");
    }
    if (opts.level) e.prefs().set_int(keys::level_number, *opts.level);
    e.load_scene_now(scene_index_of(opts.scene));
    script_player player(std::move(commands));

    if (opts.headless) {
        for (uint64_t f = 1; f <= *opts.frames && !e.quit_requested(); ++f) {
            player.feed(e, f);
            e.frame(headless_frame_seconds);
        }
    } else {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "volleybricks: cannot open a window: %s\n", SDL_GetError());
            return exit_environment;
        }
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_Window* window = SDL_CreateWindow("Volley Bricks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_w,
                                              window_h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        SDL_Renderer* renderer =
            window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
        if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!window || !renderer) {
            std::fprintf(stderr, "volleybricks: cannot open a window: %s\n", SDL_GetError());
            SDL_Quit();
            return exit_environment;
        }
        e.render_hook = [&] {
            camera* cam = e.main_camera();
            color bg = cam ? cam->background : color{0, 0, 0, 1};
            SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(bg.r * 255), static_cast<Uint8>(bg.g * 255),
                                   static_cast<Uint8>(bg.b * 255), 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        };
        bool running = true;
        uint64_t f = 0;
        auto last = std::chrono::steady_clock::now();
        while (running && !e.quit_requested()) {
            ++f;
            pump_window_events(window, renderer, e, running);
            int ow = window_w, oh = window_h;
            SDL_GetRendererOutputSize(renderer, &ow, &oh);
            e.set_screen_size(ow, oh);
            player.feed(e, f);
            auto now = std::chrono::steady_clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            e.frame(dt);
            if (opts.frames && f >= *opts.frames) break;
        }
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }

    if (!opts.dump_state.empty()) {
        std::ofstream out(opts.dump_state, std::ios::binary | std::ios::trunc);
        out << e.dump_state() << '\n';
        if (!out) {
            std::fprintf(stderr, "volleybricks: cannot write the state dump '%s'\n", opts.dump_state.c_str());
            return exit_environment;
        }
    }
    return exit_ok;
}

}  // namespace vb
