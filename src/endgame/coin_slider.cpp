/*
 * Turns the stored point total into rewards whenever the bar is shown. Each enabling runs
 * show_task, which loads the total into the slider, looks the current task up in a fixed table,
 * dresses the two markers and then tests the half-way mark before the full one. The point total,
 * the task number and a paid flag for each task number live in the preference store, so progress
 * carries over between showings there. start only adds a missing flag, without which no half
 * reward is paid.
 */
#include "endgame/coin_slider.h"

#include <charconv>
#include <iterator>
#include <string_view>

#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"

namespace vb {

namespace {

constexpr std::string_view not_paid = "false";
constexpr std::string_view paid = "true";
constexpr float spent_alpha = 0.5f;

struct reward {
    int icon;
    // The label is not derived from amount, so the two must be changed together.
    const char* text;
    std::string_view key;
    int amount;
};
struct task {
    reward half, full;
};

// Task n is row n - 1. Task 6 is never drawn; it is reached only through a stored number.
constexpr task tasks[] = {
    {{coin_slider::icon_coins, "x10", keys::coin, 10}, {coin_slider::icon_coins, "x30", keys::coin, 30}},
    {{coin_slider::icon_coins, "x50", keys::coin, 50}, {coin_slider::icon_coins, "x80", keys::coin, 80}},
    {{coin_slider::icon_brick_score_reducer, "x3", keys::brick_score_reducer, 3},
     {coin_slider::icon_ten_balls, "x3", keys::ten_ball_add, 3}},
    {{coin_slider::icon_coins, "x25", keys::coin, 25}, {coin_slider::icon_ten_balls, "x5", keys::ten_ball_add, 5}},
    {{coin_slider::icon_brick_score_reducer, "x5", keys::brick_score_reducer, 5},
     {coin_slider::icon_coins, "x100", keys::coin, 100}},
    {{coin_slider::icon_coins, "x10", keys::coin, 10}, {coin_slider::icon_coins, "x30", keys::coin, 30}},
};
constexpr int first_drawn_task = 1;
constexpr int last_drawn_task = 5;

// Floats in log lines in their shortest form, never with an exponent: "60", "3600", "2.5".
std::string float_text(float v) {
    char buf[64];
    // Fixed form needs at most 39 digits before the point or some 50 characters for the tiniest
    // values, so the buffer holds any finite float and the error code goes unread.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

void pay(const reward& r) {
    pref_store& store = prefs();
    store.set_int(r.key, store.get_int(r.key) + r.amount);
}

ui_image* image_of(game_object* o) { return o && o->ui_if() ? o->ui_if()->image.get() : nullptr; }

void set_alpha(game_object* marker, float a) {
    if (ui_image* img = image_of(marker)) img->col.a = a;
}

}  // namespace

void coin_slider::start() {
    const std::string key = task_counter_key(prefs().get_int(keys::coin_slider_task));
    // Only an absent key is written, so a half reward already marked as paid stays paid. The task
    // number is read after the first showing, so if that showing finished a task, this is the key
    // of the newly drawn one.
    if (!prefs().has_key(key)) prefs().set_string(key, not_paid);
}

void coin_slider::on_enable() { show_task(); }

void coin_slider::set_marker(game_object* marker, int icon_index, const char* text) {
    if (!marker) return;
    ui_parts& u = marker->ui();
    if (!u.image) u.make_image();
    // An icon with no entry in task_images leaves the sprite as it was; the label is still set.
    if (icon_index >= 0 && static_cast<size_t>(icon_index) < task_images.size())
        u.image->sprite = task_images[static_cast<size_t>(icon_index)];
    set_label(marker->child(0), text);
}

void coin_slider::show_task() {
    ui_parts& u = object().ui();
    if (!u.slider) u.make_slider(0, 1, 0);
    ui_slider& bar = *u.slider;
    pref_store& store = prefs();
    const int t = store.get_int(keys::coin_slider_task);
    // The slider clamps to its range, and the equality test for a full bar below relies on that:
    // with a maximum of 1000, a stored 1250 reads as 1000.
    bar.set_value(static_cast<float>(store.get_int(keys::coin_slider)));
    log_line("task.......", t, "..........slidervalue....", float_text(bar.value), "....", float_text(bar.max_value));
    if (t < 1 || t > static_cast<int>(std::size(tasks))) return;
    const task& current = tasks[t - 1];
    set_marker(half_score, current.half.icon, current.half.text);
    set_marker(full_score, current.full.icon, current.full.text);

    const std::string key = task_counter_key(t);
    // A full bar passes this test too, so task 1 with its half still unpaid pays 10 and then 30
    // coins in one showing.
    if (bar.value >= bar.max_value / 2 && store.get_string(key) == not_paid) {
        pay(current.half);
        set_alpha(half_score, spent_alpha);
        store.set_string(key, paid);
    }
    if (bar.value == bar.max_value) {
        pay(current.full);
        set_alpha(full_score, spent_alpha);
        // The upper bound is exclusive, hence the + 1. The draw may repeat the task just finished.
        const int next = eng().random().range(first_drawn_task, last_drawn_task + 1);
        store.set_int(keys::coin_slider_task, next);
        store.set_int(keys::coin_slider, 0);
        // Both markers light up again in the half-way marker's colour for the next task; they
        // keep this task's icons and texts until the bar is shown again.
        if (ui_image* half = image_of(half_score)) {
            const color c{half->col.r, half->col.g, half->col.b, 1.f};
            half->col = c;
            if (ui_image* full = image_of(full_score)) full->col = c;
        }
        bar.set_value(0);
        log_line("task.....", next);
    }
}

}  // namespace vb
