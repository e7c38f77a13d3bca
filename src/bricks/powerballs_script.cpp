/*
 * Spends the pick-up on the first ball to enter: at most it raises one flag on the shared
 * game_manager, which other code reads, then it leaves the board list and switches off.
 */
#include "bricks/powerballs_script.h"

#include <algorithm>
#include <string>

#include "gameplay/game_manager.h"
#include "shooting/ball_common_script.h"
#include "sound/audio_manager.h"

namespace vb {

void powerballs_script::on_trigger_enter(game_object& other) {
    log_line("POWER BALL TRIGGRED");
    if (other.tag != "Ball" && other.tag != "Extra_Balls") return;
    log_line("POWER BALL colliding : ", other.tag);
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
    game_manager* gm = game_manager::instance;
    if (gm) {
        const auto* marks = other.get_behaviour<ball_common_script>();
        const bool split = marks && marks->double_activate;
        // All three conditions must hold; with chance active, for instance, the flag stays as it
        // was while the removal below still runs.
        if (!gm->chance_balls_activate && !split && !gm->power_balls_activate) {
            gm->power_balls_activate = true;
            log_line("POWER BAll Activated : ", true_false(gm->power_balls_activate));
        }
        auto& board = gm->bricks_in_scene;
        board.erase(std::remove(board.begin(), board.end(), &object()), board.end());
    }
    object().set_active(false);
}

}  // namespace vb
