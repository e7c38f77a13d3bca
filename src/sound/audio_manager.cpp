#include "sound/audio_manager.h"

#include "saved/saved_keys.h"

namespace vb {

audio_manager* audio_manager::instance = nullptr;

void audio_manager::awake() {
    if (instance && instance != this) {
        // One sound manager for the whole run: a scene that brings another one loses it.
        eng().destroy(object());
        return;
    }
    instance = this;
    eng().dont_destroy_on_load(object());
    write_sound_defaults(prefs());
    if (!A_source) A_source = &object().audio();
    if (!A_source_bg_music) {
        game_object& music = eng().create("bg_music", &object());
        A_source_bg_music = &music.audio();
        A_source_bg_music->loop = true;
    }
}

void audio_manager::update() {
    if (A_source) A_source->volume = prefs().get_float(keys::music_manager);
    if (A_source_bg_music) A_source_bg_music->volume = prefs().get_float(keys::music_manager_bg);
}

void audio_manager::on_destroy() {
    if (instance == this) instance = nullptr;
}

void audio_manager::btn_click() { A_source->play_one_shot(a_c_button_click); }
void audio_manager::touch_powerup() { A_source->play_one_shot(a_c_touch_powerup); }
void audio_manager::touch_brick() { A_source->play_one_shot(a_c_touch_brick); }
void audio_manager::game_over_() { A_source->play_one_shot(a_c_game_over); }
void audio_manager::game_complete() { A_source->play_one_shot(a_c_game_complete); }
void audio_manager::game_Start_sound() { A_source->play_one_shot(game_start_sound); }
void audio_manager::alert() { A_source->play_one_shot(alert_sound); }
void audio_manager::column_row_powerup_Sound() { A_source->play_one_shot(column_row_powerup_sound); }
void audio_manager::Bricks_bottom_touch_Sound() { A_source->play_one_shot(Bricks_bottom_touch_sound); }

void audio_manager::ball_touch_brick() {
    game_object* first = object().child(0);
    if (first && first->audio_if()) first->audio_if()->play_one_shot(a_c_touch_brick);
}

audio_manager& audio_manager::ensure(engine& e) {
    if (instance) return *instance;
    // Inside a scene build the new manager wakes (and registers) when the build ends.
    game_object& o = e.create("audio_manager");
    game_object& balls = e.create("ball_sounds", &o);  // first child: the balls' own source
    balls.audio().volume = 0.6f;
    return *o.add_behaviour<audio_manager>();
}

void play_click() {
    if (audio_manager::instance) audio_manager::instance->btn_click();
}

}  // namespace vb
