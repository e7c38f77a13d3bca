#pragma once
// The chance pick-up ("Chance"): gives every ball in flight chance mark 2, a second pass at the
// bottom (Ball_stoper), and sets game_manager::chance_balls_activate until the end of the volley.
//
// No effect while power balls are active, while the entering ball has split, or once chance is
// already active; the pick-up is used up in every case. ball_common_script takes the same
// pick-up from the ball's side: whichever handler runs first takes it, and the other one then
// only finds the flag set (or the pick-up already off, and is not called).
//
// A "Ball" without ball_common_script has no split mark and counts as not split.
#include "engine/engine.h"

namespace vb {

class Chance_PowerUp : public behaviour {
public:
    void on_trigger_enter(game_object& other) override;
};

}  // namespace vb
