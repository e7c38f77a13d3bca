/*
 * Synthesises the effects and the music loop as 16-bit samples, once per process, on a worker
 * thread. Each make_ function mixes voices, and in some cases noise, into a float buffer, which
 * finish() scales to a chosen peak and converts; build_bank() runs them in turn.
 * start_synthesising() launches that work, synthesised_sounds_if_ready() polls for the result and
 * synthesised_sounds() waits for it. sound_names() hands out a separate bank that synthesis never
 * writes to, so it can be read at any time.
 */
#include "sound/sound_synth.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace vb {

namespace {

constexpr int rate = 44100;
constexpr double pi = 3.14159265358979323846;

// A table sine on a 32-bit phase that wraps by itself: the loop alone needs some ten million
// oscillator steps, and std::sin with a floating phase made the first sound wait for them.
class sine_table {
public:
    sine_table() {
        // Runs to size inclusive: the extra entry lets the interpolation read table_[i + 1] at the
        // last index, 8191.
        for (int i = 0; i <= size; ++i) table_[i] = static_cast<float>(std::sin(2 * pi * i / size));
    }
    float operator()(uint32_t phase) const {
        // The top 13 bits pick the entry and the low 19 bits are the fraction towards the next
        // one. A quarter turn, 0x40000000, gives entry 2048 with fraction 0, which is 1.
        const uint32_t i = phase >> (32 - bits);
        const float f = static_cast<float>(phase & ((1u << (32 - bits)) - 1)) * (1.f / (1u << (32 - bits)));
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

private:
    static constexpr int bits = 13;
    static constexpr int size = 1 << bits;
    std::array<float, size + 1> table_{};
};

const sine_table& sine() {
    static const sine_table t;
    return t;
}

// Phase step of a frequency, in turns of 2^32 per sample.
constexpr double phase_per_hz = 4294967296.0 / rate;

// Note 69 is 440 Hz and 12 notes double the pitch, so 57 gives 220 Hz and 81 gives 880 Hz.
double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A float mix buffer. A wrapping buffer folds whatever runs past its end back onto its start,
// which is what makes the loop seamless.
struct buffer {
    std::vector<float> s;
    bool wrap = false;
    buffer(double seconds, bool wraps) : s(static_cast<size_t>(seconds * rate + 0.5)), wrap(wraps) {}
    // Without wrap, samples past the end are dropped, so a buffer too short for its voices cuts
    // their tails. With wrap the buffer must not be empty, as the index is taken modulo its size.
    void add(size_t i, float v) {
        if (wrap)
            s[i % s.size()] += v;
        else if (i < s.size())
            s[i] += v;
    }
};

struct partial {
    double ratio;
    double amp;
};

// A voice sounds for length + release seconds, with the attack counted inside length. It needs at
// least one partial, and the first must have ratio 1 because render() plays it at the plain pitch.
// The makers use designated initialisers, so the fields must keep this order.
struct voice {
    double freq = 440;
    double freq_end = 0;  // > 0: the pitch glides exponentially to it over `length`
    double amp = 1;
    double attack = 0.005;  // linear rise, seconds
    double decay = 0;       // time constant of the exponential fall; 0 holds the level
    double length = 0.2;    // then a linear release of `release` seconds
    double release = 0.02;
    std::vector<partial> partials{{1, 1}};
    double upper_decay = 0;  // extra fall of every partial above the first (bells, plucks)
    double vibrato_hz = 0;
    double vibrato_depth = 0;  // fraction of the pitch
};

// Adds one voice on top of what the buffer already holds. Pitch, level and the fall of the upper
// partials are each carried from sample to sample by a multiplication, with the exp and pow calls
// done once before the loop.
void render(buffer& b, double start_seconds, const voice& v) {
    const sine_table& sin_t = sine();
    const size_t start = static_cast<size_t>(start_seconds * rate + 0.5);
    const size_t n = static_cast<size_t>((v.length + v.release) * rate);
    // At least one attack sample, so every voice begins at exactly 0.
    const size_t attack_n = std::max<size_t>(1, static_cast<size_t>(v.attack * rate));
    const size_t length_n = static_cast<size_t>(v.length * rate);
    const double release_n = std::max(1.0, v.release * rate);
    const size_t parts = v.partials.size();
    std::vector<uint32_t> phase(parts, 0);
    std::vector<float> amp(parts);
    for (size_t k = 0; k < parts; ++k) amp[k] = static_cast<float>(v.partials[k].amp);
    // After `decay` seconds the level has fallen to 1/e: 0.012 s is about 529 samples, a factor of
    // roughly 0.9981 per sample. A decay of 0 gives the factor 1, which holds the level.
    const double decay_step = v.decay > 0 ? std::exp(-1.0 / (v.decay * rate)) : 1.0;
    const double upper_step = v.upper_decay > 0 ? std::exp(-1.0 / (v.upper_decay * rate)) : 1.0;
    // The glide is a constant ratio per sample, so the pitch needs no exp in the loop.
    const double glide_step = v.freq_end > 0 ? std::pow(v.freq_end / v.freq, 1.0 / std::max<size_t>(1, length_n)) : 1.0;
    const uint32_t vib_step = static_cast<uint32_t>(v.vibrato_hz * phase_per_hz);
    double f = v.freq, level = 1, upper = 1;
    uint32_t vib_phase = 0;
    for (size_t i = 0; i < n; ++i) {
        // Vibrato bends this copy, not f, so the wobble never accumulates in the glide.
        double fi = f;
        if (v.vibrato_depth > 0) {
            fi *= 1 + v.vibrato_depth * sin_t(vib_phase);
            vib_phase += vib_step;
        }
        // The glide ends with `length`; the release stays at the pitch reached.
        if (i < length_n) f *= glide_step;
        double env = i < attack_n ? static_cast<double>(i) / attack_n : level;
        // The fall starts only after the attack, so the rise meets the level at 1 without a jump.
        if (i >= attack_n) level *= decay_step;
        // The release scales whatever level the decay has left. The test also keeps the unsigned i
        // - length_n from wrapping.
        if (i > length_n) env *= std::max(0.0, 1 - (i - length_n) / release_n);
        const double step = fi * phase_per_hz;
        float sample = sin_t(phase[0]) * amp[0];
        phase[0] += static_cast<uint32_t>(step);
        const float up = static_cast<float>(upper);
        for (size_t k = 1; k < parts; ++k) {
            const double pf = fi * v.partials[k].ratio;
            // Partials at 18000 Hz or more are muted, short of the 22050 Hz limit where they would
            // fold back as false tones. Their phase still advances, so a falling glide brings them
            // in without a restart. That step must fit 32 bits, which keeps every partial's
            // frequency below 44100 Hz.
            if (pf < 18000) sample += amp[k] * up * sin_t(phase[k]);
            phase[k] += static_cast<uint32_t>(step * v.partials[k].ratio);
        }
        upper *= upper_step;
        b.add(start + i, static_cast<float>(sample * env * v.amp));
    }
}

// Filtered noise: `low` and `high` are one-pole coefficients (0..1, larger lets more through);
// the band between them sounds like a knock rather than a hiss.
void noise_burst(buffer& b, double start_seconds, double length, double amp, double decay, double low, double high) {
    // The fixed seed makes each burst the same on every run.
    uint32_t seed = 0x9e3779b9u;
    double lp1 = 0, lp2 = 0, level = 1;
    // decay must be above 0 here; there is no branch that holds the level as in render().
    const double step = std::exp(-1.0 / (decay * rate));
    const size_t start = static_cast<size_t>(start_seconds * rate + 0.5);
    const size_t n = static_cast<size_t>(length * rate);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits of the seed map to the range from -1 up to just under 1.
        const double white = (seed >> 8) / 8388608.0 - 1.0;
        lp1 += low * (white - lp1);
        // lp2 follows lp1 more slowly, so lp1 - lp2 drops the lowest part of what lp1 let through.
        lp2 += high * (lp1 - lp2);
        // The last 64 samples ramp down so that the burst does not end in a click.
        const double fade = std::min(1.0, (n - i) / 64.0);
        b.add(start + i, static_cast<float>((lp1 - lp2) * amp * level * fade));
        level *= step;
    }
}

// Scales the loudest sample to `peak`, so the amplitudes in a maker set only the balance between
// its voices. A peak of 0.5 comes out near 16384. The clip passes through by value, which keeps
// its name while the samples are replaced.
audio_clip finish(audio_clip clip, const buffer& b, float peak) {
    float top = 0;
    for (float v : b.s) top = std::max(top, std::fabs(v));
    // A silent buffer gets scale 0 instead of a division by zero.
    const float scale = top > 0 ? peak / top : 0.f;
    const size_t n = b.s.size();
    // A loop must not be faded: its end meets its own start.
    const size_t fade = b.wrap ? 0 : std::min<size_t>(96, n / 4);
    clip.samples.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float g = scale;
        if (i < fade) g *= static_cast<float>(i) / fade;
        if (n - 1 - i < fade) g *= static_cast<float>(n - 1 - i) / fade;
        clip.samples[i] = static_cast<int16_t>(std::lround(std::clamp(b.s[i] * g, -1.f, 1.f) * 32767.f));
    }
    return clip;
}

// These tables are filled during static initialisation, so synthesis must not be started from
// another file's static initialiser.
const std::vector<partial> bell{{1, 1}, {2.0, 0.45}, {3.01, 0.22}, {4.17, 0.1}};
const std::vector<partial> warm{{1, 1}, {2, 0.3}, {3, 0.12}};
const std::vector<partial> brass{{1, 1}, {2, 0.62}, {3, 0.46}, {4, 0.3}, {5, 0.2}, {6, 0.12}, {7, 0.07}};
const std::vector<partial> pluck{{1, 1}, {2, 0.45}, {3, 0.22}, {4, 0.1}};
const std::vector<partial> reedy{{1, 1}, {3, 0.3}, {5, 0.14}, {7, 0.06}};
// Amplitudes of 1/k: the first five harmonics of a sawtooth.
const std::vector<partial> saw{{1, 1}, {2, 0.5}, {3, 0.33}, {4, 0.25}, {5, 0.2}};

audio_clip make_click(audio_clip c) {
    buffer b(0.05, false);
    render(b, 0,
           {.freq = 1500,
            .freq_end = 900,
            .attack = 0.001,
            .decay = 0.012,
            .length = 0.04,
            .release = 0.006,
            .partials = {{1, 1}, {2, 0.25}}});
    noise_burst(b, 0, 0.01, 0.35, 0.003, 0.5, 0.08);
    return finish(std::move(c), b, 0.32f);
}

audio_clip make_chime(audio_clip c) {
    // The buffer has to outlast the latest voice: the second note starts at 0.075 s and runs 0.36
    // s, ending at 0.435 s of 0.45 s. The other one-shot makers keep a similar small margin.
    buffer b(0.45, false);
    for (auto [at, note] : {std::pair{0.0, 88}, std::pair{0.075, 93}})
        render(b, at,
               {.freq = midi(note),
                .attack = 0.002,
                .decay = 0.17,
                .length = 0.3,
                .release = 0.06,
                .partials = bell,
                .upper_decay = 0.07});
    return finish(std::move(c), b, 0.42f);
}

audio_clip make_tick(audio_clip c) {
    // Inharmonic partials are what make it wood instead of a beep.
    buffer b(0.034, false);
    render(b, 0,
           {.freq = 700,
            .freq_end = 520,
            .attack = 0.0008,
            .decay = 0.007,
            .length = 0.028,
            .release = 0.005,
            .partials = {{1, 1}, {2.76, 0.5}, {5.4, 0.2}}});
    noise_burst(b, 0, 0.005, 0.4, 0.0015, 0.6, 0.15);
    // The lowest peak of the set, for a sound that can repeat very quickly.
    return finish(std::move(c), b, 0.16f);
}

audio_clip make_game_over(audio_clip c) {
    // A minor, falling: E5 C5 A4 E4, landing on a held A3 over A2.
    buffer b(1.65, false);
    const int notes[] = {76, 72, 69, 64};
    for (int i = 0; i < 4; ++i)
        render(b, 0.16 * i,
               {.freq = midi(notes[i]),
                .amp = 0.8,
                .attack = 0.01,
                .decay = 0.35,
                .length = 0.22,
                .release = 0.08,
                .partials = warm});
    // Starts at 4 * 0.16 = 0.64 s, one step after the last falling note, whose tail still overlaps
    // it until 0.78 s.
    for (auto [note, amp] : {std::pair{57, 0.9}, std::pair{45, 0.5}})
        render(b, 0.64,
               {.freq = midi(note),
                .amp = amp,
                .attack = 0.02,
                .decay = 0.6,
                .length = 0.7,
                .release = 0.3,
                .partials = warm,
                .vibrato_hz = 5,
                .vibrato_depth = 0.004});
    return finish(std::move(c), b, 0.5f);
}

audio_clip make_fanfare(audio_clip c) {
    buffer b(1.4, false);
    const int run[] = {72, 76, 79};
    // Each note lasts 0.13 s but the next follows after 0.11 s, so the run is joined; without a
    // decay the notes hold their level.
    for (int i = 0; i < 3; ++i)
        render(b, 0.11 * i,
               {.freq = midi(run[i]), .amp = 0.7, .attack = 0.015, .length = 0.1, .release = 0.03, .partials = brass});
    for (int note : {72, 76, 79, 84})
        render(b, 0.36,
               {.freq = midi(note),
                .amp = 0.45,
                .attack = 0.02,
                .decay = 1.2,
                .length = 0.72,
                .release = 0.28,
                .partials = brass,
                .vibrato_hz = 5.5,
                .vibrato_depth = 0.005});
    render(
        b, 0.36,
        {.freq = midi(48), .amp = 0.5, .attack = 0.01, .decay = 0.5, .length = 0.7, .release = 0.25, .partials = warm});
    return finish(std::move(c), b, 0.55f);
}

audio_clip make_start_jingle(audio_clip c) {
    buffer b(1.0, false);
    const std::pair<double, int> tune[] = {{0.0, 67}, {0.09, 72}, {0.18, 76}, {0.27, 79}, {0.40, 76}};
    for (auto [at, note] : tune)
        render(b, at,
               {.freq = midi(note),
                .amp = 0.7,
                .attack = 0.003,
                .decay = 0.12,
                .length = 0.1,
                .release = 0.04,
                .partials = pluck,
                .upper_decay = 0.06});
    render(b, 0.49,
           {.freq = midi(84),
            .amp = 0.75,
            .attack = 0.003,
            .decay = 0.3,
            .length = 0.36,
            .release = 0.12,
            .partials = pluck,
            .upper_decay = 0.1});
    for (auto [at, note] : {std::pair{0.0, 48}, std::pair{0.27, 55}, std::pair{0.49, 48}})
        render(b, at,
               {.freq = midi(note),
                .amp = 0.5,
                .attack = 0.004,
                .decay = 0.15,
                .length = 0.2,
                .release = 0.05,
                .partials = warm});
    return finish(std::move(c), b, 0.5f);
}

audio_clip make_alert(audio_clip c) {
    buffer b(0.6, false);
    // Alternates 880 and 660 Hz. Each beep lasts 0.125 s of its 0.15 s slot, leaving a 25 ms gap.
    for (int i = 0; i < 4; ++i)
        render(b, 0.15 * i,
               {.freq = i % 2 ? 660.0 : 880.0, .attack = 0.004, .length = 0.11, .release = 0.015, .partials = reedy});
    return finish(std::move(c), b, 0.3f);
}

audio_clip make_zap(audio_clip c) {
    buffer b(0.32, false);
    // Even the fifth partial at the start, 12000 Hz plus 3% vibrato, stays under the 18000 Hz cut
    // in render().
    render(b, 0,
           {.freq = 2400,
            .freq_end = 180,
            .attack = 0.003,
            .decay = 0.2,
            .length = 0.28,
            .release = 0.03,
            .partials = saw,
            .vibrato_hz = 30,
            .vibrato_depth = 0.03});
    return finish(std::move(c), b, 0.38f);
}

audio_clip make_thud(audio_clip c) {
    buffer b(0.38, false);
    render(b, 0,
           {.freq = 110,
            .freq_end = 42,
            .attack = 0.002,
            .decay = 0.09,
            .length = 0.32,
            .release = 0.05,
            .partials = {{1, 1}, {2, 0.15}}});
    noise_burst(b, 0, 0.06, 0.5, 0.02, 0.08, 0.01);
    return finish(std::move(c), b, 0.7f);
}

// Eight calm bars at 92 bpm: pad chords, a bass on beats one and three and a soft arpeggio.
audio_clip make_music(audio_clip c) {
    constexpr double beat = 60.0 / 92.0;
    constexpr double bar = 4 * beat;
    struct chord {
        int root;
        std::array<int, 3> tones;
    };
    // C  Am  F  G  C  Am  Dm  G, voiced close around middle C so the pad moves little.
    const chord bars[8] = {{36, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {55, 59, 62}},
                           {36, {60, 64, 67}}, {45, {57, 60, 64}}, {38, {57, 62, 65}}, {43, {55, 59, 62}}};
    // Eight bars of about 2.609 s make 920348 samples, close to 20.87 s. Wrapping needs exactly
    // this musical length, or the beat would stumble at the seam.
    buffer b(8 * bar, true);
    for (int i = 0; i < 8; ++i) {
        const double t0 = i * bar;
        const chord& ch = bars[i];
        // The pad sounds a full bar plus 0.7 s of release, so chords overlap; the last bar's
        // release folds onto the first bar.
        for (int note : ch.tones)
            render(b, t0,
                   {.freq = midi(note),
                    .amp = 0.16,
                    .attack = 0.4,
                    .length = bar,
                    .release = 0.7,
                    .partials = {{1, 1}, {2, 0.18}},
                    .vibrato_hz = 4.2,
                    .vibrato_depth = 0.0025});
        render(b, t0,
               {.freq = midi(ch.root),
                .amp = 0.55,
                .attack = 0.01,
                .decay = 0.9,
                .length = 1.3 * beat,
                .release = 0.15,
                .partials = {{1, 1}, {2, 0.25}}});
        // Seven notes above the root is the fifth, so root 36 is answered by 43.
        render(b, t0 + 2 * beat,
               {.freq = midi(ch.root + 7),
                .amp = 0.4,
                .attack = 0.01,
                .decay = 0.7,
                .length = 0.9 * beat,
                .release = 0.15,
                .partials = {{1, 1}, {2, 0.25}}});
        // Up and down the chord an octave above, the last eighth of every other bar left open.
        static const int rising[8] = {0, 1, 2, 1, 0, 1, 2, 1};
        static const int falling[8] = {2, 1, 0, 1, 2, 1, 0, -1};
        const int* pattern = i % 2 ? falling : rising;
        for (int k = 0; k < 8; ++k) {
            if (pattern[k] < 0) continue;
            // In bar 0, k = 2 picks tone 67 and plays 79, one beat into the bar. Even k fall on
            // the beat and are louder.
            const int note = ch.tones[pattern[k]] + 12;
            render(b, t0 + k * beat / 2,
                   {.freq = midi(note),
                    .amp = k % 2 ? 0.13 : 0.19,
                    .attack = 0.004,
                    .decay = 0.28,
                    .length = 0.3,
                    .release = 0.1,
                    .partials = bell,
                    .upper_decay = 0.05});
        }
    }
    return finish(std::move(c), b, 0.6f);
}

// Each clip is moved through its maker and back into its own field. This runs on the worker and
// must keep to local data and constants, because other threads run meanwhile.
sound_bank build_bank() {
    sound_bank s;
    s.button_click = make_click(std::move(s.button_click));
    s.touch_powerup = make_chime(std::move(s.touch_powerup));
    s.touch_brick = make_tick(std::move(s.touch_brick));
    s.game_over = make_game_over(std::move(s.game_over));
    s.game_complete = make_fanfare(std::move(s.game_complete));
    s.game_start = make_start_jingle(std::move(s.game_start));
    s.alert = make_alert(std::move(s.alert));
    s.column_row_powerup = make_zap(std::move(s.column_row_powerup));
    s.bricks_bottom_touch = make_thud(std::move(s.bricks_bottom_touch));
    s.music = make_music(std::move(s.music));
    return s;
}

struct synth_state {
    std::once_flag once;
    // Set after `done` is assigned; a thread that reads true with acquire may therefore read
    // `done`, which is otherwise unsynchronised for pollers.
    std::atomic<bool> started{false};
    // Its shared state is the worker's: the last reference going (at exit) waits for the worker.
    std::shared_future<sound_bank> done;
};

synth_state& state() {
    static synth_state s;
    return s;
}

}  // namespace

const sound_bank& sound_names() {
    static const sound_bank names;
    return names;
}

void start_synthesising() {
    synth_state& s = state();
    std::call_once(s.once, [&s] {
        // The async policy matters: a deferred task would never report ready to the zero-second
        // poll, and would run in the thread that first waits for it.
        s.done = std::async(std::launch::async, build_bank).share();
        s.started.store(true, std::memory_order_release);
    });
}

bool synthesis_started() { return state().started.load(std::memory_order_acquire); }

const sound_bank* synthesised_sounds_if_ready() {
    const synth_state& s = state();
    if (!s.started.load(std::memory_order_acquire)) return nullptr;
    // A zero wait only asks for the state, so this can be called every frame.
    if (s.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
    // The reference points into the shared state held by `done`, so it stays valid until exit. An
    // exception from the worker would be thrown again here.
    return &s.done.get();
}

const sound_bank& synthesised_sounds() {
    // Launching first guarantees that `done` is set, even when another thread is launching at the
    // same moment, since call_once returns only after that launch. The get() below then blocks
    // until the whole bank is made.
    start_synthesising();
    return state().done.get();
}

}  // namespace vb
