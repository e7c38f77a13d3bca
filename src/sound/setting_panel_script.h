#pragma once
// The settings panel: on/off buttons for the effects and the music.
#include "platform/engine.h"

namespace vb {

class setting_panel_script : public behaviour {
public:
    game_object* button_sound_on = nullptr;
    game_object* button_sound_off = nullptr;
    game_object* button_sound_bg_on = nullptr;
    game_object* button_sound_bg_off = nullptr;

    void close();
};

}  // namespace vb
