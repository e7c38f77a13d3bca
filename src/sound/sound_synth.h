#pragma once
// The game's sounds, made from oscillators and envelopes instead of recordings: nine effects
// and the background loop, mono 44.1 kHz int16 like every audio_clip.
//
// Contract:
// - synthesised_sounds() builds the whole bank on its first call (tens of milliseconds, the
//   loop is most of it) and hands out the same bank for the rest of the process. Thread-safe.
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

const sound_bank& synthesised_sounds();

}  // namespace vb
