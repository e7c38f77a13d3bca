/*
 * Turns animator triggers, flags and visibility changes into start times kept per object, then
 * turns those times into scale, alpha, offset, pulse and age when asked. observe() must run first
 * in a frame: it stores the clocks and does all the writing, while ui(), world() and age() only
 * read. Because they measure against the stored clocks, repeated queries between two observations
 * agree. A start time of -1 means that tween is not running.
 */
#include "render/render_tween.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "render/render_painters.h"

namespace vb {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr uint64_t forget_after_frames = 120;

bool is_panel(const game_object& o) {
    const ui_parts* u = o.ui_if();
    return u && u->rect && !u->canvas_root && o.name.find("panel") != std::string::npos;
}

bool is_ui_image(const game_object& o) { return o.ui_if() && o.ui_if()->image; }

float ease_out_cubic(float t) {
    t = std::clamp(t, 0.f, 1.f);
    const float u = 1 - t;
    return 1 - u * u * u;
}

// Overshoots a little past 1 before settling: the "pop" of a star landing.
float ease_out_back(float t) {
    // Zero at t = 0 and 1 at t = 1; with c1 = 2.2 the curve peaks near 1.15 at about t = 0.54.
    t = std::clamp(t, 0.f, 1.f);
    constexpr float c1 = 2.2f, c3 = c1 + 1;
    const float u = t - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

}  // namespace

bool tween_player::is_effect(const game_object& o) const {
    if (const sprite_renderer* s = o.sprite_if(); s && art_->world_art_of(s->sprite).effect) return true;
    return !o.parent() && o.name == "score_text";
}

tween_player::state& tween_player::get(const game_object& o) { return states_.get(o.creation_index()); }

const tween_player::state* tween_player::find(const game_object& o) const { return states_.find(o.creation_index()); }

void tween_player::observe(engine& e) {
    frame_ = e.time().frame_count;
    now_ = e.time().unscaled_time;
    game_now_ = e.time().time;
    e.for_each_object([&](game_object& o) {
        if (o.destroyed()) return;
        animator* a = o.anim_if();
        const bool panel = is_panel(o);
        const bool effect = is_effect(o);
        if (!a && !panel && !effect) return;
        // Triggers are taken from hidden objects too, or they would pop long after the fact.
        bool pop = false, stop = false;
        if (a) {
            pop = a->consume_trigger("is_play");
            // The consume call stands left of || so that "play" is used up even when "is_play"
            // already fired; otherwise it would start a second pop next frame.
            pop = a->consume_trigger("play") || pop;
            stop = a->consume_trigger("not_play");
        }
        if (!o.active_in_hierarchy()) {
            // find() rather than get(), so hidden objects gain no record. last_frame is not
            // renewed here, so a long-hidden object is eventually forgotten.
            if (state* s = states_.find(o.creation_index())) {
                s->was_active = false;
                s->pop_start = -1;
            }
            return;
        }
        state& s = get(o);
        s.last_frame = frame_;
        if (pop)
            s.pop_start = now_;
        else if (stop)
            s.pop_start = -1;
        if (a) {
            const bool flag = a->get_bool("is_play");
            if (a->is_play_clip == animator::flag_clip::leave && o.ui_if() && o.ui_if()->rect) {
                // Starting only while leave_start is unset keeps a held flag from restarting the
                // fade each frame.
                if (flag && s.leave_start < 0) {
                    // Set while it was hidden: it was away already, so it stays away.
                    s.leave_start = s.was_active ? now_ : now_ - leave_seconds;
                    s.return_start = -1;
                }
                if (!flag && s.leave_start >= 0) {
                    s.leave_start = -1;
                    s.return_start = s.was_active ? now_ : -1;
                }
            } else if (is_ui_image(o)) {
                // Runs when the flag rises or the image reappears with it still set, so reopening
                // a panel replays its stars. Both s.flag and s.was_active must still hold last
                // frame's values here.
                if (flag && (!s.flag || !s.was_active)) {
                    // The flagged siblings before this one go first.
                    int rank = 0;
                    if (const game_object* p = o.parent())
                        for (const game_object* sib : p->children()) {
                            if (sib == &o) break;
                            if (sib->active_self() && sib->anim_if() && sib->anim_if()->get_bool("is_play")) ++rank;
                        }
                    // Waits for half the panel's slide, then one step per rank: at now_ = 10 the
                    // third star starts at 10 + 0.1 + 0.5 = 10.6.
                    s.star_start = now_ + panel_seconds * 0.5 + star_step_seconds * rank;
                }
                if (!flag) s.star_start = -1;
            } else if (o.sprite_if()) {
                if (flag && s.pulse_start < 0) s.pulse_start = game_now_;
                if (!flag) s.pulse_start = -1;
            }
            s.flag = flag;
        }
        if (panel && !s.was_active) s.panel_start = now_;
        if (effect && s.first_seen < 0) s.first_seen = game_now_;
        s.was_active = true;
    });
    // Adding to last_frame, not subtracting from frame_, avoids unsigned wrap in the first 120
    // frames.
    if (frame_ % forget_after_frames == 0)
        states_.forget_if([&](uint64_t, const state& s) { return s.last_frame + forget_after_frames < frame_; });
}

ui_visual tween_player::ui(const game_object& o) const {
    ui_visual v;
    const state* s = find(o);
    if (!s) return v;
    if (s->pop_start >= 0) {
        const float t = static_cast<float>((now_ - s->pop_start) / pop_seconds);
        if (t < 1) v.scale *= 1 + (pop_peak - 1) * std::sin(pi * std::max(0.f, t));
    }
    if (s->panel_start >= 0) {
        // Halfway, k = 1 - 0.5^3 = 0.875, so the panel sits 7.5 units low. The clamp holds k at 1
        // afterwards, so panel_start needs no reset.
        const float k = ease_out_cubic(static_cast<float>((now_ - s->panel_start) / panel_seconds));
        v.alpha *= k;
        v.offset.y -= panel_slide_units * (1 - k);
    }
    if (s->leave_start >= 0) {
        const float k = ease_out_cubic(static_cast<float>((now_ - s->leave_start) / leave_seconds));
        v.alpha *= 1 - k;
        v.scale *= 1 - (1 - leave_scale) * k;
    } else if (s->return_start >= 0) {
        const float k = ease_out_cubic(static_cast<float>((now_ - s->return_start) / return_seconds));
        v.alpha *= k;
        v.scale *= leave_scale + (1 - leave_scale) * k;
    }
    if (s->star_start >= 0) {
        const float t = static_cast<float>((now_ - s->star_start) / star_pop_seconds);
        // star_start can lie in the future, so a waiting star is hidden outright.
        if (t <= 0) {
            v.scale = 0;
            v.alpha = 0;
        } else {
            v.scale *= ease_out_back(t);
        }
    }
    return v;
}

world_visual tween_player::world(const game_object& o) const {
    world_visual v;
    const state* s = find(o);
    if (!s || s->pulse_start < 0) return v;
    v.pulsing = true;
    // The remainder is taken in double before narrowing, so long pulses stay smooth. At 0.75 s,
    // phase is 0.15 and pulse is 1.
    const double phase = std::fmod(std::max(0.0, game_now_ - s->pulse_start), static_cast<double>(pulse_seconds));
    v.pulse = std::sin(pi * static_cast<float>(phase / pulse_seconds));
    return v;
}

float tween_player::age(const game_object& o) const {
    const state* s = find(o);
    return s && s->first_seen >= 0 ? static_cast<float>(game_now_ - s->first_seen) : 0.f;
}

}  // namespace vb
