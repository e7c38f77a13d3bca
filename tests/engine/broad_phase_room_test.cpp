// Room made in an empty Box2D world: the same world, played the same way, finds the same pairs
// and contacts in the same order as a world made without it (the game's replays rest on that),
// and no longer touches the heap while it holds no more than the room.
#include "engine/broad_phase_room.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/heap_count.h"

namespace {

using namespace vb;
namespace heap = vb::testing::heap;

// What the game reads back from a world, step by step: every contact in list order (which
// fixture is A, which B, touching or not), the order a query reports its fixtures in, and every
// moving body's place, bit for bit.
struct trace {
    std::vector<uint64_t> seen;
    void add(uint64_t v) { seen.push_back(v); }
};

uint64_t id_of(b2Fixture* f) { return f->GetUserData().pointer; }

void note(b2World& w, trace& t) {
    for (b2Contact* c = w.GetContactList(); c; c = c->GetNext())
        t.add(id_of(c->GetFixtureA()) << 33 | id_of(c->GetFixtureB()) << 1 | (c->IsTouching() ? 1 : 0));
    struct collect final : b2QueryCallback {
        trace* t;
        bool ReportFixture(b2Fixture* f) override {
            t->add(id_of(f));
            return true;
        }
    } q;
    q.t = &t;
    b2AABB box;
    box.lowerBound = {4, 4};
    box.upperBound = {12, 9};
    w.QueryAABB(&q, box);
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        uint32_t x, y;
        static_assert(sizeof(float) == sizeof(uint32_t));
        __builtin_memcpy(&x, &b->GetPosition().x, 4);
        __builtin_memcpy(&y, &b->GetPosition().y, 4);
        t.add(uint64_t{x} << 32 | y);
    }
}

// A seeded run of a crowded field: static boxes and circles and moving balls made, switched off and on,
// moved and destroyed in a mixed order, far past Box2D's first node pool of 16, with a step
// between rounds. `bodies` is reserved by the caller: the run itself allocates nothing.
void play(b2World& w, std::vector<b2Body*>& bodies, trace* t, int rounds, int most_bodies) {
    uint32_t s = 12345;
    auto next = [&s](uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    };
    uint64_t made = 0;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 6; ++k) {
            const uint32_t what = next(10);
            if (what < 5 && static_cast<int>(bodies.size()) < most_bodies) {
                b2BodyDef bd;
                const bool ball = what < 2;
                bd.type = ball ? b2_dynamicBody : b2_staticBody;
                bd.position = {static_cast<float>(next(2400)) / 100.f, static_cast<float>(next(2000)) / 100.f};
                if (ball) bd.linearVelocity = {static_cast<float>(next(200)) / 20.f - 5.f, 3.f};
                bd.gravityScale = 0;
                b2Body* b = w.CreateBody(&bd);
                b2CircleShape circle;
                circle.m_radius = 0.15f;
                b2PolygonShape box;
                box.SetAsBox(0.27f, 0.27f);
                b2FixtureDef fd;
                // Round pick-ups among the bricks: a contact of two circles names as its fixture
                // A the one with the lower proxy id, so the trace sees the ids handed out.
                const bool round = ball || what == 4;
                fd.shape = round ? static_cast<const b2Shape*>(&circle) : &box;
                fd.restitution = 1;
                fd.friction = 0;
                fd.filter.groupIndex = ball ? -1 : 0;
                fd.userData.pointer = ++made;
                b->CreateFixture(&fd);
                bodies.push_back(b);
            } else if (what < 7 && !bodies.empty()) {
                const size_t at = next(static_cast<uint32_t>(bodies.size()));
                w.DestroyBody(bodies[at]);
                bodies[at] = bodies.back();
                bodies.pop_back();
            } else if (what < 9 && !bodies.empty()) {
                b2Body* b = bodies[next(static_cast<uint32_t>(bodies.size()))];
                b->SetEnabled(!b->IsEnabled());
            } else if (!bodies.empty()) {
                b2Body* b = bodies[next(static_cast<uint32_t>(bodies.size()))];
                b->SetTransform({static_cast<float>(next(2400)) / 100.f, b->GetPosition().y}, 0);
            }
        }
        w.Step(1.f / 120.f, 8, 3);
        if (t) note(w, *t);
    }
}

// Bodies, fixtures and shapes for the whole run, switched off (so in no tree) and destroyed
// again: the block allocator keeps their blocks, as the physics layer's warm-up does. What is
// left to grow is the broad-phase and the contacts.
void warm_blocks(b2World& w, int count) {
    b2CircleShape circle;
    circle.m_radius = 0.15f;
    b2PolygonShape box;
    box.SetAsBox(0.27f, 0.27f);
    for (int i = 0; i < count; ++i) {
        b2BodyDef bd;
        bd.type = i % 2 ? b2_dynamicBody : b2_staticBody;
        bd.enabled = false;
        w.CreateBody(&bd)->CreateFixture(i % 2 ? static_cast<const b2Shape*>(&circle) : &box, 1);
    }
    for (int i = 0; i < count; ++i) w.DestroyBody(w.GetBodyList());
}

constexpr int rounds = 600;
constexpr int most_bodies = 900;  // well past half the room's nodes

TEST(BroadPhaseRoom, AWorldWithRoomFindsTheSamePairsInTheSameOrderAsAFreshOne) {
    trace fresh_trace, roomy_trace;
    {
        b2World fresh({0, 0});
        std::vector<b2Body*> bodies;
        bodies.reserve(most_bodies);
        play(fresh, bodies, &fresh_trace, rounds, most_bodies);
    }
    {
        b2World roomy({0, 0});
        ASSERT_TRUE(make_room(roomy, 1024, true));
        EXPECT_EQ(roomy.GetBodyCount(), 0);
        EXPECT_EQ(roomy.GetProxyCount(), 0);
        EXPECT_EQ(roomy.GetContactCount(), 0);
        std::vector<b2Body*> bodies;
        bodies.reserve(most_bodies);
        play(roomy, bodies, &roomy_trace, rounds, most_bodies);
    }
    ASSERT_GT(fresh_trace.seen.size(), 10000u);
    ASSERT_EQ(fresh_trace.seen.size(), roomy_trace.seen.size());
    size_t first_difference = 0;
    while (first_difference < fresh_trace.seen.size() &&
           fresh_trace.seen[first_difference] == roomy_trace.seen[first_difference])
        ++first_difference;
    EXPECT_EQ(first_difference, fresh_trace.seen.size()) << "the worlds part at entry " << first_difference;
}

TEST(BroadPhaseRoom, AWorldWithinItsRoomTouchesNoHeapWhileItPlays) {
    if (!heap::replaced()) GTEST_SKIP() << "ASan owns operator new";
    for (const bool with_room : {false, true}) {
        b2World w({0, 0});
        if (with_room) make_room(w, 1024, true);
        warm_blocks(w, 2 * most_bodies);
        std::vector<b2Body*> bodies;
        bodies.reserve(most_bodies);
        heap::begin();
        play(w, bodies, nullptr, rounds, most_bodies);
        const long n = heap::end();
        if (with_room)
            EXPECT_EQ(n, 0) << "most contacts at once must stay within the room";
        else
            EXPECT_GT(n, 0) << "the run must reach past a fresh world's pools, or it proves nothing";
    }
}

TEST(BroadPhaseRoom, AWorldThatHoldsABodyIsLeftAlone) {
    b2World w({0, 0});
    b2BodyDef bd;
    b2Body* b = w.CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = 1;
    b->CreateFixture(&circle, 1);
    EXPECT_FALSE(make_room(w, 64, true));
    EXPECT_EQ(w.GetBodyCount(), 1);
    EXPECT_EQ(w.GetProxyCount(), 1);
}

}  // namespace
