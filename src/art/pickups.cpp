// The pick-ups on the board, each in a breathing bubble of its own colour, and the star coin.
#include <cmath>

#include "art/art_parts.h"
#include "engine/game_object.h"

namespace vb {

namespace {

using namespace art;

// Every pick-up floats in a breathing bubble of its own colour.
constexpr int bubble_steps = 24;
// The creation index shifts each pick-up by 0 to 6 radians, nearly a full turn, so neighbours made
// one after another don't breathe in step.
float bubble_phase(const world_paint& p) { return p.time * 4.f + static_cast<float>(p.obj.creation_index() % 7); }
// Must feed phase_step the same phase and step count as bubble() does. If the two drift apart, the
// key no longer changes together with the picture it stands for. The phase written to a is not
// needed here.
uint32_t bubble_key(const world_paint& p) {
    float a = 0;
    return paint::phase_step(bubble_phase(p), bubble_steps, a);
}

// Paints the bubble and returns its scaled frame. Callers draw their symbol afterwards and in that
// frame, so it lies on top of the disc and breathes with it.
xform bubble(const world_paint& p, color c) {
    float phase = 0;
    paint::phase_step(bubble_phase(p), bubble_steps, phase);
    // Runs from 0.95 to 1.05, so the 0.4 disc reaches 0.42 at most and stays inside the unit
    // square.
    const float k = 1.f + 0.05f * std::sin(phase);
    xform f = p.f;
    f.ax = f.ax * k;
    f.ay = f.ay * k;
    paint::circle(p.b, f, {}, 0.4f, px(mul(with_alpha(c, 0.16f), p.tint)));
    paint::arc(p.b, f, {}, 0.4f, 0.34f, 0, 360, px(mul(c, p.tint)));
    return f;
}

// The highlight scales with r: for r = 0.15 it sits 0.045 left and 0.0525 up, with radius 0.045.
// It takes only the tint's alpha, so it stays white on a tinted ball.
void small_ball(const world_paint& p, const xform& f, vec2 c, float r, color col) {
    paint::circle(p.b, f, c, r, px(mul(col, p.tint)));
    paint::circle(p.b, f, c + vec2{-r * 0.3f, r * 0.35f}, r * 0.3f, px({1, 1, 1, 0.8f * p.tint.a}));
}

// r is half the length of each bar: 0.1 gives bars 0.2 long and 0.06 thick.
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
// No creation index here, unlike the bubbles, so coins turn in step and give equal keys at any one
// moment.
uint32_t coin_key(const world_paint& p) {
    float a = 0;
    return paint::phase_step(p.time * 3.f, coin_steps, a);
}

void paint_pickup_star(const world_paint& p) {
    // A coin, slowly turning: its width breathes.
    float phase = 0;
    paint::phase_step(p.time * 3.f, coin_steps, phase);
    // Stays between 0.5 and 1, so the coin narrows to half its width but never vanishes. Only the
    // x axis is scaled; the height holds.
    const float turn = 0.75f + 0.25f * std::cos(phase);
    xform f = p.f;
    f.ax = f.ax * turn;
    paint::circle(p.b, f, {}, 0.33f, px(mul(gold_dark, p.tint)));
    paint::circle(p.b, f, {0, 0.015f}, 0.28f, px(mul(gold, p.tint)));
    paint::star(p.b, f, {0, 0.01f}, 0.19f, 0.08f, px(mul(gold_light, p.tint)));
}

// At s = 1 the shaft ends at -0.04 and the head starts at -0.02, an overlap that leaves no gap
// between them.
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
        // Measured on the breathing frame, so the label grows with the bubble: a scale of 100
        // gives size 26, and 105 gives 27.
        const int size = static_cast<int>(std::lround(0.26f * f.scale_y()));
        p.text->draw(p.b, "-5", size, f({0.12f, 0.0f}), text_system::align::center, px(mul(white, p.tint)),
                     px(mul(with_alpha(ink, 0.7f), p.tint)));
        // Clears the texture after the text, so that shapes drawn next are plain again.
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
        // For a vertical beam and s = -1 the tip is at (0, -0.31) and its base at y = -0.17, 0.1
        // to each side. The tip just passes the bar's end at 0.3 and stays inside the ring's inner
        // edge at 0.34.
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
    // One bubble serves both beams; a second call would paint its disc over the first beam.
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

// The zigzag is not convex, so it is built from two triangles that overlap between y = -0.02 and
// 0.03.
void bolt(const world_paint& p, const xform& f, vec2 c, float s, color col) {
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

}  // namespace

void register_pickup_art(painter_registry& r) {
    const struct {
        const char* name;
        world_painter paint;
        world_key key;
    } world[] = {
        {"pickup_extra_ball", paint_pickup_extra_ball, bubble_key},
        {"pickup_chance", paint_pickup_chance, bubble_key},
        {"pickup_star", paint_pickup_star, coin_key},
        {"pickup_reducer", paint_pickup_reducer, bubble_key},
        {"pickup_column", paint_pickup_column, bubble_key},
        {"pickup_row", paint_pickup_row, bubble_key},
        {"pickup_row_column", paint_pickup_row_column, bubble_key},
        {"pickup_double", paint_pickup_double, bubble_key},
        {"pickup_power", paint_pickup_power, bubble_key},
    };
    // Each key has to follow the same clock as its painter, which is why the star takes coin_key
    // and the painters that call bubble() take bubble_key.
    for (const auto& p : world) r.set_world(p.name, p.paint, p.key);
}

}  // namespace vb
