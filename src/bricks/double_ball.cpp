/*
 * Answers a fired ball's entry by asking game_manager for one extra ball, then takes the pick-up
 * out of the shared board list and switches it off. Foreign objects and already split balls return
 * before anything changes.
 */
#include "bricks/double_ball.h"

#include <algorithm>

#include "gameplay/game_manager.h"
#include "shooting/ball_common_script.h"
#include "sound/audio_manager.h"

namespace vb {

void double_ball::start() { is_active = false; }

void double_ball::on_trigger_enter(game_object& other) {
    if (other.tag != "Extra_Balls") return;
    auto* marks = other.get_behaviour<ball_common_script>();
    if (marks && marks->double_activate) return;
    log_line("Collision with Double BAll detected");
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
    game_manager* gm = game_manager::instance;
    if (gm) {
        if (!gm->chance_balls_activate && !gm->power_balls_activate) {
            // A ball without ball_common_script still splits, but carries no mark to stop a second
            // split.
            if (marks) marks->double_activate = true;
            is_active = true;
            gm->instatiate_instant_ball(&other);
        }
        auto& board = gm->bricks_in_scene;
        board.erase(std::remove(board.begin(), board.end(), &object()), board.end());
    }
    object().set_active(false);
}

}  // namespace vb
