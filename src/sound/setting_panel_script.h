#pragma once
// The settings panel: an on/off pair of buttons for the effects and another for the music.
//
// The switches live only in the preference store, as the volumes themselves ("music_manager"
// 1 or 0, "music_manager_bg" 0.2 or 0); the sound manager picks a change up on the next frame.
// While the panel is shown, every frame shows the button of the stored state and hides its
// partner; a stored value that is neither (an old 0.5, say) leaves both buttons as they are.
//
// Handlers, one per button: each acts only from the state its button stands for, so a stray
// second press does nothing. Turning a sound off clicks first (still heard at the old volume);
// turning it on is silent. close() clicks, hides the panel and lets game time run again.
#include "engine/engine.h"

namespace vb {

class setting_panel_script : public behaviour {
public:
    game_object* button_sound_on = nullptr;
    game_object* button_sound_off = nullptr;
    game_object* button_sound_bg_on = nullptr;
    game_object* button_sound_bg_off = nullptr;

    void update() override;

    void music_enabled();      // button_sound_on: effects off
    void music_disabled();     // button_sound_off: effects on
    void music_bg_enabled();   // button_sound_bg_on: music off
    void music_bg_disabled();  // button_sound_bg_off: music on
    void close();

    static constexpr float effects_on = 1.f;
    static constexpr float music_on = 0.2f;
};

}  // namespace vb
