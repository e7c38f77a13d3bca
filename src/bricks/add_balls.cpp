/*
 * Takes the pick-up off the board list, raises the ball count and the extra-ball list together,
 * then switches the object off.
 */
#include "bricks/add_balls.h"

#include <algorithm>

#include "gameplay/game_manager.h"
#include "gameplay/object_polling.h"
#include "sound/audio_manager.h"

namespace vb {

void add_balls::on_trigger_enter(game_object& other) {
    if (other.tag != "Extra_Balls") return;
    game_manager* gm = game_manager::instance;
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
    if (gm) {
        auto& board = gm->bricks_in_scene;
        board.erase(std::remove(board.begin(), board.end(), &object()), board.end());
        gm->num_of_extraballs += 1;
        object_polling* pool = gm->object_pool ? gm->object_pool : object_polling::instance;
        // A null is pushed too, so the list grows by one per pick-up, in step with
        // num_of_extraballs.
        gm->extra_balls.push_back(pool ? pool->get_pooled_object("Extra_Balls") : nullptr);
    }
    object().set_active(false);
}

}  // namespace vb
