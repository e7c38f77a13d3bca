#include "device/game_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dirent.h>
#endif

#include "engine/engine.h"
#include "render/renderer.h"

namespace vb {

namespace {

constexpr auto frame_period = std::chrono::microseconds(16667);
// A present that returns this fast, many times over, did not wait for any display.
constexpr auto implausible_present = std::chrono::microseconds(5500);
constexpr int fast_presents_to_give_up = 30;
// The touch device that scripted fingers claim to come from.
constexpr SDL_TouchID scripted_touch_device = 1;

// True when any OpenGL this desktop offers can only be a software rasteriser (Mesa's llvmpipe):
// there is no GPU render node, or software GL is forced. Such a GL draws on the CPU like SDL's
// software renderer, but loads Mesa and LLVM first (over 100 MB resident under Xvfb). Asking GL
// itself would load just that, so the machine is looked at instead. Phones and other systems
// always have their GPU.
bool only_software_gl() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE"); forced && *forced && std::strcmp(forced, "0") != 0)
        return true;
    DIR* dri = opendir("/dev/dri");
    if (!dri) return true;
    bool render_node = false;
    while (const dirent* d = readdir(dri))
        if (std::strncmp(d->d_name, "renderD", 7) == 0) render_node = true;
    closedir(dri);
    return !render_node;
#else
    return false;
#endif
}

}  // namespace

int game_window::init_video() {
#if defined(__linux__) && !defined(__ANDROID__)
    // Thousands of lines read a character at a time (about 20 ms of a 150 ms start), for compose
    // sequences that only typed text would use.
    const bool empty_compose = std::getenv("XCOMPOSEFILE") == nullptr;
    if (empty_compose) setenv("XCOMPOSEFILE", "/dev/null", 0);
    const int rc = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (empty_compose) unsetenv("XCOMPOSEFILE");
    return rc;
#else
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
#endif
}

std::unique_ptr<game_window> game_window::open(const char* title, std::string* why, int asked_w, int asked_h) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    int w = default_w, h = default_h;
    // A screen shorter than the window gets a window that fits it, still in portrait.
    SDL_Rect usable;
    if (asked_w > 0 && asked_h > 0) {
        w = asked_w, h = asked_h;
    } else if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < h + 40) {
        h = std::max(320, usable.h - 40);
        w = h * renderer::design_w / renderer::design_h;
    }
    std::unique_ptr<game_window> win(new game_window());
    win->window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win->window_) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(win->window_, 180, 320);
    // Without a GPU the software renderer draws the same picture without the GL stack. A driver
    // named in the environment (SDL_RENDER_DRIVER) still wins over this default.
    if (only_software_gl()) SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    // Asked for the software renderer, SDL would still show its picture through a GL texture and
    // load the whole GL stack for it (tens of MB in a software GL); a plain copy to the window does.
    // An explicit SDL_FRAMEBUFFER_ACCELERATION in the environment still wins.
    if (const char* d = SDL_GetHint(SDL_HINT_RENDER_DRIVER); d && SDL_strcasecmp(d, "software") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!win->renderer_) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    // SDL's software renderer takes the vsync flag, but its present is a copy to the window that
    // waits for no display (and under X often takes longer than the fast-present test allows):
    // frames must be paced by sleeping, or a window runs at whatever speed the copy allows.
    win->vsync_ = SDL_GetRendererInfo(win->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
                  SDL_strcasecmp(info.name, "software") != 0;
    win->next_frame_ = win->last_pace_ = clock::now();
    return win;
}

void game_window::set_icon(SDL_Surface* icon) {
    if (icon) SDL_SetWindowIcon(window_, icon);
}

game_window::~game_window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

SDL_Rect game_window::viewport() const {
    int ow = default_w, oh = default_h;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    return renderer::letterbox(ow, oh);
}

void game_window::pointer(engine& e, int kind, float out_x, float out_y) {
    const vec2 at = renderer::to_viewport(viewport(), {out_x, out_y});
    e.push_input({static_cast<input_event::kind_t>(kind), at});
}

void game_window::push_scripted(const input_event& in) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const SDL_Rect vp = viewport();
    // Back from the engine's letterbox pixels to what SDL reports: window units for the mouse,
    // fractions of the window for a finger.
    const float out_x = in.px.x + static_cast<float>(vp.x), out_y = in.px.y + static_cast<float>(vp.y);
    const float win_x = out_x * static_cast<float>(ww) / static_cast<float>(std::max(1, ow));
    const float win_y = out_y * static_cast<float>(wh) / static_cast<float>(std::max(1, oh));
    SDL_Event ev{};
    const Uint32 id = SDL_GetWindowID(window_);
    const Uint32 now = SDL_GetTicks();
    auto button = [&](Uint32 type) {
        ev.type = type;
        ev.button = SDL_MouseButtonEvent{type,
                                         now,
                                         id,
                                         0,
                                         SDL_BUTTON_LEFT,
                                         static_cast<Uint8>(type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED),
                                         1,
                                         0,
                                         static_cast<Sint32>(std::lround(win_x)),
                                         static_cast<Sint32>(std::lround(win_y))};
    };
    auto finger = [&](Uint32 type) {
        ev.type = type;
        ev.tfinger.type = type;
        ev.tfinger.timestamp = now;
        ev.tfinger.touchId = scripted_touch_device;
        ev.tfinger.fingerId = in.finger;
        ev.tfinger.x = out_x / static_cast<float>(std::max(1, ow));
        ev.tfinger.y = out_y / static_cast<float>(std::max(1, oh));
        ev.tfinger.pressure = type == SDL_FINGERUP ? 0.f : 1.f;
        ev.tfinger.windowID = id;
    };
    switch (in.kind) {
        case input_event::pointer_down: button(SDL_MOUSEBUTTONDOWN); break;
        case input_event::pointer_up: button(SDL_MOUSEBUTTONUP); break;
        case input_event::pointer_move:
            ev.type = SDL_MOUSEMOTION;
            ev.motion.type = SDL_MOUSEMOTION;
            ev.motion.timestamp = now;
            ev.motion.windowID = id;
            ev.motion.state = mouse_down_ ? SDL_BUTTON_LMASK : 0;
            ev.motion.x = static_cast<Sint32>(std::lround(win_x));
            ev.motion.y = static_cast<Sint32>(std::lround(win_y));
            break;
        case input_event::touch_down: finger(SDL_FINGERDOWN); break;
        case input_event::touch_move: finger(SDL_FINGERMOTION); break;
        case input_event::touch_up: finger(SDL_FINGERUP); break;
        case input_event::back:
            ev.type = SDL_KEYDOWN;
            ev.key.type = SDL_KEYDOWN;
            ev.key.timestamp = now;
            ev.key.windowID = id;
            ev.key.state = SDL_PRESSED;
            ev.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            ev.key.keysym.sym = SDLK_ESCAPE;
            if (SDL_GetEventState(SDL_KEYDOWN) == SDL_ENABLE) SDL_PushEvent(&ev);
            ev.type = ev.key.type = SDL_KEYUP;
            ev.key.state = SDL_RELEASED;
            break;
    }
    // SDL_PushEvent skips the check SDL makes of a device's own events: a kind that is switched
    // off never reaches the queue from the device, so it does not from a script either.
    if (SDL_GetEventState(ev.type) == SDL_IGNORE) return;
    SDL_PushEvent(&ev);
}

void game_window::pump(engine& e, const std::function<void()>& on_suspend) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // Mouse positions come in window units, touches as fractions of the window; the picture is
    // in output pixels, more of them than window units on a hi-DPI screen.
    const float sx = static_cast<float>(ow) / static_cast<float>(std::max(1, ww));
    const float sy = static_cast<float>(oh) / static_cast<float>(std::max(1, wh));
    auto suspend = [&] {
        if (on_suspend) on_suspend();
    };
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                mouse_down_ = true;
                pointer(e, input_event::pointer_down, static_cast<float>(ev.button.x) * sx,
                        static_cast<float>(ev.button.y) * sy);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouse_down_) break;
                mouse_down_ = false;
                pointer(e, input_event::pointer_up, static_cast<float>(ev.button.x) * sx,
                        static_cast<float>(ev.button.y) * sy);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer(e, input_event::pointer_move, static_cast<float>(ev.motion.x) * sx,
                        static_cast<float>(ev.motion.y) * sy);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Every finger goes to the engine, which keeps to one when multi-touch is off.
                const auto kind = ev.type == SDL_FINGERDOWN ? input_event::touch_down
                                  : ev.type == SDL_FINGERUP ? input_event::touch_up
                                                            : input_event::touch_move;
                const vec2 at = renderer::to_viewport(
                    viewport(), {ev.tfinger.x * static_cast<float>(ow), ev.tfinger.y * static_cast<float>(oh)});
                e.push_input({kind, at, static_cast<int64_t>(ev.tfinger.fingerId)});
                break;
            }
            case SDL_KEYDOWN:
                if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK))
                    e.push_input({input_event::back, {}});
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        hidden_ = true;
                        suspend();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: suspend(); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED: hidden_ = false; break;
                    default: break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                hidden_ = true;
                suspend();
                break;
            case SDL_APP_DIDENTERFOREGROUND: hidden_ = false; break;
            default: break;
        }
    }
    const SDL_Rect vp = viewport();
    e.set_screen_size(vp.w, vp.h);
}

void game_window::pace() {
    const auto now = clock::now();
    const auto since = now - last_pace_;
    last_pace_ = now;
    if (vsync_ && !hidden_) {
        fast_presents_ = since < implausible_present ? fast_presents_ + 1 : 0;
        if (fast_presents_ < fast_presents_to_give_up) {
            next_frame_ = now;
            return;
        }
        vsync_ = false;  // presents are not waiting for the display: sleep instead
    }
    next_frame_ += frame_period;
    if (next_frame_ < now - frame_period) next_frame_ = now;  // fell behind: start again from now
    if (next_frame_ > now) std::this_thread::sleep_until(next_frame_);
    last_pace_ = clock::now();
}

}  // namespace vb
