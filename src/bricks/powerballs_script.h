#pragma once
// The power-ball pick-up ("powerball"): sets game_manager::power_balls_activate, so fired balls
// deal a brick's whole health and the next volley is released slower, bigger and higher. The
// shot controller ends the effect with the last ball of a volley (or the fall-down booster).
//
// No effect while chance is active, while the entering ball has split, or once power balls are
// already active; the pick-up is used up in every case. "POWER BALL TRIGGRED" is logged for
// every entering object, ball or not. A "Ball" without ball_common_script counts as not split.
#include "engine/engine.h"

namespace vb {

class powerballs_script : public behaviour {
public:
    void on_trigger_enter(game_object& other) override;
};

}  // namespace vb
