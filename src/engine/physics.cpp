#include "engine/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/broad_phase_room.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace vb {

namespace {

b2Vec2 to_b2(vec2 v) { return {v.x, v.y}; }

// Box2D asserts (or silently corrupts its trees) on NaN and infinite coordinates, so no such
// value is ever handed to it: a body keeps its last good place, a velocity its last good value.
bool finite(float v) { return std::isfinite(v); }
bool finite(vec2 v) { return finite(v.x) && finite(v.y); }

collider* collider_of(b2Fixture* f) { return reinterpret_cast<collider*>(f->GetUserData().pointer); }
collider_2d* collider_2d_of(b2Fixture* f) { return reinterpret_cast<collider_2d*>(f->GetUserData().pointer); }

struct recorded_event {
    bool begin;
    bool trigger;
    collider* a;
    collider* b;
};

// Distance from a point to a convex polygon, in the polygon's frame; 0 inside. `nearest` gets
// the point of the outline nearest to p (p itself when inside).
float point_polygon_distance(const b2PolygonShape& poly, b2Vec2 p, b2Vec2* nearest = nullptr) {
    bool inside = true;
    for (int i = 0; i < poly.m_count; ++i)
        if (b2Dot(poly.m_normals[i], p - poly.m_vertices[i]) > 0) inside = false;
    if (nearest) *nearest = p;
    if (inside) return 0;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < poly.m_count; ++i) {
        b2Vec2 a = poly.m_vertices[i], b = poly.m_vertices[(i + 1) % poly.m_count];
        b2Vec2 ab = b - a;
        float t = b2Dot(p - a, ab) / std::max(b2Dot(ab, ab), 1e-12f);
        t = std::clamp(t, 0.f, 1.f);
        b2Vec2 on_edge = a + t * ab;
        float d = (p - on_edge).Length();
        if (d < best) {
            best = d;
            if (nearest) *nearest = on_edge;
        }
    }
    return best;
}

// How far along the other brick's face its nearest point must lie from the shared vertex to
// count as a face of its own. A distance margin would not do: just past the seam the ball is
// nearer that face by only offset^2 / (2 * radius), so any margin on distances leaves a band
// around every seam (about 4.5 mm for 1e-4) where the ghost contact survives and tilts the
// bounce by up to 4-5 degrees. Along the face the gap grows with the offset itself.
constexpr float seam_face_margin = 1e-5f;

}  // namespace

struct physics_world::impl final : b2ContactListener, b2ContactFilter {
    engine& eng;
    physics_stats& stats;
    b2World world{b2Vec2(0.f, -9.81f)};
    b2World cast_world{b2Vec2(0.f, 0.f)};
    bool in_step = false;
    std::vector<recorded_event> events;
    std::vector<game_object*> dirty;
    std::vector<game_object*> moving;  // objects whose rigid body is in the world
    // Objects that want a body in each world (alive, with parts), and how many of those the
    // block allocators were last warmed for: bodies of switched-off objects are destroyed, and
    // Box2D's block allocator keeps their blocks, but only as many as were ever alive at once.
    size_t wanting_body = 0, wanting_cast_body = 0;
    size_t warmed_body = 0, warmed_cast_body = 0;

    impl(engine& e, physics_stats& s) : eng(e), stats(s) {
        // Before the listener and the filter: the room's own contacts are no game object's.
        make_room(world, colliders_with_room, true);
        make_room(cast_world, cast_colliders_with_room, false);
        world.SetContactListener(this);
        world.SetContactFilter(this);
        // Nothing here applies a force or a torque (impulses and velocities only), so every
        // body's force stays zero and Box2D's clearing of them after each step, a walk over all
        // bodies of both worlds, changes nothing.
        world.SetAutoClearForces(false);
        cast_world.SetAutoClearForces(false);
        events.reserve(4096);
        dirty.reserve(512);
        moving.reserve(512);
    }

    // Box2D raises end events outside the step when a body is switched off or a fixture or body
    // is destroyed: those objects are leaving, so only what happens inside a step is recorded.
    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }
    void record(b2Contact* c, bool begin) {
        if (!in_step) return;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        events.push_back({begin, fa->IsSensor() || fb->IsSensor(), collider_of(fa), collider_of(fb)});
    }

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        collider* ca = collider_of(fa);
        collider* cb = collider_of(fb);
        if (!ca->enabled() || !cb->enabled()) return false;
        return b2ContactFilter::ShouldCollide(fa, fb);
    }

    // The seam filter: where two bricks meet, a ball sliding along their faces touches the inner
    // corner of one of them; that vertex contact pushes it off at a wrong angle. Drop it when
    // another solid face through the same vertex is nearer the ball.
    void PreSolve(b2Contact* c, const b2Manifold*) override {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        b2Fixture* ball = nullptr;
        b2Fixture* brick = nullptr;
        if (fa->GetType() == b2Shape::e_circle && fa->GetBody()->GetType() == b2_dynamicBody &&
            fb->GetType() == b2Shape::e_polygon && fb->GetBody()->GetType() == b2_staticBody) {
            ball = fa;
            brick = fb;
        } else if (fb->GetType() == b2Shape::e_circle && fb->GetBody()->GetType() == b2_dynamicBody &&
                   fa->GetType() == b2Shape::e_polygon && fa->GetBody()->GetType() == b2_staticBody) {
            ball = fb;
            brick = fa;
        } else {
            return;
        }
        const auto* circle = static_cast<const b2CircleShape*>(ball->GetShape());
        const auto* poly = static_cast<const b2PolygonShape*>(brick->GetShape());
        const b2Transform& xf = brick->GetBody()->GetTransform();
        b2Vec2 center = ball->GetBody()->GetWorldPoint(circle->m_p);
        b2Vec2 cl = b2MulT(xf, center);

        int face = 0;
        float max_sep = -std::numeric_limits<float>::max();
        for (int i = 0; i < poly->m_count; ++i) {
            float s = b2Dot(poly->m_normals[i], cl - poly->m_vertices[i]);
            if (s > max_sep) {
                max_sep = s;
                face = i;
            }
        }
        b2Vec2 v1 = poly->m_vertices[face], v2 = poly->m_vertices[(face + 1) % poly->m_count];
        b2Vec2 vertex;
        if (b2Dot(cl - v1, v2 - v1) <= 0)
            vertex = v1;
        else if (b2Dot(cl - v2, v1 - v2) <= 0)
            vertex = v2;
        else
            return;  // a face contact: nothing to filter
        b2Vec2 vw = b2Mul(xf, vertex);
        float vertex_distance = (center - vw).Length();

        struct query final : b2QueryCallback {
            impl* self;
            b2Fixture* ball;
            b2Fixture* brick;
            b2Vec2 vertex, center;
            float vertex_distance;
            bool nearer_face = false;
            bool ReportFixture(b2Fixture* f) override {
                if (f == brick || f->IsSensor() || f->GetType() != b2Shape::e_polygon ||
                    f->GetBody()->GetType() != b2_staticBody || !self->ShouldCollide(ball, f))
                    return true;
                const auto* q = static_cast<const b2PolygonShape*>(f->GetShape());
                const b2Transform& qx = f->GetBody()->GetTransform();
                const b2Vec2 local_vertex = b2MulT(qx, vertex);
                if (point_polygon_distance(*q, local_vertex) > 2.f * b2_linearSlop) return true;
                b2Vec2 nearest;
                const float d = point_polygon_distance(*q, b2MulT(qx, center), &nearest);
                // Right over the seam both bricks' nearest point is the vertex and both contacts
                // push along the same normal: keep them, or the ball would meet neither.
                const bool off_the_vertex =
                    (nearest - local_vertex).LengthSquared() > seam_face_margin * seam_face_margin;
                if (d == 0 || (off_the_vertex && d < vertex_distance)) {
                    nearer_face = true;
                    return false;
                }
                return true;
            }
        } q;
        q.self = this;
        q.ball = ball;
        q.brick = brick;
        q.vertex = vw;
        q.center = center;
        q.vertex_distance = vertex_distance;
        b2AABB box;
        const b2Vec2 slack(2.f * b2_linearSlop, 2.f * b2_linearSlop);
        box.lowerBound = vw - slack;
        box.upperBound = vw + slack;
        world.QueryAABB(&q, box);
        if (q.nearer_face) {
            c->SetEnabled(false);
            ++stats.seam_contacts_disabled;
        }
    }

    static b2Fixture* make_shape_fixture(b2Body* body, const collider_shape& s, vec3 scale, const physics_material& m,
                                         bool sensor, int group, uintptr_t user) {
        const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
        if (!finite(vec2{sx, sy}) || !finite(s.offset) || !finite(s.radius) || !finite(s.size)) return nullptr;
        for (vec2 p : s.points)
            if (!finite(p)) return nullptr;
        b2FixtureDef fd;
        fd.density = m.density;
        fd.friction = m.friction;
        fd.restitution = m.restitution;
        fd.restitutionThreshold = m.restitution_threshold;
        fd.isSensor = sensor;
        fd.filter.groupIndex = static_cast<int16>(group);
        fd.userData.pointer = user;
        b2CircleShape circle;
        b2PolygonShape poly;
        b2EdgeShape edge;
        switch (s.kind) {
            case collider_shape::circle:
                circle.m_radius = s.radius * std::max(sx, sy);
                circle.m_p = {s.offset.x * scale.x, s.offset.y * scale.y};
                fd.shape = &circle;
                break;
            case collider_shape::box:
                poly.SetAsBox(0.5f * s.size.x * sx, 0.5f * s.size.y * sy, {s.offset.x * scale.x, s.offset.y * scale.y},
                              0.f);
                fd.shape = &poly;
                break;
            case collider_shape::polygon: {
                b2Vec2 pts[b2_maxPolygonVertices];
                int n = std::min<int>(static_cast<int>(s.points.size()), b2_maxPolygonVertices);
                for (int i = 0; i < n; ++i)
                    pts[i] = {(s.points[i].x + s.offset.x) * scale.x, (s.points[i].y + s.offset.y) * scale.y};
                if (n < 3) return nullptr;
                poly.Set(pts, n);
                fd.shape = &poly;
                break;
            }
            case collider_shape::edge:
                if (s.points.size() < 2) return nullptr;
                edge.SetTwoSided({(s.points[0].x + s.offset.x) * scale.x, (s.points[0].y + s.offset.y) * scale.y},
                                 {(s.points[1].x + s.offset.x) * scale.x, (s.points[1].y + s.offset.y) * scale.y});
                fd.shape = &edge;
                break;
        }
        return body->CreateFixture(&fd);
    }

    void build_body_fixtures(game_object& o, vec3 scale) {
        auto* b = static_cast<b2Body*>(o.physics_body_);
        if (!b) return;
        while (b2Fixture* f = b->GetFixtureList()) b->DestroyFixture(f);
        for (auto& c : o.colliders_) {
            c->fixture_ = make_shape_fixture(b, c->shape_, scale, c->material, c->is_trigger_, c->group_,
                                             reinterpret_cast<uintptr_t>(c.get()));
        }
        if (o.rigid_body_ && b->GetType() == b2_dynamicBody) {
            // Mass follows the colliders; keep it even if there are none.
            if (o.colliders_.empty()) {
                b2MassData md{1.f, {0, 0}, 0.f};
                b->SetMassData(&md);
            }
        }
    }

    void build_cast_fixtures(game_object& o, vec3 scale) {
        auto* b = static_cast<b2Body*>(o.cast_body_);
        if (!b) return;
        while (b2Fixture* f = b->GetFixtureList()) b->DestroyFixture(f);
        for (auto& c : o.colliders_2d_) {
            c->fixture_ = make_shape_fixture(b, c->shape_, scale, physics_material{}, false, 0,
                                             reinterpret_cast<uintptr_t>(c.get()));
        }
    }

    void build_fixtures(game_object& o, vec3 scale) {
        build_body_fixtures(o, scale);
        build_cast_fixtures(o, scale);
        o.physics_scale_ = {scale.x, scale.y};
    }

    b2BodyType type_of(const game_object& o) const {
        if (!o.rigid_body_) return b2_staticBody;
        return o.rigid_body_->kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    }

    static bool wants_body(const game_object& o) { return o.rigid_body_ || !o.colliders_.empty(); }
    static bool wants_cast_body(const game_object& o) { return !o.colliders_2d_.empty(); }
    static bool in_play(const game_object& o) { return o.active_in_hierarchy() && !o.destroyed(); }

    b2BodyDef body_def(const game_object& o, bool enabled) const {
        const vec3 p = o.position();
        const float angle = o.rotation_deg() * deg_to_rad;
        b2BodyDef bd;
        bd.type = type_of(o);
        if (finite(p.xy()) && finite(angle)) {
            bd.position = {p.x, p.y};
            bd.angle = angle;
        }
        bd.enabled = enabled;
        bd.allowSleep = false;
        bd.fixedRotation = true;
        bd.gravityScale = (o.rigid_body_ && o.rigid_body_->use_gravity_) ? 1.f : 0.f;
        bd.userData.pointer = reinterpret_cast<uintptr_t>(&o);
        return bd;
    }

    b2BodyDef cast_body_def(const game_object& o, bool enabled) const {
        b2BodyDef bd = body_def(o, enabled);
        bd.type = b2_staticBody;
        bd.allowSleep = true;
        bd.fixedRotation = false;
        bd.gravityScale = 1.f;
        return bd;
    }

    void track_moving(game_object& o) {
        rigid_body& rb = *o.rigid_body_;
        if (rb.moving_index_ >= 0) return;
        rb.moving_index_ = static_cast<int>(moving.size());
        moving.push_back(&o);
    }

    // Swap-and-pop: each moving body is kept and written back on its own, so their order in
    // this list is nobody's business.
    void untrack_moving(game_object& o) {
        if (!o.rigid_body_ || o.rigid_body_->moving_index_ < 0) return;
        const size_t at = static_cast<size_t>(o.rigid_body_->moving_index_);
        moving[at] = moving.back();
        moving[at]->rigid_body_->moving_index_ = static_cast<int>(at);
        moving.pop_back();
        o.rigid_body_->moving_index_ = -1;
    }

    // Counts an object once in each world it wants a body in; the capacity of `moving` follows,
    // so that no switch-on in play makes it grow.
    void count_wants(game_object& o) {
        if (wants_body(o) && !o.physics_counted_) {
            o.physics_counted_ = true;
            ++wanting_body;
        }
        if (wants_cast_body(o) && !o.cast_counted_) {
            o.cast_counted_ = true;
            ++wanting_cast_body;
        }
        if (o.rigid_body_ && !o.rigid_counted_) {
            o.rigid_counted_ = true;
            ++rigid_bodies;
            if (moving.capacity() < rigid_bodies) moving.reserve(2 * rigid_bodies);
        }
    }
    size_t rigid_bodies = 0;

    void rebuild(game_object& o) {
        count_wants(o);
        const bool active = in_play(o);
        if (!active) return;  // built from the components when the object is switched on
        if (wants_body(o) && !o.physics_body_) {
            const b2BodyDef bd = body_def(o, true);
            b2Body* b = world.CreateBody(&bd);
            o.physics_body_ = b;
            if (o.rigid_body_) b->SetLinearVelocity(to_b2(o.rigid_body_->pending_velocity_));
        } else if (o.physics_body_ && static_cast<b2Body*>(o.physics_body_)->GetType() != type_of(o)) {
            static_cast<b2Body*>(o.physics_body_)->SetType(type_of(o));
        }
        if (o.rigid_body_) track_moving(o);
        if (wants_cast_body(o) && !o.cast_body_) {
            const b2BodyDef bd = cast_body_def(o, true);
            o.cast_body_ = cast_world.CreateBody(&bd);
        }
        build_fixtures(o, o.lossy_scale());
    }

    // A switched-on object's bodies, made again from its components. The body is made switched
    // off and then switched on, so that its fixtures enter the broad-phase in the order Box2D
    // gives them when a body is switched on: the same proxies as a body that stayed in the world
    // and was switched off and on.
    void bring_in(game_object& o) {
        const vec3 scale = o.lossy_scale();
        o.physics_scale_ = {scale.x, scale.y};
        if (wants_body(o) && !o.physics_body_) {
            const b2BodyDef bd = body_def(o, false);
            b2Body* b = world.CreateBody(&bd);
            o.physics_body_ = b;
            build_body_fixtures(o, scale);
            if (o.rigid_body_) {
                b->SetLinearVelocity(to_b2(o.rigid_body_->pending_velocity_));
                track_moving(o);
            }
            b->SetEnabled(true);
        }
        if (wants_cast_body(o) && !o.cast_body_) {
            const b2BodyDef bd = cast_body_def(o, false);
            b2Body* b = cast_world.CreateBody(&bd);
            o.cast_body_ = b;
            build_cast_fixtures(o, scale);
            b->SetEnabled(true);
        }
    }

    // A switched-off object leaves both worlds: Box2D walks every body it holds in each step,
    // asleep or switched off, so a pooled object must not be there at all. The velocity stays
    // with the rigid body for when the object comes back.
    void take_out(game_object& o) {
        if (auto* b = static_cast<b2Body*>(o.physics_body_)) {
            if (o.rigid_body_) {
                const b2Vec2 v = b->GetLinearVelocity();
                o.rigid_body_->pending_velocity_ = {v.x, v.y};
            }
            world.DestroyBody(b);
        }
        if (auto* b = static_cast<b2Body*>(o.cast_body_)) cast_world.DestroyBody(b);
        o.physics_body_ = nullptr;
        o.cast_body_ = nullptr;
        for (auto& c : o.colliders_) c->fixture_ = nullptr;
        for (auto& c : o.colliders_2d_) c->fixture_ = nullptr;
        untrack_moving(o);
    }

    // Makes Box2D's block allocators hold blocks for every body that may ever be in the world at
    // once (bodies, fixtures, shapes, proxies), so that taking an object out of its pool never
    // reaches malloc: every object that wants a body and has none gets one, switched off (no
    // broad-phase proxies), and all of them go again. New bodies stand at the head of the body
    // list, so they are found without a list of our own.
    void warm() {
        if (wanting_body <= warmed_body && wanting_cast_body <= warmed_cast_body) return;
        int made = 0, made_cast = 0;
        eng.for_each_object([&](game_object& o) {
            if (o.destroyed()) return;
            if (wants_body(o) && !o.physics_body_) {
                const b2BodyDef bd = body_def(o, false);
                b2Body* b = world.CreateBody(&bd);
                for (auto& c : o.colliders_)
                    make_shape_fixture(b, c->shape_, o.lossy_scale(), c->material, c->is_trigger_, c->group_,
                                       reinterpret_cast<uintptr_t>(c.get()));
                ++made;
            }
            if (wants_cast_body(o) && !o.cast_body_) {
                const b2BodyDef bd = cast_body_def(o, false);
                b2Body* b = cast_world.CreateBody(&bd);
                for (auto& c : o.colliders_2d_)
                    make_shape_fixture(b, c->shape_, o.lossy_scale(), physics_material{}, false, 0,
                                       reinterpret_cast<uintptr_t>(c.get()));
                ++made_cast;
            }
        });
        for (int i = 0; i < made; ++i) world.DestroyBody(world.GetBodyList());
        for (int i = 0; i < made_cast; ++i) cast_world.DestroyBody(cast_world.GetBodyList());
        warmed_body = std::max(warmed_body, wanting_body);
        warmed_cast_body = std::max(warmed_cast_body, wanting_cast_body);
    }

    void place(game_object& o) {
        vec3 p = o.position();
        float angle = o.rotation_deg() * deg_to_rad;
        vec3 s = o.lossy_scale();
        if (s.x != o.physics_scale_.x || s.y != o.physics_scale_.y) build_fixtures(o, s);
        if (!finite(p.xy()) || !finite(angle)) return;
        for (void* raw : {o.physics_body_, o.cast_body_}) {
            auto* b = static_cast<b2Body*>(raw);
            if (!b) continue;
            const b2Transform& xf = b->GetTransform();
            if (xf.p.x != p.x || xf.p.y != p.y || std::fabs(xf.q.GetAngle() - angle) > 1e-7f)
                b->SetTransform({p.x, p.y}, angle);
        }
    }

    // The cast world is never simulated, but Box2D drains a broad-phase's list of moved proxies
    // only in a step: without one, every 2D collider ever made or switched on stays in that list,
    // which grows for ever and makes each later proxy removal scan it. A step of zero time
    // drains it; its bodies are all static, so no contact is ever made.
    void drain_cast_moves() { cast_world.Step(0.f, 0, 0); }

    void sync() {
        for (game_object* o : dirty) {
            if (!o) continue;
            o->physics_dirty_ = false;
            if (!o->destroyed()) place(*o);
        }
        dirty.clear();
    }
};

physics_world::physics_world(engine& e) : eng_(e), impl_(std::make_unique<impl>(e, stats_)) { hits_.reserve(64); }
physics_world::~physics_world() = default;

void physics_world::on_object_changed(game_object& o) {
    if (o.physics_dirty_) return;
    o.physics_dirty_ = true;
    impl_->dirty.push_back(&o);
}

void physics_world::on_activity_changed(game_object& o) {
    if (impl::in_play(o)) {
        impl_->place(o);  // a body that stayed in (a switch-off undone in the same call chain)
        impl_->bring_in(o);
    } else {
        impl_->take_out(o);
    }
}

void physics_world::on_object_destroyed(game_object& o) {
    if (o.physics_dirty_) {
        std::replace(impl_->dirty.begin(), impl_->dirty.end(), &o, static_cast<game_object*>(nullptr));
        o.physics_dirty_ = false;
    }
    impl_->take_out(o);
    if (o.physics_counted_) --impl_->wanting_body;
    if (o.cast_counted_) --impl_->wanting_cast_body;
    if (o.rigid_counted_) --impl_->rigid_bodies;
    o.physics_counted_ = o.cast_counted_ = o.rigid_counted_ = false;
}

void physics_world::rebuild(game_object& o) { impl_->rebuild(o); }

void physics_world::refilter(collider& c) {
    if (!c.fixture_) return;
    b2Filter f = c.fixture_->GetFilterData();
    f.groupIndex = static_cast<int16>(c.group_);
    c.fixture_->SetFilterData(f);  // also flags its contacts to be filtered again
}

void physics_world::sync() {
    impl_->sync();
    impl_->drain_cast_moves();
}

int physics_world::bodies_in_world() const { return impl_->world.GetBodyCount(); }

void physics_world::step() {
    impl_->warm();
    impl_->sync();
    impl_->events.clear();
    impl_->in_step = true;
    impl_->world.Step(fixed_step_seconds, velocity_iterations, position_iterations);
    impl_->drain_cast_moves();
    impl_->in_step = false;
    ++stats_.steps;

    // Speed keeping and write-back of the moving bodies.
    const float min_sin = std::sin(min_angle_deg * deg_to_rad);
    for (game_object* o : impl_->moving) {
        auto* b = static_cast<b2Body*>(o->physics_body_);
        if (b->GetType() == b2_staticBody) continue;
        rigid_body& rb = *o->rigid_body_;
        if (b->GetType() == b2_dynamicBody && !rb.use_gravity_ && rb.kept_speed_ > 0) {
            b2Vec2 v = b->GetLinearVelocity();
            float len = v.Length();
            if (len > 1e-6f) {
                const float speed = rb.kept_speed_;
                v *= speed / len;
                if (std::fabs(v.y) < min_sin * speed) {
                    float vy = std::copysign(min_sin * speed, v.y == 0 ? -1.f : v.y);
                    float vx = std::copysign(std::sqrt(speed * speed - vy * vy), v.x);
                    v = {vx, vy};
                }
                b->SetLinearVelocity(v);
            }
        }
        const b2Vec2& p = b->GetPosition();
        o->set_position_from_physics({p.x, p.y});
    }

    // Dispatch in the order Box2D produced the events.
    auto& evs = impl_->events;
    for (size_t i = 0; i < evs.size(); ++i) {
        const recorded_event ev = evs[i];
        game_object& oa = ev.a->object();
        game_object& ob = ev.b->object();
        if (!ev.a->enabled() || !ev.b->enabled() || oa.destroyed() || ob.destroyed() || !oa.active_in_hierarchy() ||
            !ob.active_in_hierarchy()) {
            ++stats_.events_dropped;
            continue;
        }
        ++stats_.events_dispatched;
        auto deliver = [&](game_object& self, collider& own, game_object& other) {
            for (size_t k = 0; k < self.behaviours_.size(); ++k) {
                if (!self.active_in_hierarchy() || !own.enabled()) return;
                behaviour& bh = *self.behaviours_[k];
                if (!bh.is_active_and_enabled()) continue;
                if (ev.trigger) {
                    if (ev.begin)
                        bh.on_trigger_enter(other);
                    else
                        bh.on_trigger_exit(other);
                } else {
                    if (ev.begin)
                        bh.on_collision_enter(other);
                    else
                        bh.on_collision_exit(other);
                }
            }
        };
        deliver(oa, *ev.a, ob);
        deliver(ob, *ev.b, oa);
    }
}

const std::vector<cast_hit>& physics_world::line_cast_all(vec2 a, vec2 b) {
    hits_.clear();
    impl_->sync();
    // Box2D needs a direction: no NaN or infinite end, and a length that float can square.
    const vec2 d = b - a;
    const float length_sq = d.x * d.x + d.y * d.y;
    if (!finite(a) || !finite(b) || !finite(length_sq) || length_sq < 1e-12f) return hits_;
    struct cb final : b2RayCastCallback {
        std::vector<cast_hit>* out;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            collider_2d* c = collider_2d_of(f);
            game_object& o = c->object();
            if (c->enabled() && !o.destroyed() && o.active_in_hierarchy())
                out->push_back({{point.x, point.y}, {normal.x, normal.y}, fraction, &o, o.name, o.tag, o.layer});
            return 1.f;  // keep going: every collider crossed, sorted afterwards
        }
    } callback;
    callback.out = &hits_;
    impl_->cast_world.RayCast(&callback, to_b2(a), to_b2(b));
    // Insertion sort: stable for equal fractions and no allocation.
    for (size_t i = 1; i < hits_.size(); ++i)
        for (size_t j = i; j > 0 && hits_[j - 1].fraction > hits_[j].fraction; --j) std::swap(hits_[j - 1], hits_[j]);
    return hits_;
}

// --- components --------------------------------------------------------------------------------

vec3 rigid_body::velocity() const {
    auto* b = static_cast<b2Body*>(object_->physics_body_);
    if (!b) return {pending_velocity_.x, pending_velocity_.y, 0};
    b2Vec2 v = b->GetLinearVelocity();
    return {v.x, v.y, 0};
}

void rigid_body::set_velocity(vec3 v) {
    if (!finite(v.xy()) || !finite(v.x * v.x + v.y * v.y)) return;  // the body keeps its velocity
    kept_speed_ = vec2{v.x, v.y}.length();
    pending_velocity_ = {v.x, v.y};
    if (auto* b = static_cast<b2Body*>(object_->physics_body_)) b->SetLinearVelocity({v.x, v.y});
}

void rigid_body::set_use_gravity(bool on) {
    use_gravity_ = on;
    if (auto* b = static_cast<b2Body*>(object_->physics_body_)) {
        b->SetGravityScale(on ? 1.f : 0.f);
        if (on) b->SetAwake(true);
    }
}

void rigid_body::set_kinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    object_->eng().physics().rebuild(*object_);
}

void collider::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    object_->eng().physics().refilter(*this);
}

void collider::set_group(int g) {
    group_ = g;
    object_->eng().physics().refilter(*this);
}

}  // namespace vb
