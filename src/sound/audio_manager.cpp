#include "sound/audio_manager.h"

#include <array>

#include "saved/saved_keys.h"
#include "sound/sound_synth.h"

namespace vb {

audio_manager* audio_manager::instance = nullptr;

namespace {

int managers_in(const engine& e) {
    int n = 0;
    e.for_each_object([&](game_object& o) {
        if (o.destroyed()) return;
        for (auto& b : o.behaviours())
            if (dynamic_cast<audio_manager*>(b.get())) ++n;
    });
    return n;
}

}  // namespace

void audio_manager::awake() {
    eng().dont_destroy_on_load(object());
    if (!instance) instance = this;
    if (managers_in(eng()) > 1) {
        // Two made in the same build: the one that keeps its object must be able to take over.
        if (instance == this) instance = nullptr;
        eng().destroy(object());
        return;
    }

    // The clips the scene left empty take the synthesised samples once they are made.
    for (size_t i = 0; i < clip_count; ++i)
        if (clips()[i]->samples.empty()) unfilled_ |= 1u << i;
    take_samples();

    if (!A_source) A_source = &object().audio();
    if (!A_source_bg_music) {
        game_object* music = object().find_child("bg_music");
        if (!music) music = &eng().create("bg_music", &object());
        A_source_bg_music = &music->audio();
    }
    if (!A_source_bg_music->clip) {
        A_source_bg_music->clip = &sound_names().music;
        A_source_bg_music->loop = true;
    }
}

void audio_manager::start() {
    write_sound_defaults(prefs());
    if (app_platform* p = eng().platform()) p->single_touch_only();
    apply_volumes();
}

void audio_manager::update() {
    if (app_platform* p = eng().platform()) p->keep_screen_on();
    if (!samples_taken_) take_samples();
    apply_volumes();
}

std::array<audio_clip*, audio_manager::clip_count> audio_manager::clips() {
    return {&a_c_button_click, &a_c_touch_powerup,        &a_c_touch_brick,
            &a_c_game_over,    &a_c_game_complete,        &game_start_sound,
            &alert_sound,      &column_row_powerup_sound, &Bricks_bottom_touch_sound};
}

void audio_manager::take_samples() {
    // Nothing plays them on the silent backend (headless, or no sound device): never made there.
    if (dynamic_cast<silent_audio*>(&eng().audio())) return;
    start_synthesising();
    const sound_bank* bank = synthesised_sounds_if_ready();
    if (!bank) return;  // still being made: the sounds until then are silent
    const audio_clip* made[clip_count] = {&bank->button_click, &bank->touch_powerup,      &bank->touch_brick,
                                          &bank->game_over,    &bank->game_complete,      &bank->game_start,
                                          &bank->alert,        &bank->column_row_powerup, &bank->bricks_bottom_touch};
    const auto mine = clips();
    for (size_t i = 0; i < clip_count; ++i)
        if (unfilled_ & (1u << i)) mine[i]->samples = made[i]->samples;
    if (A_source_bg_music && A_source_bg_music->clip == &sound_names().music) {
        A_source_bg_music->clip = &bank->music;
        // The loop started silent: it starts again with its samples.
        if (music_playing_at_ > 0) A_source_bg_music->stop();
        music_playing_at_ = 0;
    }
    samples_taken_ = true;
}

void audio_manager::apply_volumes() {
    if (A_source_bg_music) {
        const float v = prefs().get_float(keys::music_manager_bg);
        A_source_bg_music->volume = v;
        const float want = v > 0 ? v : 0.f;
        if (want != music_playing_at_) {
            if (music_playing_at_ > 0) A_source_bg_music->stop();
            music_playing_at_ = 0;
            if (want > 0 && A_source_bg_music->clip) {
                A_source_bg_music->play();
                music_playing_at_ = want;
            }
        }
    }
    if (A_source) A_source->volume = prefs().get_float(keys::music_manager);
}

void audio_manager::on_destroy() {
    if (music_playing_at_ > 0 && A_source_bg_music) A_source_bg_music->stop();
    music_playing_at_ = 0;
    if (instance == this) instance = nullptr;
}

void audio_manager::play_effect(const audio_clip& c) {
    if (A_source) A_source->play_one_shot(c);
}

void audio_manager::btn_click() { play_effect(a_c_button_click); }
void audio_manager::touch_powerup() { play_effect(a_c_touch_powerup); }
void audio_manager::touch_brick() { play_effect(a_c_touch_brick); }
void audio_manager::game_over_() { play_effect(a_c_game_over); }
void audio_manager::game_complete() { play_effect(a_c_game_complete); }
void audio_manager::game_Start_sound() { play_effect(game_start_sound); }
void audio_manager::alert() { play_effect(alert_sound); }
void audio_manager::column_row_powerup_Sound() { play_effect(column_row_powerup_sound); }
void audio_manager::Bricks_bottom_touch_Sound() { play_effect(Bricks_bottom_touch_sound); }

void audio_manager::ball_touch_brick() {
    game_object* first = object().child(0);
    if (first && first->audio_if()) first->audio_if()->play_one_shot(a_c_touch_brick);
}

audio_manager& audio_manager::ensure(engine& e) {
    if (instance) return *instance;
    // One made earlier in this same scene build has not woken (and registered) yet.
    audio_manager* waiting = nullptr;
    e.for_each_object([&](game_object& o) {
        if (!waiting && !o.destroyed()) waiting = o.get_behaviour<audio_manager>();
    });
    if (waiting) return *waiting;

    // The manager wakes when this scope ends (or with the scene build around it), after its
    // sources are in place.
    engine::build_scope scope(e);
    game_object& o = e.create("audio_manager");
    game_object& balls = e.create("ball_sounds", &o);  // first child: the balls' own source
    balls.audio().volume = 0.6f;
    game_object& music = e.create("bg_music", &o);
    music.audio().clip = &sound_names().music;
    music.audio().loop = true;
    auto* m = o.add_behaviour<audio_manager>();
    m->A_source = &o.audio();
    m->A_source_bg_music = &music.audio();
    return *m;
}

void play_click() {
    if (audio_manager::instance) audio_manager::instance->btn_click();
}

void play_touch_powerup() {
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
}

void set_mix_rules(audio_backend& m) {
    using lane = audio_lane;
    const sound_bank& bank = sound_names();
    for (const audio_clip* cue :
         {&bank.button_click, &bank.game_over, &bank.game_complete, &bank.game_start, &bank.alert})
        m.set_rule(cue->name, {lane::ui});
    m.set_rule(bank.music.name, {lane::music});
    // A volley strikes bricks hundreds of times a second; a few ticks at once already sound
    // like all of them.
    m.set_rule(bank.touch_brick.name, {lane::effects, 0.030, 3});
    m.set_rule(bank.touch_powerup.name, {lane::effects, 0.040, 4});
    // A device is open: its samples are wanted soon, and the worker can start before the scenes.
    start_synthesising();
}

}  // namespace vb
