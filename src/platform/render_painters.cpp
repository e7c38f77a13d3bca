/*
 * Draws the world and UI art as shapes computed on the spot. World painters work in local units,
 * with an object filling about -0.5 to 0.5 and y up, and a frame carries their points to the
 * batch; UI painters start from a centre and size in pixels. The helpers in namespace paint turn
 * circles, boxes, stars and arcs into batch calls. painter_registry pairs a picture name with its
 * painter and, for looks that hold still or move in steps, a key function. Painter and key must
 * derive the look from the same inputs.
 */
#include "platform/render_painters.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"

namespace vb {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float tau = 2 * pi;
// The play field between the side walls; the floor band and the danger line span it.
constexpr float field_half_width = 4.125f;

const color white{1, 1, 1, 1};
const color ink{0.07f, 0.08f, 0.12f, 1};
const color gold{1.f, 0.80f, 0.20f, 1};
const color gold_dark{0.93f, 0.62f, 0.10f, 1};
const color gold_light{1.f, 0.94f, 0.60f, 1};

color mul(color a, color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Scales the alpha that is already there instead of replacing it: a colour with alpha 0.5 passed
// with 0.5 comes out at 0.25, and a factor of 1 changes nothing.
color with_alpha(color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
rgba px(color c) { return to_rgba(c); }

// A cheap hash to vary shards and patterns by object, the same every frame.
float hash01(uint64_t seed, int i) {
    // Unsigned arithmetic wraps, so the mixing is well defined for any seed. The low 24 bits
    // divided by their largest value give a float from 0 to 1, both ends included.
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(i) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// One local unit spans side pixels. The y axis is negated because pixels count downwards while the
// art is drawn with y up: local (0, 0.5) lands side / 2 above the centre.
xform square_frame(vec2 center, float side) { return {center, {side, 0}, {0, -side}}; }

// --- world art --------------------------------------------------------------------------------

void paint_wall(const world_paint& p) {
    vec2 half{0.5f, 0.5f}, c{};
    if (const collider* col = p.obj.get_collider(0); col && col->shape().kind == collider_shape::box) {
        half = col->shape().size * 0.5f;
        c = col->shape().offset;
    }
    const color base = mul({0.19f, 0.22f, 0.32f, 1}, p.tint);
    paint::rounded(p.b, p.f, c, half, 0, px(base));
    // A bright edge on the face the balls meet.
    const vec3 at = p.obj.position();
    const float edge = 0.05f;
    const color lit = mul({0.42f, 0.50f, 0.70f, 1}, p.tint);
    // The larger component of the position tells side walls from top and bottom ones, with a tie
    // counted as the latter. A wall at x -5, y 0 stands on the left, so its strip lies along its
    // right edge, 0.05 wide and wholly inside the box.
    if (std::fabs(at.x) > std::fabs(at.y)) {
        const float x = at.x < 0 ? c.x + half.x - edge / 2 : c.x - half.x + edge / 2;
        paint::rounded(p.b, p.f, {x, c.y}, {edge / 2, half.y}, 0, px(lit));
    } else {
        const float y = at.y > 0 ? c.y - half.y + edge / 2 : c.y + half.y - edge / 2;
        paint::rounded(p.b, p.f, {c.x, y}, {half.x, edge / 2}, 0, px(lit));
    }
}

// A wall's picture follows its collider box and the side it stands on.
uint32_t wall_key(const world_paint& p) {
    uint32_t k = 2166136261u;
    // Folds one number into the running key by xor and multiply, after rounding to 1/1024 of a
    // unit: 0.5 enters as 512, and sizes that round to the same step count as equal. The order of
    // the calls matters.
    auto mixin = [&](float v) { k = (k ^ static_cast<uint32_t>(std::lround(v * 1024.f))) * 16777619u; };
    if (const collider* col = p.obj.get_collider(0); col && col->shape().kind == collider_shape::box) {
        mixin(col->shape().size.x), mixin(col->shape().size.y);
        mixin(col->shape().offset.x), mixin(col->shape().offset.y);
    }
    const vec3 at = p.obj.position();
    // Codes the side as 1 to 4 with the same tests as paint_wall, since two walls with equal boxes
    // still differ in which edge is lit. A change to the tests there has to be made here too.
    mixin(std::fabs(at.x) > std::fabs(at.y) ? (at.x < 0 ? 1.f : 2.f) : (at.y > 0 ? 3.f : 4.f));
    return k;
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
    // kind must be 1 to 4; it indexes the table directly, with no range check.
    const vec2* s = shapes[kind - 1];
    const vec2 c = (s[0] + s[1] + s[2]) / 3.f;
    // Pulls corner i towards the centroid, so both layers keep the shape and share a centre. For
    // kind 1 the centroid is (-0.167, -0.167), and the corner (0.5, -0.5) at k 0.9 moves to
    // (0.433, -0.467). Scaling about the origin would leave the long side where it is, because
    // that side passes through the origin.
    auto shrink = [&](float k, int i) { return c + (s[i] - c) * k; };
    const color t = p.tint;
    paint::poly(p.b, p.f, {shrink(0.9f, 0), shrink(0.9f, 1), shrink(0.9f, 2)}, px(scaled(t, 0.72f)));
    paint::poly(p.b, p.f, {shrink(0.72f, 0), shrink(0.72f, 1), shrink(0.72f, 2)}, px(t));
}
void paint_triangle1(const world_paint& p) { paint_triangle(p, 1); }
void paint_triangle2(const world_paint& p) { paint_triangle(p, 2); }
void paint_triangle3(const world_paint& p) { paint_triangle(p, 3); }
void paint_triangle4(const world_paint& p) { paint_triangle(p, 4); }

void paint_dot(const world_paint& p) { paint::circle(p.b, p.f, {}, 0.5f, px(mul({1, 1, 1, 0.9f}, p.tint))); }

void paint_danger_line(const world_paint& p) {
    const color c = mul({1.f, 0.36f, 0.36f, 0.5f}, p.tint);
    const float dash = 0.22f, gap = 0.14f;
    // The step is 0.36, so 23 dashes start inside the field: the first at -4.125 and the last at
    // 3.795, ending at 4.015. Only the start of a dash is tested, so other lengths could let the
    // last one stick out past the field.
    for (float x = -field_half_width; x < field_half_width; x += dash + gap)
        paint::rounded(p.b, p.f, {x + dash / 2, 0}, {dash / 2, 0.025f}, 0, px(c));
}

void paint_launch_area(const world_paint& p) {
    // The floor the balls come home to: a faint band under the aim limit.
    paint::rounded(p.b, p.f, {0, -0.55f}, {field_half_width, 0.55f}, 0, px(mul({1, 1, 1, 0.035f}, p.tint)));
    paint::rounded(p.b, p.f, {0, 0}, {field_half_width, 0.012f}, 0, px(mul({1, 1, 1, 0.10f}, p.tint)));
}

// --- balls ------------------------------------------------------------------------------------

// Each skin: a base, then its pattern; all share the soft highlight at the top left.
void ball_highlight(const world_paint& p) {
    // Takes only the alpha of the tint: the shine stays white on a tinted ball, yet fades together
    // with it.
    paint::circle(p.b, p.f, {-0.16f, 0.17f}, 0.13f, px({1, 1, 1, 0.75f * p.tint.a}));
}

void ball_base(const world_paint& p, color base) { paint::circle(p.b, p.f, {}, 0.5f, px(mul(base, p.tint))); }

void paint_ball_1(const world_paint& p) {
    ball_base(p, {0.96f, 0.97f, 1.f, 1});
    ball_highlight(p);
}
void paint_ball_2(const world_paint& p) {
    ball_base(p, {1.f, 0.55f, 0.18f, 1});
    paint::rounded(p.b, p.f, {}, {0.48f, 0.045f}, 0, px(mul({0.55f, 0.22f, 0.05f, 1}, p.tint)));
    paint::rounded(p.b, p.f, {}, {0.045f, 0.48f}, 0, px(mul({0.55f, 0.22f, 0.05f, 1}, p.tint)));
    ball_highlight(p);
}
void paint_ball_3(const world_paint& p) {
    ball_base(p, {1, 1, 1, 1});
    paint::arc(p.b, p.f, {}, 0.34f, 0.22f, 0, 360, px(mul({1, 1, 1, 1}, scaled(p.tint, 0.6f))));
    ball_highlight(p);
}
void paint_ball_4(const world_paint& p) {
    ball_base(p, {1, 1, 1, 1});
    // An inner radius of 0 makes this a pie slice from the centre. At 200 and 340 degrees it meets
    // the rim near (-0.47, -0.17) and (0.47, -0.17), which are the upper corners of the polygon
    // drawn next.
    paint::arc(p.b, p.f, {}, 0.5f, 0, 200, 340, px(scaled(p.tint, 0.7f)));
    paint::poly(p.b, p.f, {{-0.47f, -0.17f}, {0.47f, -0.17f}, {0.35f, -0.34f}, {-0.35f, -0.34f}},
                px(scaled(p.tint, 0.7f)));
    ball_highlight(p);
}
void paint_ball_5(const world_paint& p) {
    ball_base(p, {1, 1, 1, 1});
    for (int i = 0; i < 5; ++i) {
        const float a = tau * static_cast<float>(i) / 5.f + 0.3f;
        paint::circle(p.b, p.f, {std::cos(a) * 0.28f, std::sin(a) * 0.28f}, 0.08f, px(mix(p.tint, white, 0.7f)));
    }
    ball_highlight(p);
}
void paint_ball_6(const world_paint& p) {
    ball_base(p, {1.f, 0.86f, 0.22f, 1});
    const rgba eye = px(mul({0.25f, 0.15f, 0.05f, 1}, p.tint));
    paint::circle(p.b, p.f, {-0.15f, 0.1f}, 0.07f, eye);
    paint::circle(p.b, p.f, {0.15f, 0.1f}, 0.07f, eye);
    // Angles run counter-clockwise from the right with y up, so 210 to 330 is the lower part of
    // the ring and reads as a smile.
    paint::arc(p.b, p.f, {0, 0.02f}, 0.27f, 0.19f, 210, 330, eye);
}
void paint_ball_7(const world_paint& p) {
    ball_base(p, {0.62f, 0.38f, 0.98f, 1});
    paint::star(p.b, p.f, {0, -0.02f}, 0.3f, 0.13f, px(mul({1, 0.95f, 0.7f, 1}, p.tint)));
}
void paint_ball_8(const world_paint& p) {
    ball_base(p, {0.20f, 0.86f, 0.86f, 1});
    paint::arc(p.b, p.f, {}, 0.5f, 0, 135, 315, px(mul({0.10f, 0.50f, 0.62f, 1}, p.tint)));
    ball_highlight(p);
}
void paint_ball_9(const world_paint& p) {
    ball_base(p, {0.10f, 0.10f, 0.13f, 1});
    paint::circle(p.b, p.f, {0, 0.04f}, 0.22f, px(mul({0.97f, 0.97f, 0.97f, 1}, p.tint)));
    paint::circle(p.b, p.f, {-0.16f, 0.2f}, 0.09f, px({1, 1, 1, 0.55f * p.tint.a}));
}
// The rainbow ball turns; drawn at one of these angles a turn.
constexpr int ball_10_steps = 90;
uint32_t ball_10_key(const world_paint& p) {
    float a = 0;
    // The ball turns 90 degrees per unit of time in steps of 4 degrees. The expression and the
    // step count have to match those in paint_ball_10, or the key would change at other moments
    // than the picture.
    return paint::phase_step(p.time * 90.f * pi / 180.f, ball_10_steps, a);
}
void paint_ball_10(const world_paint& p) {
    static const color hues[6] = {{1.f, 0.32f, 0.36f, 1}, {1.f, 0.62f, 0.2f, 1},  {1.f, 0.9f, 0.25f, 1},
                                  {0.35f, 0.88f, 0.45f, 1}, {0.3f, 0.62f, 1.f, 1}, {0.7f, 0.42f, 1.f, 1}};
    float spin = 0;
    paint::phase_step(p.time * 90.f * pi / 180.f, ball_10_steps, spin);
    spin *= 180.f / pi;
    // A sector covers 61 degrees instead of 60, so it runs under its successor and no gap shows at
    // the joint; the last one laps over the start of the first.
    for (int i = 0; i < 6; ++i)
        paint::arc(p.b, p.f, {}, 0.5f, 0, spin + 60.f * i, spin + 60.f * (i + 1) + 1.f, px(mul(hues[i], p.tint)));
    ball_highlight(p);
}

void paint_ring(const world_paint& p, color c) {
    const float wob = 0.03f * std::sin(p.time * 6.f);
    paint::arc(p.b, p.f, {}, 0.5f + wob, 0.42f + wob, 0, 360, px(mul(with_alpha(c, 0.95f), p.tint)));
    // Two sparks running round it.
    for (int i = 0; i < 2; ++i) {
        const float a = p.time * 4.f + pi * static_cast<float>(i);
        paint::circle(p.b, p.f, {std::cos(a) * 0.46f, std::sin(a) * 0.46f}, 0.08f, px(mul(mix(c, white, 0.6f), p.tint)));
    }
}
void paint_powerball_ring(const world_paint& p) { paint_ring(p, {1.f, 0.45f, 0.15f, 1}); }
void paint_chanceball_ring(const world_paint& p) { paint_ring(p, {0.35f, 0.95f, 0.55f, 1}); }

// --- pick-ups ---------------------------------------------------------------------------------

// Every pick-up floats in a breathing bubble of its own colour.
constexpr int bubble_steps = 24;
// The creation index adds an offset of 0 to 6 radians, so pick-ups made one after the other
// breathe out of step. Index 9, for instance, runs 2 radians ahead.
float bubble_phase(const world_paint& p) { return p.time * 4.f + static_cast<float>(p.obj.creation_index() % 7); }
uint32_t bubble_key(const world_paint& p) {
    float a = 0;
    return paint::phase_step(bubble_phase(p), bubble_steps, a);
}

// Paints the bubble and hands back the frame it was drawn in, scaled by 0.95 to 1.05. Icons must
// be drawn in the returned frame to swell with the bubble. The phase is the stepped one, so equal
// keys give equal sizes.
xform bubble(const world_paint& p, color c) {
    float phase = 0;
    paint::phase_step(bubble_phase(p), bubble_steps, phase);
    const float k = 1.f + 0.05f * std::sin(phase);
    xform f = p.f;
    f.ax = f.ax * k;
    f.ay = f.ay * k;
    paint::circle(p.b, f, {}, 0.4f, px(mul(with_alpha(c, 0.16f), p.tint)));
    paint::arc(p.b, f, {}, 0.4f, 0.34f, 0, 360, px(mul(c, p.tint)));
    return f;
}

void small_ball(const world_paint& p, const xform& f, vec2 c, float r, color col) {
    paint::circle(p.b, f, c, r, px(mul(col, p.tint)));
    paint::circle(p.b, f, c + vec2{-r * 0.3f, r * 0.35f}, r * 0.3f, px({1, 1, 1, 0.8f * p.tint.a}));
}

void plus_sign(const world_paint& p, const xform& f, vec2 c, float r, color col) {
    paint::rounded(p.b, f, c, {r, r * 0.3f}, 0, px(mul(col, p.tint)));
    paint::rounded(p.b, f, c, {r * 0.3f, r}, 0, px(mul(col, p.tint)));
}

void paint_pickup_extra_ball(const world_paint& p) {
    const color green{0.35f, 0.95f, 0.50f, 1};
    const xform f = bubble(p, green);
    small_ball(p, f, {-0.05f, -0.04f}, 0.15f, white);
    plus_sign(p, f, {0.14f, 0.14f}, 0.1f, green);
}

void paint_pickup_chance(const world_paint& p) {
    const color c{0.40f, 0.85f, 1.f, 1};
    const xform f = bubble(p, c);
    // A horseshoe, open at the top.
    paint::arc(p.b, f, {0, 0.02f}, 0.22f, 0.13f, 200, 520, px(mul(white, p.tint)));
    paint::rounded(p.b, f, {-0.175f, 0.14f}, {0.06f, 0.03f}, 0, px(mul(white, p.tint)));
    paint::rounded(p.b, f, {0.175f, 0.14f}, {0.06f, 0.03f}, 0, px(mul(white, p.tint)));
}

constexpr int coin_steps = 32;
uint32_t coin_key(const world_paint& p) {
    float a = 0;
    return paint::phase_step(p.time * 3.f, coin_steps, a);
}

void paint_pickup_star(const world_paint& p) {
    // A coin, slowly turning: its width breathes.
    float phase = 0;
    paint::phase_step(p.time * 3.f, coin_steps, phase);
    // Goes from 1 at phase 0 to 0.5 at half a turn and back, so the coin narrows but never shrinks
    // to a line. Only the x axis takes it; the height stays.
    const float turn = 0.75f + 0.25f * std::cos(phase);
    xform f = p.f;
    f.ax = f.ax * turn;
    paint::circle(p.b, f, {}, 0.33f, px(mul(gold_dark, p.tint)));
    paint::circle(p.b, f, {0, 0.015f}, 0.28f, px(mul(gold, p.tint)));
    paint::star(p.b, f, {0, 0.01f}, 0.19f, 0.08f, px(mul(gold_light, p.tint)));
}

void down_arrow(const world_paint& p, const xform& f, vec2 c, float s, color col) {
    paint::rounded(p.b, f, c + vec2{0, 0.1f * s}, {0.06f * s, 0.14f * s}, 0, px(mul(col, p.tint)));
    paint::poly(p.b, f, {c + vec2{-0.17f * s, -0.02f * s}, c + vec2{0.17f * s, -0.02f * s}, c + vec2{0, -0.22f * s}},
                px(mul(col, p.tint)));
}

void paint_pickup_reducer(const world_paint& p) {
    const color c{0.96f, 0.42f, 0.86f, 1};
    const xform f = bubble(p, c);
    down_arrow(p, f, {-0.1f, 0.02f}, 1.f, white);
    if (p.text) {
        // Text is sized in pixels, so the size is taken from the frame: at 100 pixels per local
        // unit it is 26, and it breathes with the bubble. Without a text system the arrow is drawn
        // alone.
        const int size = static_cast<int>(std::lround(0.26f * f.scale_y()));
        p.text->draw(p.b, "-5", size, f({0.12f, 0.0f}), text_system::align::center, px(mul(white, p.tint)),
                     px(mul(with_alpha(ink, 0.7f), p.tint)));
        p.b.set_texture(nullptr);
    }
}

void beam(const world_paint& p, const xform& f, bool vertical, color c) {
    const vec2 glow = vertical ? vec2{0.12f, 0.3f} : vec2{0.3f, 0.12f};
    const vec2 core = vertical ? vec2{0.045f, 0.3f} : vec2{0.3f, 0.045f};
    paint::rounded(p.b, f, {}, glow, 0.1f, px(mul(with_alpha(c, 0.35f), p.tint)));
    paint::rounded(p.b, f, {}, core, 0.04f, px(mul(mix(c, white, 0.6f), p.tint)));
    // Arrow tips at both ends.
    for (float s : {-1.f, 1.f}) {
        // With s at 1 and -1 the same formulas give a tip at both ends: for a vertical beam the
        // upper point is at y 0.31 and its base, 0.2 wide, at 0.17. The mirrored tip lists its
        // corners in the opposite turning direction.
        const vec2 tip = vertical ? vec2{0, 0.31f * s} : vec2{0.31f * s, 0};
        const vec2 side = vertical ? vec2{0.1f, 0} : vec2{0, 0.1f};
        const vec2 back = vertical ? vec2{0, 0.17f * s} : vec2{0.17f * s, 0};
        paint::poly(p.b, f, {tip, back + side, back - side}, px(mul(c, p.tint)));
    }
}

void paint_pickup_column(const world_paint& p) {
    const color c{0.30f, 0.90f, 1.f, 1};
    beam(p, bubble(p, c), true, c);
}
void paint_pickup_row(const world_paint& p) {
    const color c{1.f, 0.74f, 0.24f, 1};
    beam(p, bubble(p, c), false, c);
}
void paint_pickup_row_column(const world_paint& p) {
    const color c{1.f, 0.45f, 0.45f, 1};
    // The bubble is painted once and its frame shared by both beams; a second call would lay
    // another translucent disc over the first.
    const xform f = bubble(p, c);
    beam(p, f, false, c);
    beam(p, f, true, c);
}

void paint_pickup_double(const world_paint& p) {
    const color c{0.80f, 0.95f, 0.30f, 1};
    const xform f = bubble(p, c);
    small_ball(p, f, {-0.1f, -0.06f}, 0.13f, white);
    small_ball(p, f, {0.1f, 0.08f}, 0.13f, {0.85f, 1.f, 0.55f, 1});
}

void bolt(const world_paint& p, const xform& f, vec2 c, float s, color col) {
    // The zigzag outline is not convex, so it is made of two triangles, which at s 1 overlap
    // between y -0.02 and 0.03.
    paint::poly(p.b, f, {c + vec2{0.05f, 0.2f} * s, c + vec2{-0.1f, -0.02f} * s, c + vec2{0.02f, -0.02f} * s},
                px(mul(col, p.tint)));
    paint::poly(p.b, f, {c + vec2{-0.02f, 0.03f} * s, c + vec2{0.1f, 0.03f} * s, c + vec2{-0.05f, -0.2f} * s},
                px(mul(col, p.tint)));
}

void paint_pickup_power(const world_paint& p) {
    const color c{1.f, 0.45f, 0.18f, 1};
    const xform f = bubble(p, c);
    paint::circle(p.b, f, {}, 0.2f, px(mul(c, p.tint)));
    bolt(p, f, {0, 0}, 1.f, {1.f, 0.95f, 0.45f, 1});
}

// --- effects ----------------------------------------------------------------------------------

void shards(const world_paint& p, bool triangles) {
    // Progress from 0 to 1 over one unit of age. From then on nothing is drawn, even if the object
    // stays active.
    const float t = std::clamp(p.age / 1.f, 0.f, 1.f);
    if (t >= 1.f) return;
    const float fade = std::pow(1.f - t, 1.4f);
    const color c = with_alpha(mix(p.source, white, 0.15f * (1 - t)), fade);
    // The creation index seeds the hash, so a burst keeps the same shards from frame to frame
    // while another object's burst looks different. Since i stays below 9, the offsets 31, 71 and
    // 101 draw separate values for speed, size and spin.
    const uint64_t seed = p.obj.creation_index();
    const int n = 9;
    // Scale divided by pixels per unit is the object's height in world units, and the inverse
    // turns world distances into local ones: for an object half a unit high, unit is 2. Shards
    // thus fly equally far whatever the object's size. The lower bound prevents a division by
    // zero.
    const float unit = 1.f / std::max(0.001f, p.f.scale_y() / p.px_per_unit);  // local units per world unit
    for (int i = 0; i < n; ++i) {
        const float a = tau * (static_cast<float>(i) + hash01(seed, i)) / static_cast<float>(n);
        const float speed = 1.6f + 1.6f * hash01(seed, i + 31);
        // The shard slows to a tenth of its speed by the end without turning back, since the slope
        // is 1 - 0.9 t. At t 1 it has covered 0.55 of its speed value, 0.88 to 1.76 world units,
        // to which the next line adds a fall of 1.2 t squared.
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

void paint_world_beam(const world_paint& p) {
    // Along the longer side of the object's box, with a bright core.
    const bool vertical = p.f.scale_y() > p.f.scale_x();
    const color c = p.tint;
    const float flicker = 0.85f + 0.15f * std::sin(p.time * 40.f);
    const vec2 glow = vertical ? vec2{0.5f, 0.5f} : vec2{0.5f, 0.5f};
    const vec2 core = vertical ? vec2{0.18f, 0.5f} : vec2{0.5f, 0.18f};
    paint::rounded(p.b, p.f, {}, glow, 0, px(with_alpha(c, 0.35f * flicker)));
    paint::rounded(p.b, p.f, {}, core, 0, px(with_alpha(mix(c, white, 0.7f), flicker)));
}

void paint_world_round(const world_paint& p) { paint::circle(p.b, p.f, {}, 0.5f, px(p.tint)); }
void paint_world_square(const world_paint& p) { paint::rounded(p.b, p.f, {}, {0.46f, 0.46f}, 0.12f, px(p.tint)); }

// --- UI art -----------------------------------------------------------------------------------

float corner_px(const ui_paint& p) { return std::min(0.5f * std::min(p.size.x, p.size.y), 26.f * p.unit_px); }

// Draws one of three looks. A button returns before its fill is considered; a fill below 1 gives a
// progress bar; anything else is a plain rounded box.
void paint_ui_rounded(const ui_paint& p) {
    const vec2 half = p.size * 0.5f;
    const float r = corner_px(p);
    if (p.button) {
        // A flat lip under the face; pressing pushes the face down onto it.
        const float lip = 8.f * p.unit_px;
        // Pixel y grows downwards, so the lip is drawn below the face. Pressed, the face moves 6
        // of the 8 units and leaves 2 of the lip in view.
        const float down = p.pressed ? lip * 0.75f : 0.f;
        p.b.fill_rounded_rect(p.center + vec2{0, lip}, half, r, px(scaled(p.col, 0.68f)));
        p.b.fill_rounded_rect(p.center + vec2{0, down}, half, r, px(p.col));
        p.b.fill_rounded_rect(p.center + vec2{0, down - half.y + r * 0.6f + 2.f * p.unit_px},
                              {half.x - r * 0.9f, r * 0.35f}, r * 0.35f,
                              px(mix(p.col, mix(p.col, white, 0.35f), 0.55f)));  // opaque: no seams
        return;
    }
    if (p.fill < 1.f) {
        // Filled from the left: the empty part is a dim track.
        p.b.fill_rounded_rect(p.center, half, r, px(with_alpha(scaled(p.col, 0.35f), 0.6f)));
        const float w = p.size.x * std::clamp(p.fill, 0.f, 1.f);
        // A fill narrower than one pixel is left out. The radius below is held to half the filled
        // width: 10 pixels of a 200 pixel bar get a radius of at most 5, as a larger one would not
        // fit.
        if (w >= 1.f) {
            const vec2 c{p.center.x - half.x + w * 0.5f, p.center.y};
            p.b.fill_rounded_rect(c, {w * 0.5f, half.y}, std::min(r, w * 0.5f), px(p.col));
        }
        return;
    }
    p.b.fill_rounded_rect(p.center, half, r, px(p.col));
}

void paint_ui_plain(const ui_paint& p) {
    const vec2 half = p.size * 0.5f;
    const float w = p.size.x * std::clamp(p.fill, 0.f, 1.f);
    p.b.fill_rect(p.center - half, {p.center.x - half.x + w, p.center.y + half.y}, px(p.col));
}

void paint_ui_coin(const ui_paint& p) {
    const xform f = square_frame(p.center, std::min(p.size.x, p.size.y));
    // Only the alpha of the UI colour is used, so the coin stays gold whatever colour it is given.
    // The shorter side sets the frame above, which keeps the coin round in an oblong box.
    const color tint{1, 1, 1, p.col.a};
    paint::circle(p.b, f, {}, 0.5f, px(mul(gold_dark, tint)));
    paint::circle(p.b, f, {0, 0.03f}, 0.42f, px(mul(gold, tint)));
    paint::star(p.b, f, {0, 0.02f}, 0.27f, 0.12f, px(mul(gold_light, tint)));
}

void paint_ui_star(const ui_paint& p, bool filled) {
    const xform f = square_frame(p.center, std::min(p.size.x, p.size.y));
    const float a = p.col.a;
    if (filled) {
        paint::star(p.b, f, {0, -0.02f}, 0.52f, 0.25f, px({0.80f, 0.50f, 0.05f, a}));
        paint::star(p.b, f, {0, 0}, 0.47f, 0.22f, px(with_alpha(p.col, 1)));
        paint::star(p.b, f, {-0.02f, 0.04f}, 0.26f, 0.12f, px({1, 0.95f, 0.7f, 0.55f * a}));
    } else {
        paint::star(p.b, f, {0, 0}, 0.5f, 0.24f, px({1, 1, 1, 0.16f * a}));
        paint::star(p.b, f, {0, 0}, 0.42f, 0.2f, px({0.10f, 0.11f, 0.17f, 0.9f * a}));
    }
}
void paint_ui_filled(const ui_paint& p) { paint_ui_star(p, true); }
void paint_ui_unfilled(const ui_paint& p) { paint_ui_star(p, false); }

// Booster buttons: a card in the element's colour, an icon in the upper part (the stock label
// sits under it).
xform booster_card(const ui_paint& p) {
    ui_paint card = p;
    card.button = true;
    paint_ui_rounded(card);
    // Has to equal the travel of the face in paint_ui_rounded, 0.75 of its lip of 8, or the icon
    // would slide on the card while it is pressed.
    const float down = p.pressed ? 6.f * p.unit_px : 0.f;
    const float side = std::min(p.size.x, p.size.y) * 0.55f;
    return square_frame(p.center + vec2{0, down - p.size.y * 0.12f}, side);
}

void paint_ui_booster_ten(const ui_paint& p) {
    const xform f = booster_card(p);
    const float a = p.col.a;
    paint::circle(p.b, f, {-0.18f, 0}, 0.3f, px({0.96f, 0.97f, 1, a}));
    paint::circle(p.b, f, {-0.28f, 0.1f}, 0.09f, px({1, 1, 1, a}));
    if (p.text) {
        const int size = static_cast<int>(std::lround(0.42f * f.scale_y()));
        p.text->draw(p.b, "+10", size, f({0.22f, -0.05f}), text_system::align::center, px({1, 0.84f, 0.2f, a}),
                     px({0.05f, 0.05f, 0.1f, 0.8f * a}));
        p.b.set_texture(nullptr);
    }
}

void paint_ui_booster_fall(const ui_paint& p) {
    const xform f = booster_card(p);
    const float a = p.col.a;
    const color c{0.35f, 0.85f, 1.f, a};
    for (int i = 0; i < 2; ++i) {
        // Two chevrons, 0.3 apart. A chevron is not convex, so it is split down the middle into
        // two mirrored quads sharing the edge at x 0.
        const float y = 0.22f - 0.3f * static_cast<float>(i);
        paint::poly(p.b, f, {{-0.36f, y + 0.1f}, {-0.22f, y + 0.1f}, {0, y - 0.1f}, {0, y - 0.24f}}, px(c));
        paint::poly(p.b, f, {{0.22f, y + 0.1f}, {0.36f, y + 0.1f}, {0, y - 0.24f}, {0, y - 0.1f}}, px(c));
    }
}

void paint_ui_booster_reducer(const ui_paint& p) {
    const xform f = booster_card(p);
    const float a = p.col.a;
    const color c{0.96f, 0.42f, 0.86f, a};
    paint::rounded(p.b, f, {-0.2f, 0.1f}, {0.09f, 0.2f}, 0, px(c));
    paint::poly(p.b, f, {{-0.42f, -0.06f}, {0.02f, -0.06f}, {-0.2f, -0.36f}}, px(c));
    if (p.text) {
        const int size = static_cast<int>(std::lround(0.42f * f.scale_y()));
        p.text->draw(p.b, "-5", size, f({0.24f, 0}), text_system::align::center, px({1, 1, 1, a}),
                     px({0.05f, 0.05f, 0.1f, 0.8f * a}));
        p.b.set_texture(nullptr);
    }
}

void paint_ui_slider_track(const ui_paint& p) {
    const float h = p.size.y * 0.3f;
    p.b.fill_rounded_rect(p.center, {p.size.x * 0.5f, h * 0.5f}, h * 0.5f, px(p.col));
    p.b.fill_rounded_rect(p.center, {1.5f * p.unit_px, h * 0.9f}, 1.5f * p.unit_px, px(with_alpha(white, 0.25f * p.col.a)));
}

void paint_ui_danger(const ui_paint& p) {
    const float pulse = 0.65f + 0.35f * std::sin(p.time * 7.f);
    const vec2 half = p.size * 0.5f;
    p.b.fill_rounded_rect(p.center, half, half.y, px(with_alpha(p.col, pulse)));
    // Hazard stripes across the bar.
    const float step = p.size.y * 1.2f;
    const rgba stripe = px({0.15f, 0.02f, 0.04f, 0.35f * pulse * p.col.a});
    // Stripes begin after the rounded left end and stop early enough for the last slanted corner,
    // at x + 0.7 step, to stay within the bar's length. A bar of 200 by 20 has a step of 24 and
    // gets eight, from x -90 to 78, the last corner being at 94.8.
    for (float x = -half.x + half.y; x < half.x - half.y - step * 0.3f; x += step) {
        const float x0 = p.center.x + x;
        const float y0 = p.center.y - half.y * 0.7f, y1 = p.center.y + half.y * 0.7f;
        const vec2 q[4] = {{x0, y1}, {x0 + step * 0.4f, y0}, {x0 + step * 0.7f, y0}, {x0 + step * 0.3f, y1}};
        p.b.fill_convex(q, 4, stripe);
    }
}

void paint_ui_burst(const ui_paint& p) {
    const float r = 0.5f * std::min(p.size.x, p.size.y);
    const float spin = p.time * 0.8f;
    const rgba c = px(p.col);
    for (int i = 0; i < 12; ++i) {
        // A ray takes 15 degrees of its 30 degree share, so rays and gaps are equally wide.
        const float a0 = spin + tau * static_cast<float>(i) / 12.f, a1 = a0 + tau / 24.f;
        const vec2 q[3] = {p.center, p.center + vec2{std::cos(a0), std::sin(a0)} * r,
                           p.center + vec2{std::cos(a1), std::sin(a1)} * r};
        p.b.fill_convex(q, 3, c);
    }
    p.b.fill_circle(p.center, r * 0.3f, px(with_alpha(p.col, 1.5f)));
}

bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

// --- helpers ----------------------------------------------------------------------------------

namespace paint {

void ui_card(const ui_paint& p) { paint_ui_rounded(p); }

void circle(geometry_batch& b, const xform& f, vec2 c, float r, rgba col) { b.fill_ellipse(f, c, {r, r}, col); }

void rounded(geometry_batch& b, const xform& f, vec2 c, vec2 half, float r, rgba col) {
    auto& pts = b.scratch();
    geometry_batch::rounded_rect_points(f, c, half, r, pts);
    b.fill_convex(pts.data(), static_cast<int>(pts.size()), col);
}

// The points must form a convex outline, and those beyond the sixteenth are dropped without
// notice.
void poly(geometry_batch& b, const xform& f, std::initializer_list<vec2> pts, rgba col, bool aa) {
    vec2 q[16];
    int n = 0;
    for (vec2 p : pts)
        if (n < 16) q[n++] = f(p);
    b.fill_convex(q, n, col, aa);
}

// A star is not convex, so it is filled as a pentagon through the five inner corners plus a
// triangle for each point.
void star(geometry_batch& b, const xform& f, vec2 c, float ro, float ri, rgba col) {
    vec2 inner[5], outer[5];
    for (int k = 0; k < 5; ++k) {
        const float ao = pi / 2 + tau * static_cast<float>(k) / 5.f;
        const float ai = ao + pi / 5;
        outer[k] = f(c + vec2{std::cos(ao), std::sin(ao)} * ro);
        inner[k] = f(c + vec2{std::cos(ai), std::sin(ai)} * ri);
    }
    b.fill_convex(inner, 5, col);
    for (int k = 0; k < 5; ++k) {
        // Point k stands between inner corners k - 1 and k; adding 4 instead of subtracting 1
        // keeps the index from going negative, so point 0 uses corners 4 and 0.
        const vec2 tip[3] = {inner[(k + 4) % 5], outer[k], inner[k]};
        b.fill_convex(tip, 3, col);
    }
}

void arc(geometry_batch& b, const xform& f, vec2 c, float ro, float ri, float a0, float a1, rgba col) {
    // Through a rotation and a uniform scale with y flipped, local angle a lands at theta - a.
    const float theta = std::atan2(f.ax.y, f.ax.x);
    // One scale serves both axes, so the frame must be uniform: in a squeezed frame the arc would
    // stay circular.
    const float s = f.scale_x();
    const float r0 = (a0 * pi / 180.f), r1 = (a1 * pi / 180.f);
    // The flip reverses the order of the angles, hence the end angle is passed first: with no
    // rotation, 210 to 330 degrees becomes -330 to -210, still ascending.
    b.arc(f(c), ro * s, ri * s, theta - r1, theta - r0, col);
}

// Rounds an angle to the nearest of steps positions on the circle and returns its index, with the
// matching angle in the reference. With 24 steps, 1.6 radians is 0.255 of a turn, or 6.11 steps,
// which gives index 6 and 1.571 radians. Subtracting the floor keeps the fraction from going below
// 0 for negative input as well.
uint32_t phase_step(float radians, int steps, float& angle) {
    const float turns = radians / tau;
    const float frac = turns - std::floor(turns);
    // Rounding can reach steps itself: 6.2 radians at 24 steps is 23.7, rounded to 24, and the
    // remainder brings it back to 0.
    const int i = static_cast<int>(std::lround(frac * static_cast<float>(steps))) % steps;
    angle = tau * static_cast<float>(i) / static_cast<float>(steps);
    return static_cast<uint32_t>(i);
}

xform rect_frame(vec2 center, vec2 size) { return {center, {size.x, 0}, {0, -size.y}}; }

}  // namespace paint

// --- the registry -----------------------------------------------------------------------------

painter_registry::painter_registry() {
    const world_key still = still_look;
    // A row is name, painter and key. A picture that moves in steps needs a key that follows them;
    // nullptr marks one that moves continuously and has no small set of looks.
    const struct {
        const char* name;
        world_painter paint;
        world_key key;
    } world[] = {
        {"wall", paint_wall, wall_key},
        {"cell", paint_cell, still},
        {"brick", paint_brick, still},
        {"triangle1", paint_triangle1, still},
        {"triangle2", paint_triangle2, still},
        {"triangle3", paint_triangle3, still},
        {"triangle4", paint_triangle4, still},
        {"dot", paint_dot, still},
        {"danger_line", paint_danger_line, still},
        {"launch_area", paint_launch_area, still},
        {"ball_1", paint_ball_1, still},
        {"ball_2", paint_ball_2, still},
        {"ball_3", paint_ball_3, still},
        {"ball_4", paint_ball_4, still},
        {"ball_5", paint_ball_5, still},
        {"ball_6", paint_ball_6, still},
        {"ball_7", paint_ball_7, still},
        {"ball_8", paint_ball_8, still},
        {"ball_9", paint_ball_9, still},
        {"ball_10", paint_ball_10, ball_10_key},
        // The rings wobble and their sparks run: drawn as shapes.
        {"powerball_ring", paint_powerball_ring, nullptr},
        {"chanceball_ring", paint_chanceball_ring, nullptr},
        {"pickup_extra_ball", paint_pickup_extra_ball, bubble_key},
        {"pickup_chance", paint_pickup_chance, bubble_key},
        {"pickup_star", paint_pickup_star, coin_key},
        {"pickup_reducer", paint_pickup_reducer, bubble_key},
        {"pickup_column", paint_pickup_column, bubble_key},
        {"pickup_row", paint_pickup_row, bubble_key},
        {"pickup_row_column", paint_pickup_row_column, bubble_key},
        {"pickup_double", paint_pickup_double, bubble_key},
        {"pickup_power", paint_pickup_power, bubble_key},
        {"particles_square", paint_particles_square, nullptr},
        {"particles_triangle", paint_particles_triangle, nullptr},
    };
    for (const auto& w : world) world_[w.name] = {w.paint, w.key};
    const ui_key still_u = still_ui;
    const struct {
        const char* name;
        ui_painter paint;
        ui_key key;
    } ui[] = {
        {"rounded", paint_ui_rounded, still_u},
        {"", paint_ui_plain, still_u},
        {"coin", paint_ui_coin, still_u},
        {"filled", paint_ui_filled, still_u},
        {"unfilled", paint_ui_unfilled, still_u},
        {"booster_ten", paint_ui_booster_ten, still_u},
        {"booster_fall", paint_ui_booster_fall, still_u},
        {"booster_reducer", paint_ui_booster_reducer, still_u},
        {"slider_track", paint_ui_slider_track, still_u},
        {"danger", paint_ui_danger, nullptr},  // pulses
        {"burst", paint_ui_burst, nullptr},    // spins
    };
    for (const auto& u : ui) ui_[u.name] = {u.paint, u.key};
    register_icon_painters(*this);
}

painter_registry::world_art painter_registry::world_art_of(std::string_view name) const {
    // Exact names win. The guesses after that look for a part anywhere in the name and in this
    // order, so "laser_ring" becomes a beam, and "outline" does too because it contains "line".
    if (auto it = world_.find(name); it != world_.end()) return it->second;
    if (has(name, "beam") || has(name, "laser") || has(name, "line")) return {paint_world_beam, nullptr};
    if (has(name, "ball") || has(name, "dot") || has(name, "coin") || has(name, "ring"))
        return {paint_world_round, still_look};
    return {paint_world_square, still_look};
}

painter_registry::ui_art painter_registry::ui_art_of(std::string_view name) const {
    if (auto it = ui_.find(name); it != ui_.end()) return it->second;
    return {paint_ui_rounded, still_ui};
}

}  // namespace vb
