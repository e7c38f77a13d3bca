#include "sound/setting_panel_script.h"

#include "gameplay/game_manager.h"
#include "sound/audio_manager.h"

namespace vb {

void setting_panel_script::close() {
    play_click();
    show(&object(), false);
}

}  // namespace vb
