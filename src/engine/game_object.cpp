/*
 * Behaviour calls are forwarded to the engine through the owning object, which must be attached
 * first. World placement is never stored: each read walks up the parents, so a change to one
 * transform moves the whole subtree at once. Transform setters then walk down the subtree to tell
 * the physics world about objects that have bodies. Activity changes compare the effective state
 * before and after, and reach the engine only when it differs. Adding a body or collider makes
 * physics rebuild the object's bodies.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/components.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/ui.h"

namespace vb {

// --- behaviour ---------------------------------------------------------------------------------

engine& behaviour::eng() const { return object_->eng(); }

// On an inactive object, enabling only records the flag. Disabling calls on_disable only if the
// behaviour was live, so one that never woke hears nothing. The live flag is cleared before the
// call, so an on_disable that enables the behaviour again does not have the result overwritten.
void behaviour::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (on) {
        if (object_->active_in_hierarchy()) object_->eng().wake(*this);
    } else if (live_) {
        // Like a switched-off component: no more calls, but its routines go on until the
        // object itself is switched off.
        live_ = false;
        on_disable();
    }
}

bool behaviour::is_active_and_enabled() const { return enabled_ && object_->active_in_hierarchy(); }

routine_handle behaviour::start_routine(routine r) { return object_->eng().start_routine(*this, std::move(r)); }
void behaviour::stop_routine(routine_handle h) { object_->eng().stop_routine(h); }
void behaviour::stop_all_routines() { object_->eng().stop_routines_of(*this); }

void behaviour::invoke_repeating(std::string_view name, std::function<void()> fn, float first_delay_seconds,
                                 float period_seconds) {
    object_->eng().invoke_repeating(*this, name, std::move(fn), first_delay_seconds, period_seconds);
}
// A single call is a repeating one with period 0, so cancel_invoke and is_invoking treat both
// kinds alike by name.
void behaviour::invoke(std::string_view name, std::function<void()> fn, float delay_seconds) {
    object_->eng().invoke_repeating(*this, name, std::move(fn), delay_seconds, 0.f);
}
void behaviour::cancel_invoke(std::string_view name) { object_->eng().cancel_invoke(*this, name); }
bool behaviour::is_invoking(std::string_view name) const { return object_->eng().is_invoking(*this, name); }

// --- game_object -------------------------------------------------------------------------------

game_object::~game_object() = default;

bool game_object::active_in_hierarchy() const {
    for (const game_object* o = this; o; o = o->parent_)
        if (!o->active_self_) return false;
    return true;
}

// Under an inactive parent the flag changes but the effective state stays false both times, so the
// engine is not told.
void game_object::set_active(bool on) {
    if (active_self_ == on) return;
    bool was = active_in_hierarchy();
    active_self_ = on;
    if (was != active_in_hierarchy()) eng_->on_active_changed(*this, was);
}

// The new parent may be null, which makes the object a root. It must not be this object or a
// descendant, or the walks up the parents would never end. The object becomes the last child of
// its new parent.
void game_object::set_parent(game_object* new_parent, bool keep_world) {
    if (new_parent == parent_) return;
    for (game_object* p = new_parent; p; p = p->parent_)
        assert(p != this && "set_parent: an object cannot become its own descendant");
    // World values must be read before the link changes, since they are derived through the old
    // parent.
    bool was = active_in_hierarchy();
    vec3 wp = position();
    float wr = rotation_deg();
    vec3 ws = lossy_scale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = new_parent;
    if (parent_) parent_->children_.push_back(this);
    if (keep_world) {
        // World scale 6 under a parent of scale 2 becomes local 3, and world rotation 90 under 30
        // becomes 60. An axis where the parent's scale is zero takes the world scale undivided.
        vec3 ps = parent_ ? parent_->lossy_scale() : vec3{1, 1, 1};
        local_scale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
        local_rotation_deg_ = wr - (parent_ ? parent_->rotation_deg() : 0.f);
        local_position_ = parent_ ? parent_->inverse_transform_point(wp) : wp;
    }
    mark_transform_dirty();
    if (was != active_in_hierarchy()) eng_->on_active_changed(*this, was);
}

// Looks at direct children only, inactive ones included; the first in child order wins.
game_object* game_object::find_child(std::string_view child_name) const {
    for (auto* c : children_)
        if (c->name == child_name) return c;
    return nullptr;
}

void game_object::set_local_position(vec3 p) {
    local_position_ = p;
    mark_transform_dirty();
}
void game_object::set_local_rotation_deg(float deg) {
    local_rotation_deg_ = deg;
    mark_transform_dirty();
}
void game_object::set_local_scale(vec3 s) {
    local_scale_ = s;
    mark_transform_dirty();
}

vec3 game_object::position() const { return parent_ ? parent_->transform_point(local_position_) : local_position_; }

// The sum is not wrapped: 350 under a parent at 20 reads 370.
float game_object::rotation_deg() const {
    return parent_ ? parent_->rotation_deg() + local_rotation_deg_ : local_rotation_deg_;
}

// Scales multiply axis by axis and ignore rotation, so a turned child of an unevenly scaled parent
// is not sheared.
vec3 game_object::lossy_scale() const {
    if (!parent_) return local_scale_;
    vec3 p = parent_->lossy_scale();
    return {p.x * local_scale_.x, p.y * local_scale_.y, p.z * local_scale_.z};
}

void game_object::set_position(vec3 p) {
    local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
    mark_transform_dirty();
}

void game_object::set_rotation_deg(float deg) {
    local_rotation_deg_ = deg - (parent_ ? parent_->rotation_deg() : 0.f);
    mark_transform_dirty();
}

// Scales, then rotates, then moves. With position (10, 0), rotation 90 and scale 2, local (1, 0)
// becomes (2, 0), then (0, 2), then (10, 2).
vec3 game_object::transform_point(vec3 local) const {
    vec3 s = lossy_scale();
    vec2 r = rotate_deg({local.x * s.x, local.y * s.y}, rotation_deg());
    vec3 p = position();
    return {p.x + r.x, p.y + r.y, p.z + local.z * s.z};
}

// Undoes transform_point in reverse order; on an axis of zero scale the offset passes through
// undivided.
vec3 game_object::inverse_transform_point(vec3 world) const {
    vec3 p = position();
    vec3 s = lossy_scale();
    vec2 r = rotate_deg({world.x - p.x, world.y - p.y}, -rotation_deg());
    return {s.x != 0 ? r.x / s.x : r.x, s.y != 0 ? r.y / s.y : r.y, s.z != 0 ? (world.z - p.z) / s.z : world.z - p.z};
}

// Keeps the current world z, as physics supplies only x and y. Marking the transform dirty here
// would report physics' own result back to it as an outside change.
void game_object::set_position_from_physics(vec2 world_xy) {
    vec3 w{world_xy.x, world_xy.y, position().z};
    local_position_ = parent_ ? parent_->inverse_transform_point(w) : w;
}

// Goes on through objects without bodies, because a descendant's body has moved too.
void game_object::mark_transform_dirty() {
    if (physics_body_ || cast_body_) eng_->physics().on_object_changed(*this);
    for (auto* c : children_) c->mark_transform_dirty();
}

// The owner is set before waking, since awake may use it. Outside a build, on an active object,
// the behaviour wakes before add_behaviour returns; on an inactive one it is not woken here.
void game_object::attach_behaviour(std::unique_ptr<behaviour> b) {
    b->object_ = this;
    behaviour* raw = b.get();
    behaviours_.push_back(std::move(b));
    eng_->behaviours_.push_back(raw);
    if (eng_->building_ > 0)
        eng_->pending_wake_.push_back(raw);
    else if (active_in_hierarchy())
        eng_->wake(*raw);
}

rigid_body& game_object::add_rigid_body() {
    if (!rigid_body_) {
        rigid_body_ = std::make_unique<rigid_body>();
        rigid_body_->object_ = this;
        eng_->physics().rebuild(*this);
    }
    return *rigid_body_;
}

// Each call adds another collider. It is stored before the rebuild so that the new bodies can
// include it, and its address stays valid when more are added.
collider& game_object::add_collider(const collider_shape& shape, bool is_trigger) {
    auto c = std::make_unique<collider>();
    c->object_ = this;
    c->shape_ = shape;
    c->is_trigger_ = is_trigger;
    colliders_.push_back(std::move(c));
    eng_->physics().rebuild(*this);
    return *colliders_.back();
}

collider_2d& game_object::add_collider_2d(const collider_shape& shape) {
    auto c = std::make_unique<collider_2d>();
    c->object_ = this;
    c->shape_ = shape;
    colliders_2d_.push_back(std::move(c));
    eng_->physics().rebuild(*this);
    return *colliders_2d_.back();
}

// Creates the parts when absent, so use ui_if merely to ask whether there are any.
ui_parts& game_object::ui() {
    if (!ui_) ui_ = std::make_unique<ui_parts>();
    return *ui_;
}

animator& game_object::anim() {
    if (!animator_) animator_ = std::make_unique<animator>();
    return *animator_;
}

audio_source& game_object::audio() {
    if (!audio_) {
        audio_ = std::make_unique<audio_source>();
        audio_->object_ = this;
    }
    return *audio_;
}

sprite_renderer& game_object::sprite() {
    if (!sprite_) sprite_ = std::make_unique<sprite_renderer>();
    return *sprite_;
}

camera& game_object::add_camera() {
    if (!camera_) {
        camera_ = std::make_unique<camera>();
        camera_->object_ = this;
    }
    return *camera_;
}

}  // namespace vb
