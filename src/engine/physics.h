#pragma once
// The physics layer over Box2D 2.4.1. The game never sees Box2D types.
//
// Units are metres (world units), y up, gravity (0, -9.81) for bodies with gravity on.
// One fixed step is 1/120 s (8 velocity, 3 position iterations).
//
// Contract:
// - Box2D callbacks only record events; the layer dispatches them after the step, in the order
//   they occurred, when the world may be changed. An event is dropped when, at the moment of
//   dispatch, either object is inactive or either collider is off; each side's handlers then run
//   only while that side is still active.
// - End events that Box2D raises outside a step (a body switched off, a fixture or body
//   destroyed) are dropped: the object is leaving.
// - Colliders with a negative `group` never collide with colliders of the same group (fired
//   balls never hit each other).
// - Seam filter: a ball's vertex contact with a brick is disabled when another brick's face
//   through that vertex is nearer the ball (the "ghost" contact at the seam of two bricks).
// - Speed keeping: after every step each free ball (gravity off, moving) is put back on the speed
//   last given to it through set_velocity, at least `min_angle_deg` off horizontal.
// - Line cast: 2D colliders collide with nothing and are seen only by line_cast_all.
// - Room: the worlds are made with room for `colliders_with_room` colliders and half as many
//   contacts, and `cast_colliders_with_room` 2D colliders, at once, so that bodies coming out of
//   a pool never make Box2D grow its broad-phase in play; the game plays exactly as without the
//   room (engine/broad_phase_room.h). A scene holding more grows it as Box2D always does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

class b2World;
class b2Body;
class b2Fixture;

namespace vb {

class engine;
class game_object;

struct collider_shape {
    enum kind_t : uint8_t { circle, box, polygon, edge } kind = box;
    vec2 offset{};             // local, scaled with the object
    float radius = 0.5f;       // circle
    vec2 size{1, 1};           // box: full width and height
    std::vector<vec2> points;  // polygon (convex, counter-clockwise, <= 8) or edge (2 points)

    static collider_shape make_circle(float r, vec2 off = {}) {
        collider_shape s;
        s.kind = circle;
        s.radius = r;
        s.offset = off;
        return s;
    }
    static collider_shape make_box(vec2 sz, vec2 off = {}) {
        collider_shape s;
        s.kind = box;
        s.size = sz;
        s.offset = off;
        return s;
    }
    static collider_shape make_polygon(std::vector<vec2> pts) {
        collider_shape s;
        s.kind = polygon;
        s.points = std::move(pts);
        return s;
    }
    static collider_shape make_edge(vec2 a, vec2 b) {
        collider_shape s;
        s.kind = edge;
        s.points = {a, b};
        return s;
    }
};

struct physics_material {
    float friction = 0.f;
    float restitution = 1.f;
    float restitution_threshold = 0.f;  // Box2D's default of 1 u/s kills flat bounces
    float density = 1.f;
};

class collider {
public:
    game_object& object() const { return *object_; }
    const collider_shape& shape() const { return shape_; }
    bool is_trigger() const { return is_trigger_; }
    bool enabled() const { return enabled_; }
    // Off: no contacts and no events, until switched on again.
    void set_enabled(bool on);
    int group() const { return group_; }
    void set_group(int g);
    physics_material material;  // read when the fixture is (re)built

private:
    friend class game_object;
    friend class physics_world;
    game_object* object_ = nullptr;
    collider_shape shape_;
    bool is_trigger_ = false;
    bool enabled_ = true;
    int group_ = 0;
    b2Fixture* fixture_ = nullptr;
};

class collider_2d {
public:
    game_object& object() const { return *object_; }
    const collider_shape& shape() const { return shape_; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool on) { enabled_ = on; }

private:
    friend class game_object;
    friend class physics_world;
    game_object* object_ = nullptr;
    collider_shape shape_;
    bool enabled_ = true;
    b2Fixture* fixture_ = nullptr;
};

class rigid_body {
public:
    game_object& object() const { return *object_; }
    vec3 velocity() const;
    // Also sets the speed the layer keeps for this body (|v| in the plane).
    void set_velocity(vec3 v);
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool on);
    bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool on);
    float kept_speed() const { return kept_speed_; }

private:
    friend class game_object;
    friend class physics_world;
    game_object* object_ = nullptr;
    bool use_gravity_ = false;
    bool kinematic_ = false;
    float kept_speed_ = 0;
    vec2 pending_velocity_{};  // velocity while the body is out of the world
    int moving_index_ = -1;    // place in the physics world's list of moving bodies
};

struct cast_hit {
    vec2 point;
    vec2 normal;
    float fraction = 0;  // 0 at the start of the cast, 1 at its end
    game_object* object = nullptr;
    std::string_view name;  // the collider's name: its object's name
    std::string_view tag;
    std::string_view layer;
};

struct physics_stats {
    uint64_t steps = 0;
    uint64_t events_dispatched = 0;
    uint64_t events_dropped = 0;
    uint64_t seam_contacts_disabled = 0;
};

class physics_world {
public:
    static constexpr float fixed_step_seconds = 1.f / 120.f;
    static constexpr int velocity_iterations = 8;
    static constexpr int position_iterations = 3;
    // Colliders each world holds at once without growing (powers of two). The arcade play
    // scene, every pooled object counted as if all were in play at once, holds 755 colliders
    // and 980 seen by the line cast (in play at most 170 and 355 have been seen).
    static constexpr int colliders_with_room = 1024;
    static constexpr int cast_colliders_with_room = 1024;

    explicit physics_world(engine& e);
    ~physics_world();
    physics_world(const physics_world&) = delete;
    physics_world& operator=(const physics_world&) = delete;

    // One fixed step followed by the dispatch of the events it produced.
    void step();
    // Brings every body whose object moved, changed scale or activity up to date now, as the next
    // step would first thing, and lets the line-cast world's broad-phase forget the moves (what
    // its zero-time step does); the next step then plays exactly as it would have. A process
    // about to fork copies of itself (the level bot's look-ahead) calls it so that the copies
    // inherit this work instead of each doing it.
    void sync();

    // Every 2D collider crossed from a to b, nearest first. The returned list is reused by the
    // next call.
    const std::vector<cast_hit>& line_cast_all(vec2 a, vec2 b);

    float min_angle_deg = 4.f;  // speed keeping: least angle of a free ball off horizontal
    const physics_stats& stats() const { return stats_; }
    // Bodies in the contact world: only those of objects active in the hierarchy. A switched-off
    // object's bodies leave Box2D, which walks every body it holds in every step.
    int bodies_in_world() const;

    // Engine hooks.
    void on_object_changed(game_object& o);    // transform or scale; applied before the next step
    void on_activity_changed(game_object& o);  // applied at once: bodies join or leave now
    void on_object_destroyed(game_object& o);
    void rebuild(game_object& o);  // components added or changed
    void refilter(collider& c);

    struct impl;

private:
    engine& eng_;
    std::unique_ptr<impl> impl_;
    std::vector<cast_hit> hits_;
    physics_stats stats_;
};

}  // namespace vb
