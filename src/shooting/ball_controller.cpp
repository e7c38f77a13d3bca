/*
 * Runs a shot from the launch ball as a state machine in ball_fun(): aim, fire, wait, endshot and
 * back to aim. A press arms the shot, and its release turns the aim point held by Line_manager
 * into a direction; a repeating timer then takes one pooled ball per tick and sends it off. The
 * catcher, Ball_stoper, sets the wait state and calls ball_fun() as balls come home, and an empty
 * balls_in_scene ends the shot. Whoever changes current_ball_state calls ball_fun() next, because
 * the state's work is done there. Booster flags and ball lists are shared through game_manager.
 */
#include "shooting/ball_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/play_layout.h"
#include "bricks/both_destroyer.h"
#include "bricks/brick_health_manager.h"
#include "bricks/row_column_destroyer.h"
#include "endgame/End_Game_manager.h"
#include "gameplay/game_manager.h"
#include "gameplay/object_polling.h"
#include "saved/saved_keys.h"
#include "shooting/Ball_stoper.h"
#include "shooting/Line_manager.h"
#include "shooting/fast_forward.h"
#include "shop/shop_panel_script.h"
#include "sound/audio_manager.h"

namespace vb {

ball_controller* ball_controller::Instance = nullptr;

namespace {

constexpr float slider_floor_y = -4.2f;
constexpr float aim_reach = 10.f;
constexpr float power_lift_y = 0.1f;
constexpr float power_period_seconds = 0.04f;
constexpr float normal_period_seconds = 0.02f;
constexpr float label_offset_x = 1.5f;
constexpr vec3 power_scale{0.45f, 0.45f, 0.45f};
constexpr vec3 plain_scale{0.3f, 0.3f, 0.3f};
// Entries put into extra_balls at start. A volley is as long as that list, while game_manager
// shows 4 / 50 / 100: level and hundred-balls volleys fire one ball more than they show.
constexpr int arcade_volley = 4;
constexpr int level_volley = 51;
constexpr int hundred_volley = 101;

// Appended rather than "x" + to_string(n): g++ 12 warns falsely (-Wrestrict) on the latter.
std::string count_text(long long n) {
    std::string s = "x";
    s += std::to_string(n);
    return s;
}

// A vector of almost no length gives zero instead of a division by zero, so a target on the launch
// point leaves the aim point there until the floor is applied.
vec3 unit3(vec3 v) {
    const float l = v.length();
    return l > 1e-9f ? vec3{v.x / l, v.y / l, v.z / l} : vec3{};
}

// Reaches only the object's first collider; colliders on child objects need their own call. A null
// object or one without a collider is skipped.
void switch_collider(game_object* o, bool on) {
    if (!o) return;
    if (collider* c = o->get_collider(0)) c->set_enabled(on);
}

void set_interactable(game_object* button, bool on) {
    if (button && button->ui_if() && button->ui_if()->button) button->ui_if()->button->interactable = on;
}

}  // namespace

const char* ball_state_name(ball_state s) {
    switch (s) {
        case ball_state::aim: return "aim";
        case ball_state::fire: return "fire";
        case ball_state::wait: return "wait";
        case ball_state::endshot: return "endshot";
        case ball_state::endGame: return "endGame";
    }
    return "?";
}

// --- lifecycle -----------------------------------------------------------------------------

void ball_controller::awake() {
    // Claims the slot only when it is empty, while start() takes it regardless; until then an
    // earlier controller may still be the one others see.
    if (!Instance) Instance = this;
}

void ball_controller::on_destroy() {
    // The check keeps an old controller's destruction from wiping out a newer one that has already
    // registered.
    if (Instance == this) Instance = nullptr;
}

void ball_controller::start() {
    object_pool = object_polling::instance;
    stoper = ball_stoper ? ball_stoper->get_behaviour<Ball_stoper>() : nullptr;
    if (!stoper) stoper = eng().find_behaviour<Ball_stoper>();
    E_manager = End_Game_manager::instance;
    // A later scene's controller replaces whatever an earlier one left behind.
    Instance = this;
    if (!ball) ball = object().body();
    if (!game_Manager) game_Manager = game_manager::instance;
    if (!ball_ring) ball_ring = object().find_child("ball_ring");

    // The references above have to be filled first: this first aim step already shows the ring and
    // moves the aim line to the launch ball.
    current_ball_state = ball_state::aim;
    ball_fun();

    // A mode that matches none of the three leaves the volley at 0: extra_balls gets no entries
    // here and the launch ball keeps its collider.
    game_manager* gm = game_manager::instance;
    const std::string m = prefs().get_string(keys::level);
    int volley = 0;
    if (m == keys::mode_arcade)
        volley = arcade_volley;
    else if (m == keys::mode_level)
        volley = level_volley;
    else if (m == keys::mode_hundred)
        volley = hundred_volley;
    if (volley > 0) {
        // The launch ball only sits at the launch point; it must not bounce the volley.
        switch_collider(&object(), false);
        // release_ball() reads only the length of this list and asks the pool again for each shot,
        // so a null entry still counts as one tick of the volley.
        if (gm)
            for (int i = 0; i < volley; ++i)
                gm->extra_balls.push_back(object_pool ? object_pool->get_pooled_object("Extra_Balls") : nullptr);
    }
    show(object().child(2), false);
    if (gm) gm->set_ball(&object());
}

// --- per frame ------------------------------------------------------------------------------

void ball_controller::update() {
    game_manager* gm = game_manager::instance;
    if (!gm) return;
    // At aim the ring follows the booster flags every frame: the end of the wait step, which
    // runs after the aim step it leads to, hides the ring that step has just shown.
    if (current_ball_state == ball_state::aim) set_ring();
    const input_state& in = eng().input();
    auto shop_open = [gm] {
        shop_panel_script* shop = gm->shop_panel ? gm->shop_panel->get_behaviour<shop_panel_script>() : nullptr;
        return shop && shop->is_panel_true;
    };
    // A press arms the shot only at aim, at normal speed and with no panel in the way. Running the
    // aim step again sets touch_screen, which the release needs along with ball_release_flag, and
    // picks up a booster switched on since the last aim step.
    if (in.pointer_down && !gm->Check_ui() && eng().time_scale() == 1.f && !shop_open() &&
        current_ball_state == ball_state::aim && !gm->game_play && gm->tap_to_start_game && !gm->level_completed()) {
        gm->game_pause = false;
        ball_release_flag = true;
        gm->gamestart = true;
        ball_fun();
        return;
    }
    if (in.pointer_up && touch_screen && eng().time_scale() == 1.f && !gm->game_pause && ball_release_flag) {
        // Letting go over the UI drops the aim without firing. Both flags fall either way, so a
        // new press is needed before another release can fire.
        if (!gm->Check_ui()) {
            launched = false;
            Release_mouse(&object());
        }
        ball_release_flag = false;
        touch_screen = false;
    }
}

// --- firing ---------------------------------------------------------------------------------

void ball_controller::Release_mouse(game_object* /*player_ball*/) {
    // Cleared before any of the early returns, so that the first ball collected from the new
    // volley fixes the next launch point.
    if (stoper) stoper->first_ball_touch = false;
    log_line("1...lauched", true_false(launched));
    if (launched) return;
    log_line("2...............");
    if (!manage) return;
    const vec3 send_pos = manage->send_pos;
    // Letting go at or below this height fires nothing and leaves the state at aim, which lets the
    // player call off a shot by dragging down.
    if (ball_bg && !(send_pos.y > ball_bg->position().y)) return;
    // Hidden while the volley flies; the catcher shows it again at the new launch point when the
    // first ball is collected.
    object().sprite().visible = false;
    fire_toward(send_pos.xy(), false);
}

// The caller has to clear launched beforehand: unlike the finger's path through update(), nothing
// here resets it, and a set flag drops the shot.
void ball_controller::Release_mouse_by_slider(game_object* /*player_ball*/) {
    if (stoper) stoper->first_ball_touch = false;
    if (launched) return;
    if (!manage) return;
    // The slider has already hidden the launch ball, and its aim may lie below the launch area.
    fire_toward(manage->send_pos.xy(), true);
}

void ball_controller::fire_toward(vec2 target_world, bool from_slider) {
    game_manager* gm = game_manager::instance;
    const vec3 launch = object().position();
    mouse_end_pos = {target_world.x, target_world.y, play_layout::plane_z};
    // Taken in 3D on purpose: a launch ball off the play plane tilts the aim.
    const vec3 u = unit3(mouse_end_pos - launch);
    // The floor is applied to a point 10 units out, not to the angle, so the reach decides how
    // flat a low shot becomes. From (0, -4) on the play plane toward (3, -8) the unit vector is
    // (0.6, -0.8) and p is (6, -12); the slider's floor lifts it to (6, -4.2), and dir comes out
    // near (0.999, -0.033).
    p = (launch + u * aim_reach).xy();
    if (from_slider) {
        if (p.y < slider_floor_y) p.y = slider_floor_y;
    } else if (gm && gm->estimate_object) {
        const float floor_y = gm->estimate_object->position().y;
        if (p.y < floor_y) p.y = floor_y;
    }
    dir = (p - launch.xy()).normalized();
    launched = true;
    // A copy, because the catcher moves the launch ball as soon as the first ball is home, while
    // later balls of the same volley may still have to leave from the old point.
    ball_launch_position = launch;
    current_ball_state = ball_state::fire;
    ball_fun();

    // Read once for the whole volley, whose last tick clears the flag. The first ball leaves
    // without delay, so 51 balls at 0.02 s take nominally 1 s from first to last, and 2 s at the
    // power period.
    const bool power = gm && gm->power_balls_activate;
    if (!from_slider) log_line(power ? "3..............." : "2>>>>>>>...............");
    invoke_repeating(
        "release_ball", [this] { release_ball(); }, 0.f, power ? power_period_seconds : normal_period_seconds);
}

void ball_controller::release_ball() {
    game_manager* gm = game_manager::instance;
    if (!gm) {
        cancel_invoke("release_ball");
        counter = 0;
        return;
    }
    // Counts ticks, not balls. The volley ends when this exactly equals the size of extra_balls,
    // so the list needs at least one entry and must not shrink below the count while the timer
    // runs.
    ++counter;
    // With the fall-down booster on, no ball is taken and control drops to the cleanup below,
    // which cuts the volley short at this tick.
    if (!gm->balls_fall_down_activate) {
        object_polling* pool = object_pool ? object_pool : object_polling::instance;
        if (game_object* b = pool ? pool->get_pooled_object("Extra_Balls") : nullptr) {
            gm->set_ball(b);
            // Activation runs the ball's on_enable, which switches its collider back on after the
            // catcher switched it off.
            b->set_active(true);
            // The ball stays listed until the catcher collects it; the wait step relies on this
            // list for its count and to tell when the shot is over.
            gm->balls_in_scene.push_back(b);
            b->set_local_scale(ball_scale);
            vec3 at = ball_launch_position;
            if (gm->power_balls_activate) at.y += power_lift_y;
            b->set_position(at);
            const vec3 v{launch_speed * dir.x, launch_speed * dir.y, 0};
            if (rigid_body* rb = b->body()) rb->set_velocity(v);
            gm->store_velocity = v;
        }
        // A pool that ran dry still counts the tick, so the volley just comes out shorter.
        if (counter != static_cast<int>(gm->extra_balls.size())) return;
    }
    // The power booster ends with the last ball fired, whereas chance_balls_activate lasts until
    // end_shot(), after the balls are back.
    gm->power_balls_activate = false;
    cancel_invoke("release_ball");
    counter = 0;
}

// --- the shot state machine -----------------------------------------------------------------

void ball_controller::ball_fun() {
    // Does the work of the current state and may call itself when one state leads straight to the
    // next. While game_play is set it does nothing, so a state change made then has no effect
    // until a later call.
    game_manager* gm = game_manager::instance;
    if (!gm || gm->game_play) return;
    // release_ball() hands the manager each pooled ball in turn; this points it back at the launch
    // ball.
    gm->set_ball(&object());
    switch (current_ball_state) {
        case ball_state::aim:
            gm->num_of_extraballs_in_game_view = gm->num_of_extraballs;
            // The aim line is traced from its own object's position, so that object has to follow
            // the launch ball to each new launch point.
            if (manage) manage->object().set_position(object().position());
            touch_screen = true;
            show(gm->alert_image, gm->alert_show);
            set_ring();
            place_count_label();
            show(gm->total_balls, true);
            set_label(gm->total_balls, count_text(gm->num_of_extraballs));
            // The power scale leaves normal_Ball_Scale alone, since the catcher uses it to shrink
            // collected balls back to their usual size.
            if (gm->power_balls_activate) {
                ball_scale = power_scale;
                log_line("************Ball Scale");
            } else {
                ball_scale = plain_scale;
                normal_Ball_Scale = plain_scale;
            }
            break;

        case ball_state::fire:
            show(gm->alert_image, false);
            show_ring(gm->chance_balls_activate ? "chanceball_ring" : nullptr);
            show(gm->total_balls, false);
            if (gm->balls_fall_down_activate) {
                current_ball_state = ball_state::wait;
                ball_fun();
            }
            break;

        case ball_state::wait:
            show(gm->alert_image, false);
            object().sprite().visible = true;
            // This is checked again as each glide ends. On the first collected ball the catcher
            // calls in while that ball is still listed, so that call cannot end the shot.
            if (gm->balls_in_scene.empty()) {
                // Every ball is home: whatever follows (the advance, a loss, a completion) runs
                // at normal speed.
                fast_forward::volley_over();
                gm->touch_brick_counter = 0;
                if (gm->mode() == keys::mode_level) gm->check_game_complete();
                current_ball_state = ball_state::endshot;
                // Runs the whole end of the shot (and the aim it leads to) before the refresh below.
                ball_fun();
            }
            show_ring(gm->chance_balls_activate ? "chanceball_ring" : nullptr);
            place_count_label();
            show(gm->total_balls, true);
            // Shows how many balls are back: with 4 in the volley and 3 still listed, it reads x1.
            // The cast keeps the subtraction signed; in size_t a result below zero would wrap to a
            // huge number.
            set_label(gm->total_balls,
                      count_text(gm->num_of_extraballs - static_cast<long long>(gm->balls_in_scene.size())));
            break;

        case ball_state::endshot: end_shot(*gm); break;

        case ball_state::endGame: break;
    }
}

void ball_controller::end_shot(game_manager& gm) {
    show(gm.alert_image, false);
    if (gm.mode() == keys::mode_hundred) {
        End_Game_manager* end = E_manager ? E_manager : End_Game_manager::instance;
        // This call has to leave the endshot state or set game_play, or the ball_fun() at the end
        // would come straight back here.
        if (end)
            end->game_over_another();
        else
            current_ball_state = ball_state::endGame;  // without it the ball_fun below would loop
    } else {
        // Set before the board advances, so that a state set during that call is not overwritten.
        current_ball_state = ball_state::aim;
        gm.advance_board();
        // Takes back ten added balls after one shot, from the count and the list alike: 14 entries
        // go back to 4. Clearing the flag keeps it from happening again next time.
        if (gm.Add_balls) {
            gm.Add_balls = false;
            gm.num_of_extraballs -= 10;
            gm.num_of_extraballs_to_fire = gm.num_of_extraballs;
            set_label(gm.total_balls, count_text(static_cast<long long>(gm.extra_balls.size())));
            // Keeps the erased range inside the list when fewer than ten entries are left.
            const auto n = std::min<size_t>(10, gm.extra_balls.size());
            gm.extra_balls.erase(gm.extra_balls.begin(), gm.extra_balls.begin() + static_cast<std::ptrdiff_t>(n));
        }
        gm.chance_balls_activate = false;
        collect_spent_destroyers();
        gm.balls_fall_down_activate = false;
        // The fall-down booster switched these off so the balls could drop through the board.
        for (game_object* o : gm.bricks_in_scene) {
            if (!o) continue;
            switch_collider(o, true);
            // A triangle also has colliders on two child objects, which the call on the brick
            // itself does not reach.
            if (game_manager::is_triangle_kind(o->tag)) {
                switch_collider(o->child(1), true);
                switch_collider(o->child(2), true);
            }
        }
        place_count_label();
        gm.num_of_extraballs_to_fire = gm.num_of_extraballs;
    }
    set_interactable(gm.extra_ball_add_btn_level, true);
    set_interactable(gm.extra_ball_add_btn_arcade, true);
    set_interactable(gm.fall_down_btn, true);
    ball_fun();
}

// Collected in one scan and removed after it, so the scan never walks a list it is shrinking.
void ball_controller::collect_spent_destroyers() {
    game_manager* gm = game_manager::instance;
    if (!gm) return;
    std::vector<game_object*> spent;
    for (game_object* o : gm->bricks_in_scene) {
        if (!o) continue;
        if (o->tag == "row_destroyer" || o->tag == "column_destroyer") {
            auto* d = o->get_behaviour<row_column_destroyer>();
            if (!d || !d->used_obj) continue;
            // Reset before the object is put away, so it would not count as spent if it came back
            // onto the board.
            d->used_obj = false;
            spent.push_back(o);
        } else if (o->tag == "row_column_destroyer") {
            auto* d = o->get_behaviour<both_destroyer>();
            if (!d || !d->used_obj) continue;
            d->used_obj = false;
            spent.push_back(o);
        }
    }
    for (game_object* o : spent) {
        o->set_active(false);
        gm->forget_brick(o);
    }
}

// --- the ring and the count label -----------------------------------------------------------

void ball_controller::set_ring() {
    // Power wins when both boosters are on; with neither, the ring is hidden.
    game_manager* gm = game_manager::instance;
    if (!gm) return;
    if (gm->power_balls_activate)
        show_ring("powerball_ring");
    else if (gm->chance_balls_activate)
        show_ring("chanceball_ring");
    else
        show_ring(nullptr);
}

void ball_controller::show_ring(const char* sprite) {
    if (!ball_ring) return;
    if (sprite) ball_ring->sprite().sprite = sprite;
    show(ball_ring, sprite != nullptr);
}

void ball_controller::place_count_label() {
    game_manager* gm = game_manager::instance;
    game_object* label = gm ? gm->total_balls : nullptr;
    if (!label) return;
    // The label sits on the side of the launch ball that faces the middle of the field.
    const vec3 lp = label->local_position();
    // At x = 2 the label goes to -1.5 and at x = -2 to 1.5; a ball exactly in the middle has it on
    // the left.
    const float x = object().position().x >= 0 ? -label_offset_x : label_offset_x;
    label->set_local_position({x, lp.y, lp.z});
}

// --- contacts of the launch ball ------------------------------------------------------------

void ball_controller::on_collision_enter(game_object& other) { launch_ball_contact(other); }
void ball_controller::on_trigger_enter(game_object& other) { launch_ball_contact(other); }

// In the three known modes start() switches off the launch ball's first collider, leaving these
// pick-ups to the fired balls' own script.
void ball_controller::launch_ball_contact(game_object& other) {
    game_manager* gm = game_manager::instance;
    if (!gm || gm->balls_fall_down_activate) return;
    const std::string& tag = other.tag;
    if (tag == "Star") {
        play_touch_powerup();
        other.set_active(false);
        gm->increase_star_score();
    } else if (tag == "Chance") {
        // Only removes the pick-up: no ball is marked and chance_balls_activate stays as it was,
        // unlike when a fired ball takes it.
        play_touch_powerup();
        gm->forget_brick(&other);
        other.set_active(false);
    } else if (tag == "brick_score_reducer") {
        play_touch_powerup();
        other.set_active(false);
        // Straight off the health, not take_damage: nothing is scored and nothing leaves the board.
        for (game_object* o : gm->bricks_in_scene) {
            if (!o || !game_manager::is_brick_kind(o->tag)) continue;
            if (auto* h = o->get_behaviour<brick_health_manager>()) h->brick_health -= 5;
        }
    } else if (tag == "double_balls") {
        play_touch_powerup();
        other.set_active(false);
    }
}

}  // namespace vb
