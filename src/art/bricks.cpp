// The board's bricks: the cell under each place on the grid, the square brick, the four
// triangles, and the shards they break into. Their roles (render_painters.h) are the renderer's
// game rules: bricks are solid and their shards take their colour, a square brick covers its cell
// (one cached picture for both), a triangle's number gets less room.
//
// Trap: a brick's face at its centre is exactly its tint (the colour tests probe it).
#include <algorithm>
#include <cmath>

#include "art/art_parts.h"
#include "engine/game_object.h"

namespace vb {

namespace {

using namespace art;

// A cheap hash to vary shards and patterns by object, the same every frame.
float hash01(uint64_t seed, int i) {
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(i) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void paint_cell(const world_paint& p) {
    paint::rounded(p.b, p.f, {}, {0.46f, 0.46f}, 0, px(mul({1, 1, 1, 0.045f}, p.tint)));
}

// A square brick: a darker rim, the face in the tint, a light band across the top.
void paint_brick(const world_paint& p) {
    const color t = p.tint;
    paint::rounded(p.b, p.f, {}, {0.455f, 0.455f}, 0.12f, px(scaled(t, 0.72f)));
    paint::rounded(p.b, p.f, {0, 0.01f}, {0.39f, 0.38f}, 0.06f, px(t));
    paint::rounded(p.b, p.f, {0, 0.33f}, {0.34f, 0.035f}, 0, px(with_alpha(mix(t, white, 0.45f), 0.9f)));
}

void paint_triangle(const world_paint& p, int kind) {
    // Corners counter-clockwise; the right angle at: 1 bottom left, 2 bottom right, 3 top left,
    // 4 top right.
    static const vec2 shapes[4][3] = {{{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}},
                                      {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}},
                                      {{-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}},
                                      {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
    const vec2* s = shapes[kind - 1];
    const vec2 c = (s[0] + s[1] + s[2]) / 3.f;
    auto shrink = [&](float k, int i) { return c + (s[i] - c) * k; };
    const color t = p.tint;
    paint::poly(p.b, p.f, {shrink(0.9f, 0), shrink(0.9f, 1), shrink(0.9f, 2)}, px(scaled(t, 0.72f)));
    paint::poly(p.b, p.f, {shrink(0.72f, 0), shrink(0.72f, 1), shrink(0.72f, 2)}, px(t));
}
void paint_triangle1(const world_paint& p) { paint_triangle(p, 1); }
void paint_triangle2(const world_paint& p) { paint_triangle(p, 2); }
void paint_triangle3(const world_paint& p) { paint_triangle(p, 3); }
void paint_triangle4(const world_paint& p) { paint_triangle(p, 4); }

// --- shards -------------------------------------------------------------------------------------

void shards(const world_paint& p, bool triangles) {
    const float t = std::clamp(p.age / 1.f, 0.f, 1.f);
    if (t >= 1.f) return;
    const float fade = std::pow(1.f - t, 1.4f);
    const color c = with_alpha(mix(p.source, white, 0.15f * (1 - t)), fade);
    const uint64_t seed = p.obj.creation_index();
    const int n = 9;
    const float unit = 1.f / std::max(0.001f, p.f.scale_y() / p.px_per_unit);  // local units per world unit
    for (int i = 0; i < n; ++i) {
        const float a = tau * (static_cast<float>(i) + hash01(seed, i)) / static_cast<float>(n);
        const float speed = 1.6f + 1.6f * hash01(seed, i + 31);
        const float d = speed * (t - 0.45f * t * t);
        const vec2 at = vec2{std::cos(a) * d, std::sin(a) * d - 1.2f * t * t} * unit;
        const float size = (0.08f + 0.06f * hash01(seed, i + 71)) * (1.f - 0.5f * t) * unit;
        const float spin = (hash01(seed, i + 101) - 0.5f) * 12.f * t + a;
        const vec2 u{std::cos(spin) * size, std::sin(spin) * size};
        const vec2 v{-u.y, u.x};
        if (triangles)
            paint::poly(p.b, p.f, {at + u, at + v - u * 0.5f, at - v - u * 0.5f}, px(mul(c, p.tint)));
        else
            paint::poly(p.b, p.f, {at + u, at + v, at - u, at - v}, px(mul(c, p.tint)));
    }
}
void paint_particles_square(const world_paint& p) { shards(p, false); }
void paint_particles_triangle(const world_paint& p) { shards(p, true); }

}  // namespace

void register_brick_art(painter_registry& r) {
    painter_registry::world_art cell{paint_cell, still_look};
    cell.bakes_into_owner = true;
    r.set_world("cell", cell);

    painter_registry::world_art brick{paint_brick, still_look};
    brick.solid = true;
    brick.covers_base = true;
    r.set_world("brick", brick);

    // A triangle's number sits in the middle of its square, where the slope leaves less room.
    const struct {
        const char* name;
        world_painter paint;
    } triangles[] = {
        {"triangle1", paint_triangle1},
        {"triangle2", paint_triangle2},
        {"triangle3", paint_triangle3},
        {"triangle4", paint_triangle4},
    };
    for (const auto& t : triangles) {
        painter_registry::world_art a{t.paint, still_look};
        a.solid = true;
        a.label_room = {0.52f, 0.42f};
        r.set_world(t.name, a);
    }

    // Shards fly and fade with their age: drawn as shapes.
    const struct {
        const char* name;
        world_painter paint;
    } shards[] = {
        {"particles_square", paint_particles_square},
        {"particles_triangle", paint_particles_triangle},
    };
    for (const auto& s : shards) {
        painter_registry::world_art a{s.paint, nullptr};
        a.takes_colour_of_what_broke = true;
        a.effect = true;
        r.set_world(s.name, a);
    }
}

}  // namespace vb
