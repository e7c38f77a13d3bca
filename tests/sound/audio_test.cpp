// Sound: the mixer heard through SDL's disk driver, its channel plan under a volley, and the
// sound switches and settings panel in the real play scene.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "device/mixer_audio.h"
#include "scenes/play_fixture.h"
#include "sound/audio_manager.h"
#include "sound/setting_panel_script.h"
#include "sound/sound_synth.h"

namespace vb::testing {
namespace {

// SDL's disk driver writes whatever the mixer produces to a file, at the pace of a real device.
struct disk_device {
    std::filesystem::path file;
    SDL_LogOutputFunction saved_log = nullptr;
    void* saved_log_data = nullptr;
    disk_device() {
        char tmpl[] = "/tmp/vb_audio_XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) ::close(fd);
        file = tmpl;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        // The driver announces itself on SDL's log at every open; the test output needs none.
        SDL_LogGetOutputFunction(&saved_log, &saved_log_data);
        SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    }
    ~disk_device() {
        SDL_LogSetOutputFunction(saved_log, saved_log_data);
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    size_t bytes() const {
        std::error_code ec;
        auto n = std::filesystem::file_size(file, ec);
        return ec ? 0 : static_cast<size_t>(n);
    }
    // Lets the device write `seconds` more output (bounded wait, for a loaded machine).
    void let_it_mix(double seconds) const {
        int freq = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&freq, &format, &channels));
        const size_t want = bytes() + static_cast<size_t>(seconds * freq * channels * SDL_AUDIO_BITSIZE(format) / 8);
        for (int i = 0; i < 2000 && bytes() < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(bytes(), want) << "the disk device never wrote its output";
    }
    // Call once the device is closed: the file is complete then.
    int16_t loudest() const {
        std::ifstream in(file, std::ios::binary);
        int16_t s = 0, top = 0;
        while (in.read(reinterpret_cast<char*>(&s), sizeof s)) top = std::max<int16_t>(top, s < 0 ? -(s + 1) : s);
        return top;
    }
};

struct effects_case {
    const char* name;
    float effects_volume;
    bool heard;
};

void PrintTo(const effects_case& c, std::ostream* os) { *os << "effects " << c.name; }

class EffectsThroughTheDevice : public ::testing::TestWithParam<effects_case> {};

TEST_P(EffectsThroughTheDevice, ClickIsHeardOnlyWithEffectsOn) {
    const effects_case c = GetParam();
    disk_device dev;
    engine e;
    auto mixer = mixer_audio::open();
    ASSERT_NE(mixer, nullptr) << "no disk audio device";
    set_mix_rules(*mixer);
    e.set_audio(std::move(mixer));
    e.prefs().set_float(keys::music_manager, c.effects_volume);
    e.prefs().set_float(keys::music_manager_bg, 0.f);  // the loop would be heard either way
    audio_manager& sound = audio_manager::ensure(e);
    synthesised_sounds();  // the worker has made the samples
    e.frame(1.f / 60.f);   // the switches and the samples reach the sources
    sound.btn_click();
    dev.let_it_mix(0.25);
    e.set_audio(std::make_unique<silent_audio>());  // closes the device, completing the file
    if (c.heard) {
        EXPECT_GT(dev.loudest(), 2000);
    } else {
        EXPECT_EQ(dev.loudest(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, EffectsThroughTheDevice,
                         ::testing::Values(effects_case{"on", 1.f, true}, effects_case{"off", 0.f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

audio_clip long_clip(std::string name) {
    // Ten seconds of tone: still playing whatever the test machine's pace.
    audio_clip c{std::move(name), std::vector<int16_t>(441000, 0)};
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = static_cast<int16_t>((i % 100 < 50) ? 3000 : -3000);
    return c;
}

TEST(SoundMixer, VolleyOfBrickTicksNeverSilencesAClick) {
    disk_device dev;
    auto mixer = mixer_audio::open();
    ASSERT_NE(mixer, nullptr);
    set_mix_rules(*mixer);
    double now = 100;
    mixer->set_clock([&] { return now; });
    const audio_clip tick = long_clip(synthesised_sounds().touch_brick.name);

    int started = 0;
    for (int i = 0; i < 100; ++i) started += mixer->play(tick, 1.f, false) >= 0;
    EXPECT_EQ(started, 1) << "one tick per instant";
    for (int i = 0; i < 100; ++i) {
        now += 0.031;
        started += mixer->play(tick, 1.f, false) >= 0;
    }
    EXPECT_EQ(started, 3) << "a few ticks at once, the rest dropped";

    // Everything else fills the effects lane and then takes over its own oldest sounds.
    const audio_clip filler = long_clip("filler");
    for (int i = 0; i < 2 * mixer_audio::effect_channels; ++i) EXPECT_GE(mixer->play(filler, 1.f, false), 0);

    const int click = mixer->play(synthesised_sounds().button_click, 1.f, false);
    mixer_audio::lane where{};
    ASSERT_TRUE(mixer->lane_of(click, where));
    EXPECT_EQ(where, mixer_audio::lane::ui);
    const int music = mixer->play(long_clip(synthesised_sounds().music.name), 1.f, true);
    ASSERT_TRUE(mixer->lane_of(music, where));
    EXPECT_EQ(where, mixer_audio::lane::music);
    mixer->stop(music);
    EXPECT_FALSE(mixer->is_playing(music));
    EXPECT_EQ(mixer->play(filler, 0.f, false), -1) << "nothing starts at volume 0";
}

// The loop is streamed to the device, not decoded into a chunk: what the device plays must still
// be the clip itself, on both channels, at the volume asked, looping with no gap and no
// repeated or lost sample where its end meets its start.
struct music_case {
    const char* name;
    float volume;
    int mix_volume;  // SDL_mixer's 0..128
};

void PrintTo(const music_case& c, std::ostream* os) { *os << "music at " << c.name; }

class MusicThroughTheDevice : public ::testing::TestWithParam<music_case> {};

TEST_P(MusicThroughTheDevice, LoopIsHeardSampleForSample) {
    const music_case c = GetParam();
    // A short loop of distinct, non-zero samples: where the output starts, and any slip, shows.
    constexpr size_t period = 1000;
    audio_clip tune{synthesised_sounds().music.name, std::vector<int16_t>(period)};
    for (size_t i = 0; i < period; ++i) tune.samples[i] = static_cast<int16_t>(10 * (1 + (i * 37) % period));
    disk_device dev;
    {
        auto mixer = mixer_audio::open();
        ASSERT_NE(mixer, nullptr) << "no disk audio device";
        set_mix_rules(*mixer);
        const int music = mixer->play(tune, c.volume, true);
        ASSERT_GE(music, 0);
        mixer_audio::lane where{};
        ASSERT_TRUE(mixer->lane_of(music, where));
        EXPECT_EQ(where, mixer_audio::lane::music);
        dev.let_it_mix(0.2);  // several times round the loop
    }                         // closing the device completes the file

    constexpr int channels = 2;  // as the mixer asks for them; the disk device takes them
    std::ifstream in(dev.file, std::ios::binary);
    std::vector<int16_t> out;
    for (int16_t v = 0; in.read(reinterpret_cast<char*>(&v), sizeof v);) out.push_back(v);
    const size_t frames = out.size() / channels;
    size_t first = 0;
    while (first < frames && out[first * channels] == 0) ++first;
    size_t last = frames;
    while (last > first && out[(last - 1) * channels] == 0) --last;
    ASSERT_GE(last - first, 3 * period) << "the loop was not heard three times round";
    size_t wrong = 0;
    for (size_t f = first; f < last; ++f) {
        const int16_t want = static_cast<int16_t>(tune.samples[(f - first) % period] * c.mix_volume / 128);
        for (int ch = 0; ch < channels; ++ch) wrong += out[f * channels + ch] != want;
    }
    EXPECT_EQ(wrong, 0u) << "of " << (last - first) << " frames";
}

INSTANTIATE_TEST_SUITE_P(Sound, MusicThroughTheDevice,
                         ::testing::Values(music_case{"full", 1.f, 128}, music_case{"half", 0.5f, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundSynth, EveryClipIsMadeAndTheTickIsTheShortestAndQuietest) {
    const sound_bank& s = synthesised_sounds();
    const audio_clip* clips[] = {&s.button_click,        &s.touch_powerup, &s.touch_brick, &s.game_over,
                                 &s.game_complete,       &s.game_start,    &s.alert,       &s.column_row_powerup,
                                 &s.bricks_bottom_touch, &s.music};
    auto peak = [](const audio_clip& c) {
        int top = 0;
        for (int16_t v : c.samples) top = std::max(top, std::abs(static_cast<int>(v)));
        return top;
    };
    for (const audio_clip* c : clips) {
        ASSERT_FALSE(c->samples.empty()) << c->name;
        EXPECT_GT(peak(*c), 1000) << c->name;
        if (c != &s.touch_brick) {
            EXPECT_GT(c->samples.size(), s.touch_brick.samples.size()) << c->name;
            EXPECT_GT(peak(*c), peak(s.touch_brick)) << c->name;
        }
        if (c != &s.music) {
            EXPECT_EQ(c->samples.back(), 0) << c->name << " must end at silence";
        }
    }
    EXPECT_LT(s.touch_brick.length_seconds(), 0.05f);
    EXPECT_GT(s.music.length_seconds(), 10.f);
}

// --- the switches in the play scene -------------------------------------------------------------

silent_audio& heard(play_fixture& f) { return dynamic_cast<silent_audio&>(f.e->audio()); }

std::vector<silent_audio::play_record> plays_of(play_fixture& f, const std::string& clip) {
    std::vector<silent_audio::play_record> out;
    for (auto& p : heard(f).plays)
        if (p.clip == clip) out.push_back(p);
    return out;
}

bool shown_named(play_fixture& f, const char* name) {
    game_object* o = f.e->find_including_inactive(name);
    return o && o->active_self();
}

TEST(SoundSettings, FirstRunStartsWithEffectsOnAndQuietMusic) {
    play_fixture f;
    f.start("no");
    f.frames(2);
    EXPECT_FLOAT_EQ(f.e->prefs().get_float(keys::music_manager), 1.f);
    EXPECT_FLOAT_EQ(f.e->prefs().get_float(keys::music_manager_bg), 0.2f);
    ASSERT_NE(audio_manager::instance, nullptr);
    EXPECT_FLOAT_EQ(audio_manager::instance->A_source->volume, 1.f);
    auto music = plays_of(f, "bg_music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_FLOAT_EQ(music[0].volume, 0.2f);
    EXPECT_TRUE(music[0].loop);
    EXPECT_EQ(plays_of(f, "game_start").size(), 1u);
}

struct switch_case {
    const char* button;
    float effects_before, music_before;
    float effects_after, music_after;
    size_t clicks;
    const char* shown_after;
    const char* hidden_after;
};

void PrintTo(const switch_case& c, std::ostream* os) {
    *os << c.button << " (effects " << c.effects_before << ", music " << c.music_before << ")";
}

class SoundSwitch : public ::testing::TestWithParam<switch_case> {};

TEST_P(SoundSwitch, ButtonStoresTheVolumeAndSwapsTheShownButton) {
    const switch_case c = GetParam();
    play_fixture f;
    f.e->prefs().set_float(keys::music_manager, c.effects_before);
    f.e->prefs().set_float(keys::music_manager_bg, c.music_before);
    f.start("no");
    f.frames(2);
    f.gm().setting();
    f.frames(1);
    heard(f).plays.clear();

    f.click(c.button);
    EXPECT_FLOAT_EQ(f.e->prefs().get_float(keys::music_manager), c.effects_after);
    EXPECT_FLOAT_EQ(f.e->prefs().get_float(keys::music_manager_bg), c.music_after);
    auto clicks = plays_of(f, "button_click");
    ASSERT_EQ(clicks.size(), c.clicks);
    // The click of a switch going off still sounds: the volume changes a frame later.
    for (auto& p : clicks) EXPECT_FLOAT_EQ(p.volume, c.effects_before);

    f.frames(1);
    EXPECT_TRUE(shown_named(f, c.shown_after));
    EXPECT_FALSE(shown_named(f, c.hidden_after));
    EXPECT_FLOAT_EQ(audio_manager::instance->A_source->volume, c.effects_after);
    EXPECT_FLOAT_EQ(audio_manager::instance->A_source_bg_music->volume, c.music_after);
}

INSTANTIATE_TEST_SUITE_P(
    Sound, SoundSwitch,
    ::testing::Values(switch_case{"button_sound_on", 1, 0.2f, 0, 0.2f, 1, "button_sound_off", "button_sound_on"},
                      switch_case{"button_sound_off", 0, 0.2f, 1, 0.2f, 0, "button_sound_on", "button_sound_off"},
                      switch_case{"button_sound_bg_on", 1, 0.2f, 1, 0, 1, "button_sound_bg_off", "button_sound_bg_on"},
                      switch_case{"button_sound_bg_off", 1, 0, 1, 0.2f, 0, "button_sound_bg_on",
                                  "button_sound_bg_off"}),
    [](const auto& info) { return std::string(info.param.button); });

TEST(SoundSettings, OtherMusicVolumePlaysAsStoredAndLeavesTheButtons) {
    play_fixture f;
    f.start("no");
    f.frames(2);
    f.gm().setting();
    f.frames(1);
    ASSERT_TRUE(shown_named(f, "button_sound_bg_on"));
    ASSERT_FALSE(shown_named(f, "button_sound_bg_off"));

    f.e->prefs().set_float(keys::music_manager_bg, 0.5f);
    f.frames(2);
    EXPECT_TRUE(shown_named(f, "button_sound_bg_on"));
    EXPECT_FALSE(shown_named(f, "button_sound_bg_off"));
    auto music = plays_of(f, "bg_music");
    ASSERT_EQ(music.size(), 2u);
    EXPECT_FLOAT_EQ(music.back().volume, 0.5f);
}

TEST(SoundSettings, BackKeyClosesThePanelAndRunsTimeAgain) {
    play_fixture f;
    f.start("no");
    f.frames(2);
    f.gm().setting();
    f.frames(1);
    ASSERT_TRUE(shown(f.gm().setting_panel));
    ASSERT_EQ(f.e->time_scale(), 0.f);
    heard(f).plays.clear();

    f.back();
    EXPECT_FALSE(shown(f.gm().setting_panel));
    EXPECT_EQ(f.e->time_scale(), 1.f);
    EXPECT_FALSE(f.gm().game_play);
    // The panel's close and the controller's setting_close each begin with the click.
    EXPECT_EQ(plays_of(f, "button_click").size(), 2u);
}

TEST(SoundSettings, ReloadsKeepOneManagerAndTheMusicGoesOn) {
    play_fixture f;
    f.start("no");
    f.frames(2);
    audio_manager* first = audio_manager::instance;
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 2; ++i) {
        f.e->load_scene(play_scene_index);
        f.frames(2);
    }
    int managers = 0;
    f.e->for_each_object([&](game_object& o) { managers += !o.destroyed() && o.get_behaviour<audio_manager>(); });
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(audio_manager::instance, first);
    EXPECT_EQ(plays_of(f, "bg_music").size(), 1u);
}

TEST(SoundSettings, EnsureOutsideASceneBuildWakesAtOnce) {
    engine e;
    audio_manager& m = audio_manager::ensure(e);
    EXPECT_EQ(audio_manager::instance, &m);
    EXPECT_EQ(&audio_manager::ensure(e), &m);
    EXPECT_EQ(m.a_c_button_click.name, "button_click");
    ASSERT_NE(m.object().child(0), nullptr);
    EXPECT_NE(m.object().child(0)->audio_if(), m.A_source);
}

// A backend that is not the silent one: a device is open, so the clips get their samples.
class listening_audio final : public audio_backend {
public:
    int play(const audio_clip& clip, float, bool loop) override {
        plays.push_back({clip.name, clip.samples.size(), loop});
        return static_cast<int>(plays.size());
    }
    void stop(int) override {}
    void set_volume(int, float) override {}
    bool is_playing(int) const override { return false; }
    struct play_record {
        std::string clip;
        size_t samples;
        bool loop;
    };
    std::vector<play_record> plays;
};

TEST(SoundSettings, ClipsTakeTheSamplesOnlyWhereADeviceIsOpen) {
    struct row {
        const char* named;
        bool device;
    };
    for (const row r : {row{"silent backend", false}, row{"open device", true}}) {
        SCOPED_TRACE(r.named);
        engine e;
        listening_audio* heard = nullptr;
        if (r.device) {
            auto a = std::make_unique<listening_audio>();
            heard = a.get();
            e.set_audio(std::move(a));
        }
        audio_manager& m = audio_manager::ensure(e);
        synthesised_sounds();  // the bank is ready: nothing is left to wait for
        e.frame(1.f / 60.f);
        e.frame(1.f / 60.f);
        EXPECT_EQ(m.a_c_button_click.samples.empty(), !r.device);
        EXPECT_EQ(m.Bricks_bottom_touch_sound.samples.empty(), !r.device);
        if (heard) {
            // The loop heard with its samples (it may have started silent before they came).
            ASSERT_FALSE(heard->plays.empty());
            EXPECT_EQ(heard->plays.back().clip, "bg_music");
            EXPECT_TRUE(heard->plays.back().loop);
            EXPECT_GT(heard->plays.back().samples, 0u);
        }
    }
}

// The real play scene, headless: nothing plays the sounds there, so they are never made.
TEST(SoundSettings, HeadlessPlayNeverSynthesises) {
#ifdef VB_EMULATOR
    // Under the emulator the test program cannot execute itself again; ctest runs each test in a
    // process of its own, so a forked child is as fresh.
    GTEST_FLAG_SET(death_test_style, "fast");
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no bank from other tests
#endif
    EXPECT_EXIT(
        {
            {
                play_fixture f;
                f.start("no");
                f.frames(30);
                f.gm().setting();
                f.frames(2);
            }
            std::exit(synthesis_started() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vb::testing
