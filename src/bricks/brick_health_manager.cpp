#include "bricks/brick_health_manager.h"

#include <algorithm>
#include <array>

#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"

namespace vb {

namespace {

// One band: every health from the previous band's top + 1 up to `top` takes `index`.
struct band {
    int top;
    int index;
};

// The last entry of each table stands for "this and more"; its top is never compared.
constexpr int open_top = 0x7fffffff;

constexpr std::array<band, 16> arcade_bands{{{6, 0},
                                             {15, 1},
                                             {30, 2},
                                             {45, 3},
                                             {58, 4},
                                             {77, 5},
                                             {90, 6},
                                             {122, 7},
                                             {138, 8},
                                             {150, 9},
                                             {170, 10},
                                             {185, 11},
                                             {195, 12},
                                             {210, 13},
                                             {250, 14},
                                             {open_top, 0}}};

// Odd on purpose: 105-113 is nine wide and 122-130 falls back to index 1. Every level's look
// follows from these edges, so they are not to be evened out.
constexpr std::array<band, 17> level_bands{{{8, 0},
                                            {16, 1},
                                            {24, 2},
                                            {32, 3},
                                            {40, 4},
                                            {48, 5},
                                            {56, 6},
                                            {64, 7},
                                            {72, 8},
                                            {80, 9},
                                            {88, 10},
                                            {96, 11},
                                            {104, 12},
                                            {113, 13},
                                            {121, 14},
                                            {130, 1},
                                            {open_top, 8}}};

// Hundred-balls bricks above 32 keep whatever colour they had.
constexpr std::array<band, 7> hundred_bands{{{7, 0}, {12, 2}, {17, 4}, {22, 8}, {27, 9}, {32, 12}, {open_top, -1}}};

template <size_t N>
int lookup(const std::array<band, N>& table, int health) {
    for (const band& b : table)
        if (health <= b.top) return b.index;
    return -1;
}

}  // namespace

int brick_health_manager::band_index(const std::string& mode, int health) {
    if (health <= 0) return -1;
    if (mode == keys::mode_arcade) return lookup(arcade_bands, health);
    if (mode == keys::mode_level) return lookup(level_bands, health);
    if (mode == keys::mode_hundred) return lookup(hundred_bands, health);
    return -1;
}

namespace {
// Per thread, as the frame pool is.
thread_local std::size_t bricks_awake = 0;
thread_local std::size_t hit_frame_bytes = 0;
}  // namespace

void brick_health_manager::awake() {
    if (bricks_awake++ > 0) return;
    hit_frame_bytes = hit_animation_end().frame_bytes();  // never started: nothing of it runs
    routine_frames::reserve(hit_frame_bytes, hit_animations_with_room);
}

void brick_health_manager::on_destroy() {
    if (--bricks_awake == 0) routine_frames::release(hit_frame_bytes, hit_animations_with_room);
}

void brick_health_manager::on_enable() {
    if (game_manager* gm = game_manager::instance) brick_health = gm->level;
    // A pooled brick broken mid-hit lost the routine that would have ended its animation.
    touch_anim_paly = false;
    if (game_object* overlay = object().child(0)) {
        overlay->anim().set_bool("is_play", false);
        overlay->set_local_scale({1, 1, 1});
    }
}

void brick_health_manager::start() {
    game_manager* gm = game_manager::instance;
    if (gm && prefs().get_string(keys::level) == keys::mode_arcade && !special_brick) brick_health = gm->level;
    brick_sprite = &object().sprite();
    set_label(brick_health_text, std::to_string(brick_health));
    color_change();
}

void brick_health_manager::on_collision_enter(game_object& other) {
    if (other.tag != "Extra_Balls" || brick_health < 2) return;
    touch_anim_paly = true;
    if (game_object* overlay = object().child(0)) overlay->anim().set_bool("is_play", true);
    // No guard against a running one: each hit ends its own second, so the earliest hit of a
    // burst is the one that stops the animation.
    start_routine(hit_animation_end());
}

routine brick_health_manager::hit_animation_end() {
    co_await wait_seconds{1.f};
    if (game_object* overlay = object().child(0)) {
        overlay->anim().set_bool("is_play", false);
        overlay->set_local_scale({1, 1, 1});
    }
    touch_anim_paly = false;
}

void brick_health_manager::take_damage(int damagetotake, game_object* /*obj*/) {
    game_manager* gm = game_manager::instance;
    if (gm) gm->game_count_start = true;
    brick_health -= damagetotake;
    color_change();

    if (brick_health <= 0) {
        if (gm) destroyed_bookkeeping(*gm);
        object().set_active(false);
    }

    if (gm) gm->update_slider();
}

void brick_health_manager::destroyed_bookkeeping(game_manager& gm) {
    if (!gm.brick_score_reducer_flag) {
        ++gm.touch_brick_counter;
        const int points = gm.touch_brick_counter * 10;
        gm.level_score_counter += points;

        resources& res = eng().res();
        const std::string mode = prefs().get_string(keys::level);
        if (mode == keys::mode_level || mode == keys::mode_hundred) {
            if (const object_template* t = res.find_template("score_text")) {
                // The local position: the board holders stand at the origin, so it is where the
                // brick is, and the pop-up itself has no parent.
                game_object& popup = eng().instantiate(*t, object().local_position(), 0.f);
                game_object* holder = popup.child(0);
                set_label(holder ? holder->child(0) : nullptr, std::to_string(points));
            }
        }
        const char* particles = object().tag == "brick" ? "brick_partical" : "triangle_brick_partical";
        if (const object_template* t = res.find_template(particles)) eng().instantiate(*t, object().position(), 0.f);
    }
    // Outside the reducer test on purpose: the score label pulses for every broken brick, paid
    // or not.
    if (gm.score_text) {
        animator& a = gm.score_text->anim();
        a.set_trigger("not_play");
        a.set_trigger("is_play");
    }
    auto& board = gm.bricks_in_scene;
    if (auto it = std::find(board.begin(), board.end(), &object()); it != board.end()) board.erase(it);
}

void brick_health_manager::color_change() {
    // The row generator colours pooled bricks before their start step; a template that does not
    // wire brick_sprite would otherwise leave them grey, so fall back to the object's own sprite.
    sprite_renderer& own = brick_sprite ? *brick_sprite : object().sprite();
    const std::string mode = prefs().get_string(keys::level);
    if (mode == keys::mode_arcade && special_brick) {
        own.tint = special_brick_color;
    } else {
        const int index = band_index(mode, brick_health);
        // A palette too short for its band is a template fault; the colour is then left alone.
        if (index >= 0 && static_cast<size_t>(index) < colors.size()) own.tint = colors[static_cast<size_t>(index)];
    }
    if (game_object* overlay = object().child(0)) overlay->sprite().tint = own.tint;
    set_label(brick_health_text, std::to_string(brick_health));
}

}  // namespace vb
