#pragma once
// The extra-ball pick-up ("Extra_ball_powerups"): a fired ball that enters it adds one ball to
// the shown count and one entry to game_manager::extra_balls, so every later volley of the game
// is one ball longer. Never blocked by another effect; used up by the first ball.
//
// Only "Extra_Balls" counts (not "Ball"). The entry only counts: it may be empty when the pool
// is dry, and it is never fired itself.
#include "engine/engine.h"

namespace vb {

class add_balls : public behaviour {
public:
    void on_trigger_enter(game_object& other) override;
};

}  // namespace vb
