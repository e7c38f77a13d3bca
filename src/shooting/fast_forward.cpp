/*
 * Drives a small per-frame state machine: flying_ and flight_started_at_ record the current
 * flight, and the engine's game speed is the single source for what the label shows. update()
 * opens a flight, reveals the button once the flight is old enough and falls back to reset() when
 * volley_in_flight() turns false. press() and volley_over() change the speed from outside that
 * loop, and shown_speed_ lets update() notice a change and redraw the caption.
 */
#include "shooting/fast_forward.h"

#include "gameplay/game_manager.h"
#include "shooting/ball_controller.h"
#include "sound/audio_manager.h"

namespace vb {

fast_forward* fast_forward::instance = nullptr;

namespace {

const char* speed_text(float speed) {
    if (speed >= 4.f) return "4x";
    if (speed >= 2.f) return "2x";
    return "1x";
}

}  // namespace

void fast_forward::awake() {
    if (!instance) instance = this;
}

void fast_forward::on_destroy() {
    if (instance == this) instance = nullptr;
}

void fast_forward::start() { reset(); }

bool fast_forward::volley_in_flight() const {
    const ball_controller* bc = ball_controller::Instance;
    const game_manager* gm = game_manager::instance;
    if (!bc || !gm) return false;
    const bool flying = bc->current_ball_state == ball_state::fire || bc->current_ball_state == ball_state::wait;
    // These two tests end the flight even while the shot state still reads fire or wait.
    return flying && !gm->balls_fall_down_activate && !gm->level_completed();
}

double fast_forward::flight_seconds() const { return flying_ ? eng().time().time - flight_started_at_ : 0.0; }

void fast_forward::update() {
    const bool button_up = button && button->active_self();
    if (!volley_in_flight()) {
        // The condition keeps reset() from running on every idle frame: it runs for a flight that
        // has just ended or a button still showing, and otherwise the game speed is left alone.
        if (flying_ || button_up) reset();
        return;
    }
    if (!flying_) {
        // A touch release fires in this frame's updates, before this one: its first ball leaves
        // at this frame's time. (A slider release fires after the updates and is seen a frame
        // later.)
        flying_ = true;
        flight_started_at_ = eng().time().time;
    }
    if (!button_up && flight_seconds() >= show_after_seconds) show(button, true);
    if (shown_speed_ != eng().game_speed()) refresh_label();
}

void fast_forward::press() {
    play_click();
    if (!volley_in_flight()) return;
    const float s = eng().game_speed();
    eng().set_game_speed(s < 2.f ? 2.f : s < 4.f ? 4.f : 1.f);
    refresh_label();
}

void fast_forward::volley_over() {
    if (engine* e = engine::current_if()) e->set_game_speed(1);
    if (instance) instance->reset();
}

void fast_forward::reset() {
    flying_ = false;
    eng().set_game_speed(1);
    show(button, false);
    refresh_label();
}

void fast_forward::refresh_label() {
    shown_speed_ = eng().game_speed();
    set_label(label, speed_text(shown_speed_));
}

}  // namespace vb
