#include "engine/broad_phase_room.h"

#include <box2d/box2d.h>

namespace vb {

namespace {

// Leaf i stands on the x axis at the sum, over the set bits b of i, of spacing(b). Bit 0 puts
// two leaves so near that their fat boxes overlap (a pair); each higher bit moves a whole
// cluster three times as far as the one below it, well clear of every cluster its size. Inserted
// in bit-reversed order of i, every new leaf halves the distance the tree already resolves and
// lands next to its partner, which is a leaf at the tree's least depth: the tree stays perfectly
// filled level by level, and no node is ever out of balance by more than one.
constexpr float pair_gap = 0.05f;
constexpr float leaf_radius = 0.01f;
constexpr int max_room_bits = 12;

float spacing(int bit) {
    float s = bit == 0 ? pair_gap : 1.f;
    for (int b = 1; b < bit; ++b) s *= 3.f;
    return s;
}

int reversed(int i, int bits) {
    int r = 0;
    for (int b = 0; b < bits; ++b)
        if (i & (1 << b)) r |= 1 << (bits - 1 - b);
    return r;
}

}  // namespace

bool make_room(b2World& world, int fixtures, bool contacts) {
    if (world.GetBodyCount() != 0 || world.GetProxyCount() != 0) return false;
    int bits = 0;
    while ((1 << bits) < fixtures) ++bits;
    // 2^12 leaves reach x = 88,573, where floats still step by 1/128: far finer than a pair's gap.
    if (bits > max_room_bits) bits = max_room_bits;
    const int leaves = 1 << bits;

    // Bit-reversed, the first half of the leaves are the even ones (the first of each pair) and
    // the second half the odd ones. All stand on one static body; for contacts each odd one has
    // a dynamic body of its own instead (a body's own fixtures never pair, static and dynamic
    // ones do). Removal, newest first, is then the odd bodies from the head of the world's body
    // list (the newest stands first), contacts and all, and last the static body, whose fixture
    // list also starts with the newest.
    b2BodyDef bd;
    b2Body* fixed = world.CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = leaf_radius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.density = 0.f;
    int own_bodies = 0;
    for (int k = 0; k < leaves; ++k) {
        const int i = reversed(k, bits);
        float x = 0;
        for (int b = 0; b < bits; ++b)
            if (i & (1 << b)) x += spacing(b);
        if (contacts && (i & 1)) {
            b2BodyDef own;
            own.type = b2_dynamicBody;
            own.position = {x, 0.f};
            own.allowSleep = false;
            world.CreateBody(&own)->CreateFixture(&fd);
            ++own_bodies;
        } else {
            circle.m_p = {x, 0.f};
            fixed->CreateFixture(&fd);
            circle.m_p = {0.f, 0.f};
        }
    }
    // A step of zero time finds the pairs (growing the pair buffer, and making the contacts of
    // the static-dynamic pairs) and drains the list of moved proxies; nothing is solved.
    world.Step(0.f, 0, 0);
    for (int k = 0; k < own_bodies; ++k) world.DestroyBody(world.GetBodyList());
    world.DestroyBody(fixed);
    return true;
}

}  // namespace vb
