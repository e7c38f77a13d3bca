#pragma once
// The UI model: canvases, rectangles, labels, images, buttons, sliders and paged scroll views,
// the hit test and the UI events. Headless-testable; drawing is a separate layer.
//
// Geometry: a UI object's rectangle is centred at its parent rectangle's centre plus
// `anchor` x the parent's size plus the object's local position, all in canvas units (y up).
// The canvas root's rectangle is the whole screen measured in canvas units: the canvas scale
// maps `reference_size` onto the screen with `match` 0 (by width) .. 1 (by height).
//
// Events: a button click is queued when the pointer is released over the same interactable
// button it was pressed on; slider drags begin once the pointer has moved `drag_threshold_px`
// from where it went down on a slider. Events are queued in the input phase and delivered after
// the updates. A press inside a scroll view that moves `drag_threshold_px` is a swipe: it turns
// the page on release when it covered `swipe_fraction` of the view's width, and it is never a
// click of a button inside the view.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace vb {

class engine;
class game_object;

class canvas {
public:
    vec2 reference_size{1080, 1920};
    float match = 0.5f;
    int sort_order = 0;
    // Canvas units to screen pixels for a screen of w x h px.
    float scale_for(int screen_w, int screen_h) const;
};

struct ui_rect {
    vec2 size{100, 100};
    vec2 anchor{};  // -0.5..0.5 of the parent's size
    bool raycast_target = false;
    // Fills the parent's rectangle whatever the screen (size and scale are not used), so that
    // children anchored to its edges stay on the screen's edges.
    bool stretch = false;
    // Its size in canvas units, in a parent of `parent_size`, at local scale `scale`.
    vec2 size_in(vec2 parent_size, vec3 scale) const {
        return stretch ? parent_size
                       : vec2{size.x * (scale.x < 0 ? -scale.x : scale.x), size.y * (scale.y < 0 ? -scale.y : scale.y)};
    }
};

struct ui_image {
    std::string sprite;
    color col{};
    float fill_amount = 1.f;
};

struct ui_text {
    std::string text;
    float font_size = 40;
    color col{0, 0, 0, 1};
    enum align_t { left, center, right } align = center;
};

struct ui_button {
    bool interactable = true;
    std::vector<std::function<void()>> on_click;
};

struct ui_slider {
    float min_value = 0, max_value = 1, value = 0;
    bool interactable = true;
    bool horizontal = true;
    std::vector<std::function<void(float)>> on_value_changed;
    std::vector<std::function<void()>> on_begin_drag, on_drag, on_end_drag;
    void set_value(float v);  // clamped; fires on_value_changed when it changes
};

struct ui_scroll_view {
    int page_count = 1;
    int current_page = 0;
    float swipe_fraction = 0.2f;  // of the view's width to change page
    void go_to_page(int page);
    void first_page() { go_to_page(0); }
    void next_page() { go_to_page(current_page + 1); }
    void previous_page() { go_to_page(current_page - 1); }
};

// How many canvases were ever made (in any engine): a change tells a kept list of canvases that
// an object already listed among the objects gained one.
uint64_t canvases_made();
// Whether `o` is a canvas's root (its UI parts carry a canvas).
bool is_canvas_root(const game_object& o);

// The UI pieces on one object. `rect` makes it a UI element.
struct ui_parts {
    std::unique_ptr<canvas> canvas_root;
    std::unique_ptr<ui_rect> rect;
    std::unique_ptr<ui_image> image;
    std::unique_ptr<ui_text> text;
    std::unique_ptr<ui_button> button;
    std::unique_ptr<ui_slider> slider;
    std::unique_ptr<ui_scroll_view> scroll;

    canvas& make_canvas();
    ui_rect& make_rect(vec2 size, vec2 anchor = {});
    ui_image& make_image(std::string sprite = {}, color c = {});
    ui_text& make_text(std::string text, float font_size = 40);
    ui_button& make_button();
    ui_slider& make_slider(float min_value, float max_value, float value);
    ui_scroll_view& make_scroll_view(int pages);
};

struct screen_rect {
    vec2 center_px;
    vec2 size_px;
    bool contains(vec2 p) const {
        return p.x >= center_px.x - size_px.x * 0.5f && p.x <= center_px.x + size_px.x * 0.5f &&
               p.y >= center_px.y - size_px.y * 0.5f && p.y <= center_px.y + size_px.y * 0.5f;
    }
};

class ui_system {
public:
    explicit ui_system(engine& e) : eng_(e) {}

    // Every active raycast-target element under a screen point, topmost first. Reused list.
    const std::vector<game_object*>& hit_test(vec2 px);
    // The elements under this frame's pointer position. Computed at the first ask in a frame
    // (most frames nobody asks), so it sees the UI as it stands at that moment.
    const std::vector<game_object*>& hits_under_pointer();
    // Screen rectangle of a UI element (false when it is not under an active canvas).
    bool rect_of(const game_object& o, screen_rect& out) const;
    // Draw order: every active UI element of every canvas, back to front.
    void collect_draw_order(std::vector<game_object*>& out) const;

    float drag_threshold_px = 10.f;

    // Engine hooks.
    enum class pointer_kind { down, move, up };
    void pointer_event(pointer_kind kind, vec2 px);
    void refresh_hits(vec2 px);
    void deliver_events();
    void scripted_slider(game_object& slider_object, float value);
    void forget(const game_object& o);  // the object is being destroyed

private:
    struct pending {
        enum kind_t { click, begin_drag, drag, end_drag } kind;
        game_object* target;
    };
    void walk(game_object& o, vec2 parent_center, vec2 parent_size, float scale, std::vector<game_object*>* draw,
              vec2 point, std::vector<game_object*>* hits) const;
    game_object* find_up(game_object* o, bool want_button) const;
    game_object* find_scroll_up(game_object* o) const;
    void finish_swipe(vec2 px);
    void slider_follow(game_object& s, vec2 px);

    engine& eng_;
    std::vector<game_object*> pointer_hits_, scratch_, roots_;
    vec2 pointer_px_{};
    bool pointer_hits_stale_ = true;
    std::vector<pending> queue_;
    game_object* pressed_button_ = nullptr;
    game_object* pressed_slider_ = nullptr;
    game_object* pressed_scroll_ = nullptr;
    bool dragging_ = false;
    bool swiping_ = false;
    vec2 down_px_{};
};

}  // namespace vb
