/*
 * Implements the camera's mapping between pixels and world, the animator's named parameters and
 * sound playback. Animator setters create a parameter on first use, while queries and resets leave
 * an unknown name uncreated. An audio_source remembers the channel of its last play so that a
 * later play or stop can end it.
 */
#include "engine/components.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace vb {

vec3 camera::screen_to_world(vec2 px, int screen_w, int screen_h) const {
    vec3 c = object_->position();
    // The visible height is twice orthographic_size, and one scale serves both axes. With size 5
    // on a 1000-pixel screen a pixel is 0.01 units, so the top row lies 5 units above the camera;
    // y is subtracted because pixels count downward.
    float units_per_px = screen_h > 0 ? 2.f * orthographic_size / static_cast<float>(screen_h) : 0.f;
    return {c.x + (px.x - screen_w * 0.5f) * units_per_px, c.y - (px.y - screen_h * 0.5f) * units_per_px, play_plane_z};
}

vec2 camera::world_to_screen(vec3 world, int screen_w, int screen_h) const {
    vec3 c = object_->position();
    float px_per_unit = orthographic_size > 0 ? static_cast<float>(screen_h) / (2.f * orthographic_size) : 0.f;
    return {screen_w * 0.5f + (world.x - c.x) * px_per_unit, screen_h * 0.5f - (world.y - c.y) * px_per_unit};
}

animator::param* animator::find(std::string_view name) {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}
const animator::param* animator::find(std::string_view name) const {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}
animator::animator() {
    // Room for the few parameters an object's animation uses ("is_play", "play", "not_play"):
    // the first trigger of a flag, mid-volley, then takes no heap.
    params_.reserve(4);
}

// is_trigger matters only when the parameter is created; an existing one keeps its kind. The
// reference is good only until another parameter is added, which may move the list.
animator::param& animator::get(std::string_view name, bool is_trigger) {
    if (auto* p = find(name)) return *p;
    params_.push_back(param{std::string(name), false, is_trigger, 0});
    return params_.back();
}

void animator::set_bool(std::string_view name, bool value) { get(name, false).value = value; }
bool animator::get_bool(std::string_view name) const {
    auto* p = find(name);
    return p && !p->is_trigger && p->value;
}
void animator::set_trigger(std::string_view name) {
    auto& p = get(name, true);
    p.value = true;
    // Counts settings, not consumptions: consuming or resetting the trigger leaves it unchanged.
    ++p.fired;
    last_trigger_ = std::string(name);
}
void animator::reset_trigger(std::string_view name) {
    if (auto* p = find(name)) p->value = false;
}
bool animator::is_trigger_set(std::string_view name) const {
    auto* p = find(name);
    return p && p->is_trigger && p->value;
}
bool animator::consume_trigger(std::string_view name) {
    auto* p = find(name);
    if (!p || !p->is_trigger || !p->value) return false;
    p->value = false;
    return true;
}
int animator::fired_count(std::string_view name) const {
    auto* p = find(name);
    return p ? p->fired : 0;
}

void audio_source::play() {
    if (!clip) return;
    engine& e = object_->eng();
    if (playing_ && channel_ >= 0) e.audio().stop(channel_);
    channel_ = e.audio().play(*clip, volume, loop);
    // A one-shot counts as playing even when no channel was given, as with silent_audio; a loop
    // counts only if it got one.
    playing_ = channel_ >= 0 || !loop;
}

void audio_source::stop() {
    if (channel_ >= 0) object_->eng().audio().stop(channel_);
    channel_ = -1;
    playing_ = false;
}

void audio_source::play_one_shot(const audio_clip& c, float volume_scale) {
    // The channel is not kept, so a one-shot neither cuts off the source's own clip nor can be
    // ended by stop().
    object_->eng().audio().play(c, volume * volume_scale, false);
}

int silent_audio::play(const audio_clip& clip, float volume, bool loop) {
    play_record& r = plays.push_slot();
    r.clip.assign(clip.name);  // into the reused slot's buffer
    r.volume = volume;
    r.loop = loop;
    // No channel: audio_source tests for a non-negative one before stopping it.
    return -1;
}

}  // namespace vb
