#include "device/mixer_audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "device/mixer_library.h"
#include "engine/log.h"

namespace vb {

namespace {

constexpr int total_channels = mixer_audio::music_channels + mixer_audio::ui_channels + mixer_audio::effect_channels;
constexpr int channel_bits = 5;
static_assert(total_channels <= (1 << channel_bits), "a handle keeps the channel in its low bits");
constexpr int first_ui = mixer_audio::music_channels;
constexpr int first_effect = first_ui + mixer_audio::ui_channels;

// Group tags of SDL_mixer, one per lane.
constexpr int tag_music = 1;
constexpr int tag_ui = 2;
constexpr int tag_effects = 3;

std::atomic<bool> g_open{false};

// Only called while a mixer is open, and open() has the library first.
const mixer_functions& mix() { return *mixer_library(); }

int tag_of(mixer_audio::lane l) {
    switch (l) {
        case mixer_audio::lane::music: return tag_music;
        case mixer_audio::lane::ui: return tag_ui;
        case mixer_audio::lane::effects: break;
    }
    return tag_effects;
}

int mix_volume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The clip as a WAV file in memory: SDL_mixer then converts it to whatever the device took,
// rate and channel count included, which Mix_OpenAudio is allowed to change.
std::vector<uint8_t> wav_of(const audio_clip& clip) {
    const uint32_t data_bytes = static_cast<uint32_t>(clip.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    for (char ch : std::string_view("RIFF")) out.push_back(static_cast<uint8_t>(ch));
    put_u32(out, 36 + data_bytes);
    for (char ch : std::string_view("WAVEfmt ")) out.push_back(static_cast<uint8_t>(ch));
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, 44100);
    put_u32(out, 44100 * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    for (char ch : std::string_view("data")) out.push_back(static_cast<uint8_t>(ch));
    put_u32(out, data_bytes);
    for (int16_t s : clip.samples) put_u16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace

std::unique_ptr<mixer_audio> mixer_audio::open() {
    if (g_open) {
        device_log_line("sound: a mixer is open already; this one stays silent");
        return nullptr;
    }
    // Opened here, not linked: a run that never opens a device never loads it (its one log
    // line says so when it is missing).
    if (!mixer_library()) return nullptr;
    std::string why;
    auto m = open_device(why);
    if (!m) device_log_line(why);
    return m;
}

std::unique_ptr<mixer_audio::opening> mixer_audio::open_in_background() {
    if (g_open) {
        device_log_line("sound: a mixer is open already; this one stays silent");
        return nullptr;
    }
    if (!mixer_library()) return nullptr;
    std::unique_ptr<opening> o(new opening());
    o->done_ = std::async(std::launch::async, [] {
        opening::result r;
        r.mixer = open_device(r.why);
        // SDL keeps its error text per thread and frees it only for threads it made itself.
        SDL_TLSCleanup();
        return r;
    });
    return o;
}

mixer_audio::opening::~opening() {
    if (!done_.valid()) return;
    // A mixer that was never taken closes here, on the thread that owns SDL.
    result r = done_.get();
}

bool mixer_audio::opening::take(std::unique_ptr<mixer_audio>& out) {
    if (taken_ || !done_.valid()) return false;
    if (done_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    result r = done_.get();
    taken_ = true;
    if (!r.mixer) device_log_line(r.why);
    out = std::move(r.mixer);
    return true;
}

// Any thread, once mixer_library() has been asked on the main one; writes no log line.
std::unique_ptr<mixer_audio> mixer_audio::open_device(std::string& why) {
    bool expected = false;
    if (!g_open.compare_exchange_strong(expected, true)) {
        why = "sound: a mixer is open already; this one stays silent";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("sound off: no audio device (") + SDL_GetError() + ")";
        g_open = false;
        return nullptr;
    }
    // A short buffer: a click that waits a long buffer out feels late under the finger.
    if (mix().OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
        why = std::string("sound off: no audio device (") + Mix_GetError() + ")";
        // Where no device opened, SDL's ALSA backend waits here for its device-watch thread
        // (up to 100 ms): the reason this may run on a worker.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_open = false;
        return nullptr;
    }
    mix().AllocateChannels(total_channels);
    mix().ReserveChannels(first_effect);
    mix().GroupChannels(0, first_ui - 1, tag_music);
    mix().GroupChannels(first_ui, first_effect - 1, tag_ui);
    mix().GroupChannels(first_effect, total_channels - 1, tag_effects);

    std::unique_ptr<mixer_audio> m(new mixer_audio());
    m->slots_.resize(total_channels);
    m->clock_ = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    return m;
}

mixer_audio::~mixer_audio() {
    end_stream();
    if (stream_ && stream_->convert) SDL_FreeAudioStream(stream_->convert);
    mix().HaltChannel(-1);
    for (auto& [clip, entry] : chunks_) mix().FreeChunk(entry.chunk);
    mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

void mixer_audio::set_rule(const std::string& clip_name, play_rule rule) { rules_[clip_name].rule = rule; }

void mixer_audio::set_clock(std::function<double()> seconds) { clock_ = std::move(seconds); }

bool mixer_audio::lane_of(int handle, lane& out) const {
    if (!is_playing(handle)) return false;
    const int ch = slot_of(handle);
    out = ch < first_ui ? lane::music : ch < first_effect ? lane::ui : lane::effects;
    return true;
}

int mixer_audio::slot_of(int handle) const {
    if (handle < 0) return -1;
    int ch = handle & ((1 << channel_bits) - 1);
    if (ch >= static_cast<int>(slots_.size()) || slots_[ch].handle != handle) return -1;
    return ch;
}

Mix_Chunk* mixer_audio::chunk_for(const audio_clip& clip) {
    chunk_entry& e = chunks_[&clip];
    if (e.chunk && e.data == clip.samples.data() && e.size == clip.samples.size() && e.name == clip.name)
        return e.chunk;
    if (e.chunk) {
        // Another clip now lives at this address, or this one was remade: nothing may go on
        // playing the old samples once they are freed.
        for (size_t ch = 0; ch < slots_.size(); ++ch)
            if (slots_[ch].chunk == e.chunk) {
                mix().HaltChannel(static_cast<int>(ch));
                slots_[ch] = {};
            }
        mix().FreeChunk(e.chunk);
        e.chunk = nullptr;
    }
    std::vector<uint8_t> wav = wav_of(clip);
    e.chunk = mix().LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    e.data = clip.samples.data();
    e.size = clip.samples.size();
    e.name = clip.name;
    return e.chunk;
}

int mixer_audio::pick_channel(lane where, bool may_take_oldest) const {
    const int tag = tag_of(where);
    int ch = mix().GroupAvailable(tag);
    if (ch < 0 && may_take_oldest) ch = mix().GroupOldest(tag);
    return ch;
}

int mixer_audio::play(const audio_clip& clip, float volume, bool loop) {
    if (clip.samples.empty() || !(volume > 0)) return -1;
    auto it = rules_.find(clip.name);
    rule_state* rs = it == rules_.end() ? nullptr : &it->second;
    const lane where = rs ? rs->rule.where : loop ? lane::music : lane::effects;
    if (loop && where == lane::music) return play_stream(clip, volume, rs);
    const double now = clock_();
    bool capped = false;
    if (rs) {
        const play_rule& r = rs->rule;
        capped = r.min_gap_seconds > 0 || r.max_voices > 0;
        if (r.min_gap_seconds > 0 && now - rs->last_start < r.min_gap_seconds) return -1;
        if (r.max_voices > 0) {
            int voices = 0;
            for (size_t ch = 0; ch < slots_.size(); ++ch)
                if (slots_[ch].rule == rs && mix().Playing(static_cast<int>(ch))) ++voices;
            if (voices >= r.max_voices) return -1;
        }
    }
    // A capped sound never takes a channel from another one: dropping a tick is inaudible,
    // cutting off a chime is not.
    const int ch = pick_channel(where, !capped);
    if (ch < 0) return -1;
    Mix_Chunk* chunk = chunk_for(clip);
    if (!chunk) return -1;
    if (slots_[ch].streamed) end_stream();  // the stream's channel is taken over
    mix().Volume(ch, mix_volume(volume));
    if (mix().PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return -1;
    if (rs) rs->last_start = now;
    serial_ = (serial_ + 1) & ((1u << (31 - channel_bits)) - 1);
    const int handle = static_cast<int>((serial_ << channel_bits) | static_cast<unsigned>(ch));
    slots_[ch] = {handle, rs, chunk};
    return handle;
}

void mixer_audio::stop(int channel) {
    int ch = slot_of(channel);
    if (ch < 0) return;
    if (slots_[ch].streamed)
        end_stream();
    else
        mix().HaltChannel(ch);
    slots_[ch] = {};
}

void mixer_audio::set_volume(int channel, float volume) {
    int ch = slot_of(channel);
    if (ch < 0) return;
    if (slots_[ch].streamed)
        stream_->volume.store(mix_volume(volume), std::memory_order_relaxed);
    else
        mix().Volume(ch, mix_volume(volume));
}

bool mixer_audio::is_playing(int channel) const {
    int ch = slot_of(channel);
    if (ch < 0) return false;
    if (slots_[ch].streamed) return stream_ && stream_->hooked;
    return mix().Playing(ch) != 0;
}

// --- the music stream ---------------------------------------------------------------------

void mixer_audio::end_stream() {
    if (!stream_ || !stream_->hooked) return;
    // Mix_HookMusic takes the audio lock: once it returns, the audio thread is out of the stream.
    mix().HookMusic(nullptr, nullptr);
    stream_->hooked = false;
    for (channel_slot& s : slots_)
        if (s.streamed) s = {};
}

int mixer_audio::play_stream(const audio_clip& clip, float volume, const rule_state* rule) {
    end_stream();
    if (!stream_) {
        stream_ = std::make_unique<music_stream>();
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (!mix().QuerySpec(&freq, &format, &channels) || channels < 1) {
            stream_.reset();
            return -1;
        }
        stream_->channels = channels;
        if (freq != 44100 || format != AUDIO_S16SYS) {
            // The device took another rate or format: SDL converts the blocks on their way.
            stream_->convert = SDL_NewAudioStream(AUDIO_S16SYS, 1, 44100, format, static_cast<Uint8>(channels), freq);
            if (!stream_->convert) {
                stream_.reset();
                return -1;
            }
            stream_->block.resize(1024);
        }
    }
    music_stream& s = *stream_;
    if (s.data != clip.samples.data() || s.size != clip.samples.size() || s.name != clip.name) {
        s.samples = clip.samples;
        s.data = clip.samples.data();
        s.size = clip.samples.size();
        s.name = clip.name;
    }
    s.at = 0;
    if (s.convert) SDL_AudioStreamClear(s.convert);
    s.volume.store(mix_volume(volume), std::memory_order_relaxed);
    // The lane's one channel: whatever played there gives way.
    const int ch = 0;
    mix().HaltChannel(ch);
    serial_ = (serial_ + 1) & ((1u << (31 - channel_bits)) - 1);
    const int handle = static_cast<int>((serial_ << channel_bits) | static_cast<unsigned>(ch));
    slots_[ch] = {handle, rule, nullptr, true};
    s.hooked = true;
    mix().HookMusic(&mixer_audio::feed_music, &s);
    return handle;
}

// The audio thread, with SDL's audio lock held: `out` is `len` bytes of the device's format,
// the music first under every channel.
void SDLCALL mixer_audio::feed_music(void* stream, uint8_t* out, int len) {
    music_stream& s = *static_cast<music_stream*>(stream);
    const size_t n = s.samples.size();
    if (n == 0 || len <= 0) return;
    const int volume = s.volume.load(std::memory_order_relaxed);
    auto scaled = [volume](int16_t v) { return static_cast<int16_t>(v * volume / MIX_MAX_VOLUME); };
    if (!s.convert) {
        auto* to = reinterpret_cast<int16_t*>(out);
        const int frames = len / (2 * s.channels);
        for (int f = 0; f < frames; ++f) {
            const int16_t v = scaled(s.samples[s.at]);
            if (++s.at == n) s.at = 0;
            for (int c = 0; c < s.channels; ++c) *to++ = v;
        }
        return;
    }
    while (SDL_AudioStreamAvailable(s.convert) < len) {
        const size_t take = std::min(s.block.size(), n - s.at);
        for (size_t i = 0; i < take; ++i) s.block[i] = scaled(s.samples[s.at + i]);
        s.at = (s.at + take) % n;
        if (SDL_AudioStreamPut(s.convert, s.block.data(), static_cast<int>(take * 2)) != 0) return;
    }
    SDL_AudioStreamGet(s.convert, out, len);
}

}  // namespace vb
