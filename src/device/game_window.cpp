#include "device/game_window.h"

#include <algorithm>
#include <thread>

#include "engine/engine.h"
#include "render/renderer.h"

namespace vb {

namespace {

constexpr auto frame_period = std::chrono::microseconds(16667);
// A present that returns this fast, many times over, did not wait for any display.
constexpr auto implausible_present = std::chrono::microseconds(5500);
constexpr int fast_presents_to_give_up = 30;

}  // namespace

std::unique_ptr<game_window> game_window::open(const char* title, std::string* why) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    int w = default_w, h = default_h;
    // A screen shorter than the window gets a window that fits it, still in portrait.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < h + 40) {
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
    win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!win->renderer_) win->renderer_ = SDL_CreateRenderer(win->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!win->renderer_) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    win->vsync_ = SDL_GetRendererInfo(win->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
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
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || finger_down_) break;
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
                if (ev.motion.which == SDL_TOUCH_MOUSEID || finger_down_) break;
                pointer(e, input_event::pointer_move, static_cast<float>(ev.motion.x) * sx,
                        static_cast<float>(ev.motion.y) * sy);
                break;
            case SDL_FINGERDOWN:
                // The first finger is the touch; others are ignored until it lifts.
                if (finger_down_ || mouse_down_) break;
                finger_down_ = true;
                finger_ = ev.tfinger.fingerId;
                pointer(e, input_event::pointer_down, ev.tfinger.x * static_cast<float>(ow),
                        ev.tfinger.y * static_cast<float>(oh));
                break;
            case SDL_FINGERMOTION:
                if (!finger_down_ || ev.tfinger.fingerId != finger_) break;
                pointer(e, input_event::pointer_move, ev.tfinger.x * static_cast<float>(ow),
                        ev.tfinger.y * static_cast<float>(oh));
                break;
            case SDL_FINGERUP:
                if (!finger_down_ || ev.tfinger.fingerId != finger_) break;
                finger_down_ = false;
                pointer(e, input_event::pointer_up, ev.tfinger.x * static_cast<float>(ow),
                        ev.tfinger.y * static_cast<float>(oh));
                break;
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
