#pragma once
// The tween player: turns animator flags and triggers, and objects coming into view, into short
// visual changes that the renderer applies when it draws. It never moves an object or changes
// its state: game rules see the same scene whether a window is open or not (the one exception is
// that it consumes the triggers it plays, as the animator's contract says).
//
// What plays:
// - trigger "is_play" or "play" on any object: a pop, scale 1 -> 1.25 -> 1 over 0.25 s;
//   "not_play" is consumed and ends a pop (a pop asked for in the same frame still plays);
// - flag "is_play" on a world sprite (a brick's overlay): a pulse that repeats while it is set;
// - flag "is_play" on a UI image whose animator's is_play_clip is pop_in (the stars of the
//   level-complete panel): pops in, the flagged siblings one after another, 0.25 s apart;
// - flag "is_play" on a UI element whose is_play_clip is leave (the home screen's elements, the
//   level grid's parts): fades and shrinks away over 0.3 s and stays away while the flag holds;
//   clearing the flag brings it back over 0.2 s;
// - a UI panel (an element whose name holds "panel") coming into view: fades in and slides up
//   over 0.2 s;
// - effects (sprites whose art is flagged an effect, such as particles; score pop-ups) get their
//   age since first seen.
//
// UI tweens run on unscaled time (panels hold the game at time scale 0); world ones on game time.
// Call observe() once per engine frame, drawn or not, so that a frame drawn later (a headless
// screenshot) shows every tween at the right moment.
#include <cstdint>

#include "engine/math.h"
#include "render/index_table.h"

namespace vb {

class engine;
class game_object;
class painter_registry;

struct ui_visual {
    float scale = 1;
    float alpha = 1;
    vec2 offset{};  // canvas units, y up
};

struct world_visual {
    bool pulsing = false;
    float pulse = 0;  // 0..1..0 through each pulse
};

class tween_player {
public:
    static constexpr float pop_seconds = 0.25f;
    static constexpr float pop_peak = 1.25f;
    static constexpr float panel_seconds = 0.2f;
    static constexpr float panel_slide_units = 60.f;
    static constexpr float star_step_seconds = 0.25f;
    static constexpr float star_pop_seconds = 0.35f;
    static constexpr float pulse_seconds = 0.3f;
    static constexpr float leave_seconds = 0.3f;
    static constexpr float leave_scale = 0.7f;  // the size it shrinks to as it fades
    static constexpr float return_seconds = 0.2f;

    // `art` tells which sprites are effects; borrowed, must outlive this.
    explicit tween_player(const painter_registry& art) : art_(&art) {}

    // Reads this frame's triggers, flags and activations.
    void observe(engine& e);

    ui_visual ui(const game_object& o) const;
    world_visual world(const game_object& o) const;
    // Game seconds since the effect object was first seen (0 if never).
    float age(const game_object& o) const;

    // Does `o` get its age tracked? (a sprite whose art is an effect, or a root named "score_text").
    bool is_effect(const game_object& o) const;

    size_t tracked() const { return states_.size(); }

private:
    struct state {
        double pop_start = -1;     // unscaled
        double pulse_start = -1;   // game time
        double panel_start = -1;   // unscaled
        double star_start = -1;    // unscaled; the star shows from here
        double first_seen = -1;    // game time
        double leave_start = -1;   // unscaled; leaving while set
        double return_start = -1;  // unscaled; coming back
        bool was_active = false;
        bool flag = false;
        uint64_t last_frame = 0;
    };
    state& get(const game_object& o);
    const state* find(const game_object& o) const;

    const painter_registry* art_;
    index_table<state> states_;  // by creation index: never reused
    double now_ = 0, game_now_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace vb
