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
// - A looping clip in the music lane is streamed, not made a chunk: its samples are copied once
//   as the clip holds them (mono, 1.8 MB for the 21 s tune) and fed to the device through
//   SDL_mixer's music hook, block by block in the device's format, where a chunk would hold a
//   decoded stereo copy of 3.7 MB and more beside the WAV it is read from. One stream at a
//   time, on the music lane's channel: starting one, or anything else on that channel, ends
//   the one before. A stream starts from its first sample at every play.
// - open_in_background() opens the device on a worker: with no usable device, SDL's ALSA
//   backend makes quitting its audio subsystem wait for a device-watch thread that sleeps in
//   100 ms steps, and that wait belongs on no frame. Start it and take() its result on the
//   main thread (it asks mixer_library() there, before the worker starts; the worker writes
//   no log line). The opening waits for its worker when it goes: let it go before SDL_Quit.
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL_audio.h>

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

    // The default device, opened on a worker thread while the caller goes on.
    class opening {
    public:
        ~opening();  // waits for the worker
        opening(const opening&) = delete;
        opening& operator=(const opening&) = delete;
        // Once the worker is done: true, with the mixer in `out` (null when there is no device,
        // after the one log line). False, and `out` untouched, while it is still opening.
        // Main thread only; true once.
        bool take(std::unique_ptr<mixer_audio>& out);

    private:
        friend class mixer_audio;
        struct result {
            std::unique_ptr<mixer_audio> mixer;
            std::string why;  // the log line when there is no mixer
        };
        opening() = default;
        std::future<result> done_;
        bool taken_ = false;
    };
    // Null (after the one log line) when SDL_mixer is missing or a mixer is open already.
    static std::unique_ptr<opening> open_in_background();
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
        bool streamed = false;  // the music stream, not a chunk
    };
    // What the music hook plays. `samples` and `at` belong to the audio thread while hooked.
    struct music_stream {
        std::vector<int16_t> samples;   // mono 44.1 kHz, looped
        const int16_t* data = nullptr;  // the clip they were copied from
        size_t size = 0;
        std::string name;
        size_t at = 0;
        std::atomic<int> volume{0};  // SDL_mixer's 0..128
        int channels = 2;
        SDL_AudioStream* convert = nullptr;  // when the device is not 44.1 kHz int16
        std::vector<int16_t> block;          // the converter's input
        bool hooked = false;
    };
    static void SDLCALL feed_music(void* stream, uint8_t* out, int len);

    mixer_audio() = default;
    static std::unique_ptr<mixer_audio> open_device(std::string& why);
    int play_stream(const audio_clip& clip, float volume, const rule_state* rule);
    void end_stream();
    Mix_Chunk* chunk_for(const audio_clip& clip);
    int pick_channel(lane where, bool may_take_oldest) const;
    int slot_of(int handle) const;  // the channel, or -1 when the handle is stale

    std::map<std::string, rule_state> rules_;
    std::map<const audio_clip*, chunk_entry> chunks_;
    std::vector<channel_slot> slots_;
    std::unique_ptr<music_stream> stream_;
    std::function<double()> clock_;
    unsigned serial_ = 0;
};

}  // namespace vb
