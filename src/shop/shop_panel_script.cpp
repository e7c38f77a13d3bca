#include "shop/shop_panel_script.h"

#include "gameplay/game_manager.h"
#include "sound/audio_manager.h"

namespace vb {

void shop_panel_script::shop_panel_close() {
    play_click();
    is_panel_true = false;
    show(&object(), false);
    eng().set_time_scale(1);
    if (game_manager::instance) game_manager::instance->video_reward_add = false;
}

void shop_panel_script::close(game_object* panel) {
    play_click();
    show(panel, false);
}

}  // namespace vb
