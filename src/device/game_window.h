#pragma once
// The game's window: portrait (540 x 960 unless the screen is smaller, or the size asked for),
// resizable, hi-DPI aware; the renderer letterboxes its picture to 9:16 when it is wider than
// that, and draws a taller one whole.
//
// Input: this is the one place that sets SDL up for input. The mouse's left button is the
// pointer; every finger goes to the engine as a touch of its own, and the engine keeps to the
// first finger when the game has switched multi-touch off (engine::set_single_touch). SDL is
// told not to turn touches into mouse events (nor the mouse into touches), and any mouse event
// it still marks as coming from a touch is dropped, so nothing arrives twice. Positions become
// picture pixels (renderer::letterbox), the engine's screen space, and pump() sets the engine's
// screen size to the picture's each frame. Escape and the phone's back key are the back key.
//
// Scripted input: push_scripted() turns an engine input event back into the SDL event a real
// mouse, finger or key would give (mouse in window units, fingers as fractions of the window)
// and puts it on SDL's queue, so the next pump() takes it like any other.
//
// Background: minimising the window or the app going to the background hides it (nothing is
// drawn until it comes back); those and a lost focus call `on_suspend` once per occasion.
//
// Pacing: with vsync, presenting waits for the display; if presents come back far faster than
// any display refreshes, vsync is taken as missing and frames are paced by sleeping to 60 fps,
// as they are while hidden.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vb {

class engine;
struct input_event;

class game_window {
public:
    static constexpr int default_w = 540;
    static constexpr int default_h = 960;

    // SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) as the window needs it: 0, or SDL's error code.
    // On X11 the input method opened there gets an empty compose table unless the player named
    // one (XCOMPOSEFILE): the game takes no typed text, and parsing the locale's table is the
    // longest step of opening the display. The variable is gone again when this returns, so
    // nothing the game starts later (a browser for a link) inherits it.
    static int init_video();
    // Needs init_video() first; null with a reason when no window can be made.
    // A window of w x h pixels, or with 0 x 0 the default size, made to fit a smaller screen.
    static std::unique_ptr<game_window> open(const char* title, std::string* why, int w = 0, int h = 0);
    ~game_window();
    game_window(const game_window&) = delete;
    game_window& operator=(const game_window&) = delete;

    SDL_Renderer* sdl_renderer() const { return renderer_; }
    // The icon the desktop shows for the window (title bar, task switcher); SDL takes a copy,
    // so the surface may go once this returns.
    void set_icon(SDL_Surface* icon);
    bool vsync() const { return vsync_; }
    bool hidden() const { return hidden_; }
    bool quit_asked() const { return quit_; }

    // Takes every pending window event into the engine.
    void pump(engine& e, const std::function<void()>& on_suspend);
    // `in` (letterbox pixels) onto SDL's event queue as the device would deliver it.
    void push_scripted(const input_event& in);
    // After each frame: waits out the rest of a 60 fps frame when vsync does not.
    void pace();

private:
    game_window() = default;
    SDL_Rect viewport() const;
    void pointer(engine& e, int kind, float out_x, float out_y);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    bool hidden_ = false;
    bool quit_ = false;
    bool mouse_down_ = false;
    using clock = std::chrono::steady_clock;
    clock::time_point next_frame_{};
    clock::time_point last_pace_{};
    int fast_presents_ = 0;
};

}  // namespace vb
