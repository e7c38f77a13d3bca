#pragma once
// Fast-forward for a long volley. Once the volley has been in flight for `show_after_seconds`
// of game time, `button` (in the bottom bar, where the aiming slider stands while aiming) shows;
// each press steps the engine's game speed 1x -> 2x -> 4x -> 1x, and the button's `label` reads
// the speed. The volley's end (every ball home, the fall-down booster, a completed level, a
// loss, the end of the hundred balls) sets the speed back to 1 and hides the button.
//
// The speed is the engine's game speed, not its time scale: panels that freeze time (pause,
// settings, help) set the time scale to 0 and back to 1, and the volley then runs on at the
// speed it had. Physics keeps its fixed step, only taking more of them a frame, so a volley at
// 4x ends as it would at 1x.
//
// Traps: lives on an object that stays active (the button is hidden most of the time, and a
// hidden object gets no update). volley_over() is called where a volley ends, so that the
// speed is 1 before anything after the end (the continue offer, the panels' waits) runs; the
// per-frame check only catches up the button.
#include "engine/engine.h"

namespace vb {

class fast_forward : public behaviour {
public:
    static fast_forward* instance;

    game_object* button = nullptr;  // "fast_forward_btn"
    game_object* label = nullptr;   // its caption: "1x", "2x" or "4x"

    static constexpr float show_after_seconds = 5.f;

    void awake() override;
    void on_destroy() override;
    void start() override;
    void update() override;

    // The button's click: the next speed, while a volley is in flight.
    void press();
    // A volley ended: speed 1, the button hidden. Safe without an instance.
    static void volley_over();
    // The volley in flight and its flight time in game seconds (0 when none flies).
    bool volley_in_flight() const;
    double flight_seconds() const;

private:
    void reset();
    void refresh_label();
    bool flying_ = false;
    double flight_started_at_ = 0;  // game clock
    float shown_speed_ = 0;         // what the label reads
};

}  // namespace vb
