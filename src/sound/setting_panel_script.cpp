/*
 * Flips the two sound switches in the preference store and mirrors them in the button pairs. The
 * handlers write only the store and leave the buttons alone; the next update() reads the value
 * back and swaps the pair, so there is no second copy of a switch to drift.
 */
#include "sound/setting_panel_script.h"

#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "sound/audio_manager.h"

namespace vb {

namespace {

// The pair for one switch: exact values only, so a volume set some other way is left alone.
void show_pair(float stored, float on_value, game_object* on_button, game_object* off_button) {
    if (stored == on_value) {
        show(on_button, true);
        show(off_button, false);
    } else if (stored == 0.f) {
        show(off_button, true);
        show(on_button, false);
    }
}

}  // namespace

void setting_panel_script::update() {
    show_pair(prefs().get_float(keys::music_manager), effects_on, button_sound_on, button_sound_off);
    show_pair(prefs().get_float(keys::music_manager_bg), music_on, button_sound_bg_on, button_sound_bg_off);
}

void setting_panel_script::music_enabled() {
    if (prefs().get_float(keys::music_manager) != effects_on) return;
    play_click();
    prefs().set_float(keys::music_manager, 0.f);
}

void setting_panel_script::music_disabled() {
    if (prefs().get_float(keys::music_manager) != 0.f) return;
    prefs().set_float(keys::music_manager, effects_on);
}

void setting_panel_script::music_bg_enabled() {
    // The comparison is exact, so this button works only while the store returns 0.2f just as it
    // was written, without rounding.
    if (prefs().get_float(keys::music_manager_bg) != music_on) return;
    play_click();
    prefs().set_float(keys::music_manager_bg, 0.f);
}

void setting_panel_script::music_bg_disabled() {
    if (prefs().get_float(keys::music_manager_bg) != 0.f) return;
    prefs().set_float(keys::music_manager_bg, music_on);
}

void setting_panel_script::close() {
    play_click();
    show(&object(), false);
    // The scale becomes 1 whatever it was before the panel opened.
    eng().set_time_scale(1);
}

}  // namespace vb
