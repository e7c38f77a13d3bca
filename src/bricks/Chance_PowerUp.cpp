/*
 * Handles a ball's entry in one pass: the pick-up leaves the board list, the balls in flight are
 * marked unless another effect rules it out, and the object goes inactive last, even when there is
 * no game_manager.
 */
#include "bricks/Chance_PowerUp.h"

#include <algorithm>

#include "gameplay/game_manager.h"
#include "shooting/ball_common_script.h"
#include "sound/audio_manager.h"

namespace vb {

void Chance_PowerUp::on_trigger_enter(game_object& other) {
    if (other.tag != "Ball" && other.tag != "Extra_Balls") return;
    log_line("CHANCE SCRIPT : Collision with Chance detected");
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
    log_line("CHANCE SCRIPT : call");
    game_manager* gm = game_manager::instance;
    if (gm) {
        auto& board = gm->bricks_in_scene;
        board.erase(std::remove(board.begin(), board.end(), &object()), board.end());
        const auto* marks = other.get_behaviour<ball_common_script>();
        const bool split = marks && marks->double_activate;
        // The chance_balls_activate test keeps a second pick-up in the same volley from writing 2
        // again over marks that may have changed since.
        if (!gm->power_balls_activate && !split && !gm->chance_balls_activate) {
            // Only the balls in flight now; balls of this volley released later get no mark.
            for (game_object* b : gm->balls_in_scene)
                if (auto* m = b ? b->get_behaviour<ball_common_script>() : nullptr) m->extra_ball_chance = 2.f;
            gm->chance_balls_activate = true;
        }
    }
    object().set_active(false);
}

}  // namespace vb
