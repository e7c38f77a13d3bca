#pragma once
// The game's one sound player: a long-lived singleton that plays every effect on one source and
// the background music on a second, applying the two sound switches from the preference store
// to their volumes every frame. It survives scene changes; the first one made wins.
//
// Contract:
// - On waking it marks its object to survive scene loads, takes `instance` if that is free, and
//   destroys its own object when another sound manager exists besides it: a scene that brings
//   its own copy along loses the copy, not the manager that is playing.
// - On starting it writes the two sound defaults ("music_manager" = 1, "music_manager_bg" =
//   0.2, only when absent) and turns multi-touch off; every frame it keeps the screen awake and
//   copies both keys into the two sources' volumes. A switch thrown in a frame is heard from
//   the next one: the click of the "sound off" button still sounds.
// - The first child's source (the balls' brick ticks) keeps the volume the scene gave it; the
//   switches never change it.
// - Clips the scene left empty are filled from the synthesised bank (sound_synth.h) once the
//   worker has made it, checked when the manager wakes and every frame until then; the bank is
//   only made while a sound device is open (not on the silent backend). Until the samples come,
//   the clips carry their names only: the sounds play silently, and the loop starts again with
//   its samples when they arrive.
//
// Traps:
// - audio_source volumes only apply when a sound starts, so the music is restarted when its
//   volume changes, and it is stopped, not muted, at volume 0.
// - ensure() inside a scene build returns a manager that has not woken yet: `instance` is set
//   only when the build ends. Use the returned reference, not `instance`, until then.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/engine.h"

namespace vb {

class audio_manager : public behaviour {
public:
    static audio_manager* instance;

    audio_source* A_source = nullptr;
    audio_source* A_source_bg_music = nullptr;
    audio_clip a_c_button_click{"button_click", {}};
    audio_clip a_c_touch_powerup{"touch_powerup", {}};
    audio_clip a_c_touch_brick{"touch_brick", {}};
    audio_clip a_c_game_over{"game_over", {}};
    audio_clip a_c_game_complete{"game_complete", {}};
    audio_clip game_start_sound{"game_start", {}};
    audio_clip alert_sound{"alert", {}};
    audio_clip column_row_powerup_sound{"column_row_powerup", {}};
    audio_clip Bricks_bottom_touch_sound{"bricks_bottom_touch", {}};

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    void btn_click();
    void touch_powerup();
    void touch_brick();
    void game_over_();
    void game_complete();
    void game_Start_sound();
    void alert();
    void column_row_powerup_Sound();
    void Bricks_bottom_touch_Sound();
    // The balls play the brick-touch clip on the source of the manager's first child.
    void ball_touch_brick();

    // The one surviving sound manager: the existing one, or a new one with its sources (the
    // object's own for effects, child 0 for the balls, child 1 "bg_music" for the loop).
    static audio_manager& ensure(engine& e);

private:
    static constexpr size_t clip_count = 9;
    std::array<audio_clip*, clip_count> clips();
    void take_samples();
    void apply_volumes();
    void play_effect(const audio_clip& c);
    float music_playing_at_ = 0;  // the volume the loop was started at; 0 while it is stopped
    uint32_t unfilled_ = 0;       // bit i: clips()[i] was left empty by the scene
    bool samples_taken_ = false;
};

// Calls that are safe before the sound manager exists (tests that build part of a scene).
void play_click();
void play_touch_powerup();

// How the mixer treats the manager's clips: clicks and the game's cues on the reserved UI
// channels, the loop on the music channel, and the brick tick capped so that a volley cannot
// take every channel.
void set_mix_rules(audio_backend& m);

}  // namespace vb
