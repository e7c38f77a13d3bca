#pragma once
// Small components: camera, animator parameters, sprite renderer, audio source and clips.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bounded_ring.h"
#include "engine/math.h"

namespace vb {

class game_object;

// Orthographic camera. The object's position is the view centre; `orthographic_size` is half
// the visible height in world units.
class camera {
public:
    float orthographic_size = 5.f;
    color background{0.08f, 0.09f, 0.13f, 1.f};
    game_object& object() const { return *object_; }
    // Screen pixels (origin top left, y down) to world, and back, for a screen of w x h px.
    vec3 screen_to_world(vec2 px, int screen_w, int screen_h) const;
    vec2 world_to_screen(vec3 world, int screen_w, int screen_h) const;

private:
    friend class game_object;
    game_object* object_ = nullptr;
};

// Named bool flags and one-shot triggers of an object's animations. A trigger stays set until a
// tween player consumes it (or reset_trigger); `fired_count` and `last_trigger` let tests and
// the state dump see what was asked for.
class animator {
public:
    animator();
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    bool is_trigger_set(std::string_view name) const;
    // Consumes a set trigger; true if it was set.
    bool consume_trigger(std::string_view name);
    int fired_count(std::string_view name) const;
    const std::string& last_trigger() const { return last_trigger_; }
    bool enabled = true;
    // What the flag "is_play" plays on a UI element: scene data, as an animation controller holds
    // it. pop_in: the element pops in when the flag is set (stars landing one after another);
    // leave: the element plays its leaving animation while the flag holds (fades and shrinks
    // away, stays away) and comes back when the flag is cleared.
    enum class flag_clip : uint8_t { pop_in, leave };
    flag_clip is_play_clip = flag_clip::pop_in;

private:
    struct param {
        std::string name;
        bool value = false;
        bool is_trigger = false;
        int fired = 0;
    };
    param* find(std::string_view name);
    const param* find(std::string_view name) const;
    param& get(std::string_view name, bool is_trigger);
    std::vector<param> params_;
    std::string last_trigger_;
};

class sprite_renderer {
public:
    std::string sprite;  // sprite name; "" draws nothing
    color tint{};
    bool visible = true;
    int sorting_order = 0;
};

// A sound clip: the name and, once the sound layer has made it, its samples (mono, 44.1 kHz).
struct audio_clip {
    std::string name;
    std::vector<int16_t> samples;
    float length_seconds() const { return static_cast<float>(samples.size()) / 44100.f; }
};

class audio_source {
public:
    float volume = 1.f;
    bool loop = false;
    const audio_clip* clip = nullptr;
    void play();
    void stop();
    void play_one_shot(const audio_clip& c, float volume_scale = 1.f);
    bool is_playing() const { return playing_; }

private:
    friend class game_object;
    game_object* object_ = nullptr;
    int channel_ = -1;
    bool playing_ = false;
};

// What plays sound.
// Where a backend with several channel groups plays a clip, and how often it may start it.
enum class audio_lane { effects, ui, music };
struct audio_play_rule {
    audio_lane where = audio_lane::effects;
    double min_gap_seconds = 0;  // 0: no limit
    int max_voices = 0;          // 0: no limit
};

class audio_backend {
public:
    virtual ~audio_backend() = default;
    // A rule for the clip of that name; a backend without lanes or caps ignores it.
    virtual void set_rule(const std::string& /*clip_name*/, audio_play_rule /*rule*/) {}
    // Returns a channel id (or -1 when nothing plays).
    virtual int play(const audio_clip& clip, float volume, bool loop) = 0;
    virtual void stop(int channel) = 0;
    virtual void set_volume(int channel, float volume) = 0;
    virtual bool is_playing(int channel) const = 0;
};

// What plays sound when nothing can be heard (headless, or a window without an audio device):
// it keeps the most recent `kept_plays` requests for tests and the dump.
class silent_audio final : public audio_backend {
public:
    int play(const audio_clip& clip, float volume, bool loop) override;
    void stop(int) override {}
    void set_volume(int, float) override {}
    bool is_playing(int) const override { return false; }
    struct play_record {
        std::string clip;
        float volume;
        bool loop;
    };
    static constexpr size_t kept_plays = 4096;
    bounded_ring<play_record> plays{kept_plays};
};

}  // namespace vb
