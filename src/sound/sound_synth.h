#pragma once
// The game's sounds, made from oscillators and envelopes instead of recordings: nine effects
// and the background loop, mono 44.1 kHz int16 like every audio_clip.
//
// Contract:
// - The bank takes tens of milliseconds to build (the loop is most of it), so it is built once
//   per process on a worker thread, started by start_synthesising(), and only when something
//   will play it (a sound device is open): nothing at start waits for it. Thread-safe.
// - sound_names() is the bank with the names and no samples, at once: what the mixer's rules and
//   the sources need before (or without) the samples.
// - Each clip carries the name the sound manager gives it, so the mixer's play rules (which
//   channels a clip may use, how often it may start) find it by name.
// - Effects start and end at silence with no click; `music` is seamless when looped: the tails
//   of the last bar's notes are folded back over its first samples.
// - Loudness is set here, by the peak each clip is scaled to. The brick tick is deliberately the
//   quietest and shortest: a volley plays it hundreds of times.
#include "engine/components.h"

namespace vb {

struct sound_bank {
    audio_clip button_click{"button_click", {}};
    audio_clip touch_powerup{"touch_powerup", {}};
    audio_clip touch_brick{"touch_brick", {}};
    audio_clip game_over{"game_over", {}};
    audio_clip game_complete{"game_complete", {}};
    audio_clip game_start{"game_start", {}};
    audio_clip alert{"alert", {}};
    audio_clip column_row_powerup{"column_row_powerup", {}};
    audio_clip bricks_bottom_touch{"bricks_bottom_touch", {}};
    audio_clip music{"bg_music", {}};
};

const sound_bank& sound_names();
// Starts the worker (once per process) and returns at once.
void start_synthesising();
bool synthesis_started();
// The finished bank, or null while it is being built or was never started. Never waits.
const sound_bank* synthesised_sounds_if_ready();
// The finished bank: starts the worker if need be and waits for it (tests, tools).
const sound_bank& synthesised_sounds();

}  // namespace vb
