/*
 * Lays out canvas trees in screen pixels, turns pointer input into slider, swipe and click
 * actions, and runs queued handlers later. Drawing and hit testing share one tree walk, read
 * forwards for drawing and backwards for hits, so what is drawn last is hit first. A press records
 * the controls that took it until the release. Clicks and drag events wait in queue_ for
 * deliver_events, while slider values and page turns apply at once. The pressed controls, the
 * queue and the hit lists hold plain pointers, so forget has to be told of an object before it
 * goes.
 */
#include "engine/ui.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"

namespace vb {

float canvas::scale_for(int screen_w, int screen_h) const {
    // A zero or negative size would give a division by zero or a logarithm without a finite value,
    // so such input falls back to one pixel per unit.
    if (reference_size.x <= 0 || reference_size.y <= 0 || screen_w <= 0 || screen_h <= 0) return 1.f;
    float lw = std::log2(static_cast<float>(screen_w) / reference_size.x);
    float lh = std::log2(static_cast<float>(screen_h) / reference_size.y);
    // Blends the two ratios as powers of two, so doubling and halving cancel out. For a 2160 x
    // 1920 screen with reference 1080 x 1920, lw is 1 and lh is 0; match 0.5 gives 2^0.5, about
    // 1.41, where a plain average would give 1.5.
    return std::exp2(lw + (lh - lw) * std::clamp(match, 0.f, 1.f));
}

void ui_slider::set_value(float v) {
    // The bounds may be given in reverse, and std::clamp requires the lower one first.
    float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    v = std::clamp(v, lo, hi);
    if (v == value) return;
    // Stored before the handlers run, so they read the new value, and one that sets the same value
    // again returns at the equality test instead of recursing.
    value = v;
    for (auto& f : on_value_changed) f(v);
}

// The inner max keeps the upper bound at 0 when there are no pages. With 3 pages and current_page
// 2, next_page asks for 3 and stays on 2.
void ui_scroll_view::go_to_page(int page) { current_page = std::clamp(page, 0, std::max(0, page_count - 1)); }

namespace {
std::atomic<uint64_t> canvas_count{0};
}  // namespace

// Relaxed order is enough because the counter is only compared with an earlier reading; it
// publishes no other data.
uint64_t canvases_made() { return canvas_count.load(std::memory_order_relaxed); }

canvas& ui_parts::make_canvas() {
    if (!canvas_root) {
        canvas_root = std::make_unique<canvas>();
        // Counted only when a canvas is really created: a repeated make_canvas returns the
        // existing one and leaves the count alone.
        canvas_count.fetch_add(1, std::memory_order_relaxed);
    }
    if (!rect) rect = std::make_unique<ui_rect>();
    return *canvas_root;
}
ui_rect& ui_parts::make_rect(vec2 size, vec2 anchor) {
    if (!rect) rect = std::make_unique<ui_rect>();
    rect->size = size;
    rect->anchor = anchor;
    return *rect;
}
ui_image& ui_parts::make_image(std::string sprite, color c) {
    if (!rect) rect = std::make_unique<ui_rect>();
    // Images, sliders and scroll views become hit targets here; labels and bare rectangles do not,
    // so a label over a button lets the press through.
    rect->raycast_target = true;
    if (!image) image = std::make_unique<ui_image>();
    image->sprite = std::move(sprite);
    image->col = c;
    return *image;
}
ui_text& ui_parts::make_text(std::string t, float font_size) {
    if (!rect) rect = std::make_unique<ui_rect>();
    if (!text) text = std::make_unique<ui_text>();
    text->text = std::move(t);
    text->font_size = font_size;
    return *text;
}
// Leaves raycast_target as it was. A press reaches the button through an image on the same object
// or through a child that is a target, from which find_up climbs to it.
ui_button& ui_parts::make_button() {
    if (!rect) rect = std::make_unique<ui_rect>();
    if (!button) button = std::make_unique<ui_button>();
    return *button;
}
ui_slider& ui_parts::make_slider(float min_value, float max_value, float value) {
    if (!rect) rect = std::make_unique<ui_rect>();
    rect->raycast_target = true;
    if (!slider) slider = std::make_unique<ui_slider>();
    slider->min_value = min_value;
    slider->max_value = max_value;
    // Written directly rather than through set_value, so setting up a slider fires no
    // on_value_changed handler.
    slider->value = value;
    return *slider;
}
ui_scroll_view& ui_parts::make_scroll_view(int pages) {
    if (!rect) rect = std::make_unique<ui_rect>();
    rect->raycast_target = true;
    if (!scroll) scroll = std::make_unique<ui_scroll_view>();
    scroll->page_count = pages;
    return *scroll;
}

bool is_canvas_root(const game_object& o) { return o.ui_if() && o.ui_if()->canvas_root; }

// Depth-first over one canvas: parents are drawn before their children, later siblings on top.
void ui_system::walk(game_object& o, vec2 parent_center, vec2 parent_size, float scale, std::vector<game_object*>* draw,
                     vec2 point, std::vector<game_object*>* hits) const {
    // Returning here skips the whole subtree, so children of an inactive or destroyed object are
    // neither drawn nor hit.
    if (!o.active_self() || o.destroyed()) return;
    ui_parts* u = o.ui_if();
    vec2 center = parent_center;
    vec2 size = parent_size;
    // A canvas root keeps the screen rectangle it was given. An object without a rect passes its
    // parent's rectangle on unchanged, and its own local position is not added.
    if (u && u->rect && !u->canvas_root) {
        vec3 lp = o.local_position();
        vec3 ls = o.local_scale();
        // In a parent 1000 units wide, anchor.x 0.5 and local x -50 put the centre 450 units right
        // of the parent's centre. Local scale affects the element's size below, not this offset.
        center = parent_center + vec2{u->rect->anchor.x * parent_size.x, u->rect->anchor.y * parent_size.y} +
                 vec2{lp.x, lp.y};
        size = u->rect->size_in(size, ls);
        if (draw) draw->push_back(&o);
        if (hits && u->rect->raycast_target) {
            int sw = eng_.screen_w(), sh = eng_.screen_h();
            // Canvas y grows upwards from the screen's centre, pixel y downwards from the top,
            // hence the minus. On a 1080 x 1920 screen at scale 1, centre (0, 100) becomes pixel
            // (540, 860).
            vec2 c_px{sw * 0.5f + center.x * scale, sh * 0.5f - center.y * scale};
            screen_rect r{c_px, size * scale};
            if (r.contains(point)) hits->push_back(&o);
        }
    }
    for (auto* c : o.children()) walk(*c, center, size, scale, draw, point, hits);
}

// The returned list is scratch_ itself: the next hit_test overwrites it, so a caller that keeps
// the result has to copy it.
const std::vector<game_object*>& ui_system::hit_test(vec2 px) {
    scratch_.clear();
    roots_.clear();
    for (game_object* o : eng_.canvas_objects())
        if (!o->destroyed() && o->active_in_hierarchy()) roots_.push_back(o);
    // Few canvases; an insertion sort keeps creation order on ties and never allocates.
    for (size_t i = 1; i < roots_.size(); ++i)
        for (size_t j = i;
             j > 0 && roots_[j - 1]->ui_if()->canvas_root->sort_order > roots_[j]->ui_if()->canvas_root->sort_order;
             --j)
            std::swap(roots_[j - 1], roots_[j]);
    int sw = eng_.screen_w(), sh = eng_.screen_h();
    for (auto* r : roots_) {
        float s = r->ui_if()->canvas_root->scale_for(sw, sh);
        vec2 size{sw / s, sh / s};
        walk(*r, {0, 0}, size, s, nullptr, px, &scratch_);
    }
    // walk adds parents before children and lower canvases before higher ones; reversing that puts
    // the topmost element first.
    std::reverse(scratch_.begin(), scratch_.end());
    return scratch_;
}

// Appends to `out` without clearing it, so the caller decides whether to start from an empty list.
void ui_system::collect_draw_order(std::vector<game_object*>& out) const {
    std::vector<game_object*> roots;
    for (game_object* o : eng_.canvas_objects())
        if (!o->destroyed() && o->active_in_hierarchy()) roots.push_back(o);
    // Stable, so canvases with equal sort_order keep their listed order, as in hit_test. If the
    // two sorts disagreed on ties, a press could go to an element drawn underneath.
    std::stable_sort(roots.begin(), roots.end(), [](game_object* a, game_object* b) {
        return a->ui_if()->canvas_root->sort_order < b->ui_if()->canvas_root->sort_order;
    });
    int sw = eng_.screen_w(), sh = eng_.screen_h();
    for (auto* r : roots) {
        float s = r->ui_if()->canvas_root->scale_for(sw, sh);
        walk(*r, {0, 0}, {sw / s, sh / s}, s, &out, {}, nullptr);
    }
}

// Repeats walk's arithmetic for a single element, following only its ancestors. A change to the
// layout rules in one has to be made in the other.
bool ui_system::rect_of(const game_object& target, screen_rect& out) const {
    if (!target.ui_if() || !target.ui_if()->rect || !target.active_in_hierarchy()) return false;
    // Rebuild the chain from the canvas root down to the target.
    std::vector<const game_object*> chain;
    const game_object* root = nullptr;
    for (const game_object* o = &target; o; o = o->parent()) {
        chain.push_back(o);
        if (is_canvas_root(*o)) {
            root = o;
            break;
        }
    }
    if (!root) return false;
    int sw = eng_.screen_w(), sh = eng_.screen_h();
    float s = root->ui_if()->canvas_root->scale_for(sw, sh);
    vec2 center{0, 0}, size{sw / s, sh / s};
    // The chain was gathered from the target upwards, so it is read backwards; the + 1 skips the
    // root, whose rectangle is the starting value.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        const game_object* o = *it;
        const ui_parts* u = o->ui_if();
        if (!u || !u->rect) continue;
        vec3 lp = o->local_position();
        vec3 ls = o->local_scale();
        center = center + vec2{u->rect->anchor.x * size.x, u->rect->anchor.y * size.y} + vec2{lp.x, lp.y};
        size = u->rect->size_in(size, ls);
    }
    if (&target == root) size = {sw / s, sh / s};
    out.center_px = {sw * 0.5f + center.x * s, sh * 0.5f - center.y * s};
    out.size_px = size * s;
    return true;
}

// The first button (or slider) at or above a hit element: the element that takes the press.
game_object* ui_system::find_up(game_object* o, bool want_button) const {
    // A null start falls straight through to the null result, so a press that hit nothing needs no
    // check of its own.
    for (; o; o = o->parent()) {
        ui_parts* u = o->ui_if();
        if (!u) continue;
        // A button that is not interactable is returned as well: it still takes the press from
        // controls above it, and deliver_events drops the click.
        if (want_button && u->button) return o;
        if (!want_button && u->slider) return o;
        if (u->button || u->slider) return nullptr;  // another control takes it
    }
    return nullptr;
}

// The scroll view a press at `o` would swipe; a slider on the way takes the drag itself.
game_object* ui_system::find_scroll_up(game_object* o) const {
    for (; o; o = o->parent()) {
        ui_parts* u = o->ui_if();
        if (!u) continue;
        if (u->slider) return nullptr;
        // Buttons do not end this climb, so a press on a button inside a scroll view records both,
        // and the distance moved decides between click and swipe.
        if (u->scroll) return o;
    }
    return nullptr;
}

void ui_system::finish_swipe(vec2 px) {
    ui_scroll_view* view = pressed_scroll_->ui_if() ? pressed_scroll_->ui_if()->scroll.get() : nullptr;
    screen_rect r;
    if (!view || !rect_of(*pressed_scroll_, r)) return;
    const float dx = px.x - down_px_.x;
    // Only horizontal travel counts. In a view 1000 px wide with swipe_fraction 0.2, moving 150 px
    // leaves the page as it is, though the click is still suppressed.
    if (std::fabs(dx) < view->swipe_fraction * r.size_px.x) return;
    // Content follows the finger: a swipe to the left brings the next page in.
    if (dx < 0)
        view->next_page();
    else
        view->previous_page();
}

void ui_system::slider_follow(game_object& s, vec2 px) {
    screen_rect r;
    ui_slider* sl = s.ui_if() ? s.ui_if()->slider.get() : nullptr;
    if (!sl || !sl->interactable || !rect_of(s, r)) return;
    // Measured from the left edge, or from the bottom edge for a vertical slider. With centre 540
    // and width 400 the left edge is 340, so a pointer at 440 gives 0.25, and a range of 0 to 8
    // gives 2. The max keeps an empty rectangle from dividing by zero.
    float t = sl->horizontal ? (px.x - (r.center_px.x - r.size_px.x * 0.5f)) / std::max(1.f, r.size_px.x)
                             : ((r.center_px.y + r.size_px.y * 0.5f) - px.y) / std::max(1.f, r.size_px.y);
    t = std::clamp(t, 0.f, 1.f);
    sl->set_value(sl->min_value + (sl->max_value - sl->min_value) * t);
}

void ui_system::pointer_event(pointer_kind kind, vec2 px) {
    switch (kind) {
        case pointer_kind::down: {
            const auto& hits = hit_test(px);
            game_object* top = hits.empty() ? nullptr : hits.front();
            pressed_button_ = find_up(top, true);
            pressed_slider_ = find_up(top, false);
            pressed_scroll_ = find_scroll_up(top);
            dragging_ = false;
            swiping_ = false;
            down_px_ = px;
            // The slider jumps to the pressed point at once, and its on_value_changed handlers run
            // during this call; only the drag events wait for the threshold.
            if (pressed_slider_) slider_follow(*pressed_slider_, px);
            break;
        }
        case pointer_kind::move:
            // Once set, this stays set until the release, so moving back to the starting point
            // does not turn the swipe into a click again.
            if (pressed_scroll_ && (px - down_px_).length() >= drag_threshold_px) swiping_ = true;
            if (pressed_slider_) {
                if (!dragging_ && (px - down_px_).length() >= drag_threshold_px) {
                    dragging_ = true;
                    queue_.push_back({pending::begin_drag, pressed_slider_});
                }
                slider_follow(*pressed_slider_, px);
                // The move that crosses the threshold queues both begin_drag and drag, in that
                // order.
                if (dragging_) queue_.push_back({pending::drag, pressed_slider_});
            }
            break;
        case pointer_kind::up: {
            const auto& hits = hit_test(px);
            game_object* top = hits.empty() ? nullptr : hits.front();
            // A release far from the press counts as a swipe even when no move came between.
            if (pressed_scroll_ && (px - down_px_).length() >= drag_threshold_px) swiping_ = true;
            if (swiping_) finish_swipe(px);
            // Compares the buttons found, not the elements hit: pressing a button's label and
            // releasing on its image is still a click.
            if (pressed_button_ && !swiping_ && find_up(top, true) == pressed_button_)
                queue_.push_back({pending::click, pressed_button_});
            // Queued only if the drag began, so a simple tap on a slider changes the value without
            // any drag events.
            if (pressed_slider_ && dragging_) queue_.push_back({pending::end_drag, pressed_slider_});
            pressed_button_ = nullptr;
            pressed_slider_ = nullptr;
            pressed_scroll_ = nullptr;
            dragging_ = false;
            swiping_ = false;
            break;
        }
    }
}

void ui_system::refresh_hits(vec2 px) {
    pointer_px_ = px;
    pointer_hits_stale_ = true;
}

const std::vector<game_object*>& ui_system::hits_under_pointer() {
    if (pointer_hits_stale_) {
        const auto& h = hit_test(pointer_px_);
        // Copied because pointer_event also calls hit_test, which would overwrite the shared list.
        pointer_hits_.assign(h.begin(), h.end());
        pointer_hits_stale_ = false;
    }
    return pointer_hits_;
}

// Queues the events of a complete drag without a pointer. The value changes during the call, so by
// the time the drag handlers run they see the final value.
void ui_system::scripted_slider(game_object& s, float value) {
    if (!s.ui_if() || !s.ui_if()->slider) return;
    queue_.push_back({pending::begin_drag, &s});
    s.ui_if()->slider->set_value(value);
    queue_.push_back({pending::drag, &s});
    queue_.push_back({pending::end_drag, &s});
}

void ui_system::deliver_events() {
    // Handlers may queue more (a click that opens a panel); those wait for the next frame.
    std::vector<pending> q;
    q.swap(queue_);
    for (const pending& p : q) {
        game_object* o = p.target;
        // The target may have been forgotten (null), destroyed or deactivated between queueing and
        // delivery; its event is then dropped.
        if (!o || o->destroyed() || !o->active_in_hierarchy() || !o->ui_if()) continue;
        ui_parts& u = *o->ui_if();
        switch (p.kind) {
            case pending::click:
                if (u.button && u.button->interactable) {
                    auto handlers = u.button->on_click;  // a handler may change the list
                    for (auto& f : handlers) f();
                }
                break;
            case pending::begin_drag:
                if (u.slider && u.slider->interactable)
                    for (auto& f : std::vector(u.slider->on_begin_drag)) f();
                break;
            case pending::drag:
                if (u.slider && u.slider->interactable)
                    for (auto& f : std::vector(u.slider->on_drag)) f();
                break;
            case pending::end_drag:
                if (u.slider && u.slider->interactable)
                    for (auto& f : std::vector(u.slider->on_end_drag)) f();
                break;
        }
    }
    // When no handler queued anything, the old buffer is handed back to save an allocation next
    // time. The swap brings the delivered events back too, so the clear is needed to keep them
    // from running twice.
    if (queue_.empty()) queue_.swap(q), queue_.clear();
}

void ui_system::forget(const game_object& o) {
    if (pressed_button_ == &o) pressed_button_ = nullptr;
    if (pressed_slider_ == &o) pressed_slider_ = nullptr;
    if (pressed_scroll_ == &o) pressed_scroll_ = nullptr;
    // Entries are set to null rather than erased; deliver_events skips them and the order of the
    // rest is kept.
    for (auto& p : queue_)
        if (p.target == &o) p.target = nullptr;
    pointer_hits_.erase(std::remove(pointer_hits_.begin(), pointer_hits_.end(), &o), pointer_hits_.end());
}

}  // namespace vb
