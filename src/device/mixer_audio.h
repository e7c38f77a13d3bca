#pragma once
// The audio backend of the window build: SDL_mixer on the default output device.
//
// Channels are split into three lanes so that a flood of one kind never silences another:
//   music   - channel 0 alone (the looping tune);
//   ui      - channels 1..4, reserved: button clicks and the short cues of the game's moments;
//   effects - the rest: everything else, and whatever has no rule.
// The music and ui channels are reserved (Mix_ReserveChannels), so nothing that asks SDL_mixer
// for "any free channel" can take them, and a lane that is full takes over its own oldest
// sound. Effects with a rule may instead be capped: at most one start per `min_gap_seconds`
// and at most `max_voices` playing at once; a capped start is dropped (returns -1), which is
// what a 100-ball volley needs: its brick ticks would otherwise take every channel.
//
// Contract and traps:
// - open() initialises SDL's audio subsystem itself and undoes it in the destructor. With no
//   usable device, or no SDL_mixer on the machine (it is opened here, on first use: see
//   device/mixer_library.h), it writes ONE log line and returns null; the caller keeps its
//   silent backend.
// - SDL_mixer is process-wide: only one mixer_audio may be open at a time (open() refuses a
//   second one). Destroy it before SDL_Quit.
// - A clip becomes a Mix_Chunk on its first play, converted to the device's format, and is
//   kept by the clip's address: a clip must outlive the backend or stay unchanged while it
//   lives (a changed sample buffer is noticed and converted again).
// - The returned channel ids are handles: once SDL_mixer reuses a channel for another sound,
//   the old handle no longer stops, changes or reports it.
// - Volumes are 0..1 (clamped); a sound asked for at volume 0 is not started at all.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/components.h"

struct Mix_Chunk;

namespace vb {

class mixer_audio final : public audio_backend {
public:
    using lane = audio_lane;
    using play_rule = audio_play_rule;

    static constexpr int music_channels = 1;
    static constexpr int ui_channels = 4;
    static constexpr int effect_channels = 27;

    // Opens the default device; null (after one log line) when there is none.
    static std::unique_ptr<mixer_audio> open();
    ~mixer_audio() override;
    mixer_audio(const mixer_audio&) = delete;
    mixer_audio& operator=(const mixer_audio&) = delete;

    // Rules by clip name. A clip without one plays in the effects lane (the music lane if it
    // loops) with no cap.
    void set_rule(const std::string& clip_name, play_rule rule) override;
    // The clock the caps are measured on, in seconds (steady wall time unless a test sets one).
    void set_clock(std::function<double()> seconds);
    // The lane of the sound behind a handle, or nothing when that sound is gone.
    bool lane_of(int handle, lane& out) const;

    int play(const audio_clip& clip, float volume, bool loop) override;
    void stop(int channel) override;
    void set_volume(int channel, float volume) override;
    bool is_playing(int channel) const override;

private:
    struct rule_state {
        play_rule rule;
        double last_start = -1e9;
    };
    struct chunk_entry {
        const int16_t* data = nullptr;
        size_t size = 0;
        std::string name;
        Mix_Chunk* chunk = nullptr;
    };
    struct channel_slot {
        int handle = -1;
        const rule_state* rule = nullptr;
        Mix_Chunk* chunk = nullptr;
    };

    mixer_audio() = default;
    Mix_Chunk* chunk_for(const audio_clip& clip);
    int pick_channel(lane where, bool may_take_oldest) const;
    int slot_of(int handle) const;  // the channel, or -1 when the handle is stale

    std::map<std::string, rule_state> rules_;
    std::map<const audio_clip*, chunk_entry> chunks_;
    std::vector<channel_slot> slots_;
    std::function<double()> clock_;
    unsigned serial_ = 0;
};

}  // namespace vb
