// The balls: ten skins (the shop sells them), and the rings round a power ball and a chance ball.
#include <cmath>

#include "art/art_parts.h"

namespace vb {

namespace {

using namespace art;

// Each skin: a base, then its pattern; all share the soft highlight at the top left.
void ball_highlight(const world_paint& p) {
    // Only the tint's alpha is used, so the highlight stays white under a coloured tint yet fades
    // together with the ball.
    paint::circle(p.b, p.f, {-0.16f, 0.17f}, 0.13f, px({1, 1, 1, 0.75f * p.tint.a}));
}

// Base and tint multiply channel by channel: a white base shows the tint itself, while a coloured
// base shows unchanged only under a white tint.
void ball_base(const world_paint& p, color base) { paint::circle(p.b, p.f, {}, 0.5f, px(mul(base, p.tint))); }

// The app icon draws this skin too, passing an arbitrary object, so the painter must read nothing
// from p.obj.
void paint_ball_1(const world_paint& p) {
    ball_base(p, {0.96f, 0.97f, 1.f, 1});
    ball_highlight(p);
}
void paint_ball_2(const world_paint& p) {
    ball_base(p, {1.f, 0.55f, 0.18f, 1});
    // Each bar reaches 0.48 from the centre and its corners about 0.482, so the cross stays inside
    // the ball's 0.5 radius.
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
    paint::arc(p.b, p.f, {}, 0.5f, 0, 200, 340, px(scaled(p.tint, 0.7f)));
    // The upper corners lie where the arc ends: 0.5 * cos 200° is about -0.47 and 0.5 * sin 200°
    // about -0.17.
    paint::poly(p.b, p.f, {{-0.47f, -0.17f}, {0.47f, -0.17f}, {0.35f, -0.34f}, {-0.35f, -0.34f}},
                px(scaled(p.tint, 0.7f)));
    ball_highlight(p);
}
void paint_ball_5(const world_paint& p) {
    ball_base(p, {1, 1, 1, 1});
    for (int i = 0; i < 5; ++i) {
        // Dots sit 72 degrees apart, turned by 0.3 radians; their outer edge is at 0.28 + 0.08 =
        // 0.36, clear of the rim.
        const float a = tau * static_cast<float>(i) / 5.f + 0.3f;
        paint::circle(p.b, p.f, {std::cos(a) * 0.28f, std::sin(a) * 0.28f}, 0.08f, px(mix(p.tint, white, 0.7f)));
    }
    ball_highlight(p);
}
void paint_ball_6(const world_paint& p) {
    ball_base(p, {1.f, 0.86f, 0.22f, 1});
    const rgba eye = px(mul({0.25f, 0.15f, 0.05f, 1}, p.tint));
    // No ball_highlight here: painted last at (-0.16, 0.17) with radius 0.13, it would hide nearly
    // all of this eye.
    paint::circle(p.b, p.f, {-0.15f, 0.1f}, 0.07f, eye);
    paint::circle(p.b, p.f, {0.15f, 0.1f}, 0.07f, eye);
    paint::arc(p.b, p.f, {0, 0.02f}, 0.27f, 0.19f, 210, 330, eye);
}
void paint_ball_7(const world_paint& p) {
    ball_base(p, {0.62f, 0.38f, 0.98f, 1});
    paint::star(p.b, p.f, {0, -0.02f}, 0.3f, 0.13f, px(mul({1, 0.95f, 0.7f, 1}, p.tint)));
}
void paint_ball_8(const world_paint& p) {
    ball_base(p, {0.20f, 0.86f, 0.86f, 1});
    // The sweep from 135 to 315 degrees is centred on 225, so it darkens the lower left half.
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
// Returns the step number and drops the angle. It must use the same time expression and step count
// as paint_ball_10, or a picture kept under one key could show another key's angle.
uint32_t ball_10_key(const world_paint& p) {
    float a = 0;
    return paint::phase_step(p.time * 90.f * pi / 180.f, ball_10_steps, a);
}
void paint_ball_10(const world_paint& p) {
    static const color hues[6] = {{1.f, 0.32f, 0.36f, 1},   {1.f, 0.62f, 0.2f, 1}, {1.f, 0.9f, 0.25f, 1},
                                  {0.35f, 0.88f, 0.45f, 1}, {0.3f, 0.62f, 1.f, 1}, {0.7f, 0.42f, 1.f, 1}};
    float spin = 0;
    // The angle snaps to one of 90 steps, 4 degrees apart; at 90 degrees per unit of time, a full
    // turn takes 4 units.
    paint::phase_step(p.time * 90.f * pi / 180.f, ball_10_steps, spin);
    // phase_step works in radians, paint::arc in degrees.
    spin *= 180.f / pi;
    // Each 60-degree wedge runs 1 degree into the next, so no gap shows between neighbours.
    for (int i = 0; i < 6; ++i)
        paint::arc(p.b, p.f, {}, 0.5f, 0, spin + 60.f * i, spin + 60.f * (i + 1) + 1.f, px(mul(hues[i], p.tint)));
    ball_highlight(p);
}

void paint_ring(const world_paint& p, color c) {
    // The same offset goes to both radii, so the band stays 0.08 thick while its outer edge moves
    // between 0.47 and 0.53.
    const float wob = 0.03f * std::sin(p.time * 6.f);
    paint::arc(p.b, p.f, {}, 0.5f + wob, 0.42f + wob, 0, 360, px(mul(with_alpha(c, 0.95f), p.tint)));
    // Two sparks running round it.
    for (int i = 0; i < 2; ++i) {
        // The sparks are half a turn apart, on the middle of the resting band (0.42 to 0.5); they
        // don't follow the wobble.
        const float a = p.time * 4.f + pi * static_cast<float>(i);
        paint::circle(p.b, p.f, {std::cos(a) * 0.46f, std::sin(a) * 0.46f}, 0.08f,
                      px(mul(mix(c, white, 0.6f), p.tint)));
    }
}
void paint_powerball_ring(const world_paint& p) { paint_ring(p, {1.f, 0.45f, 0.15f, 1}); }
void paint_chanceball_ring(const world_paint& p) { paint_ring(p, {0.35f, 0.95f, 0.55f, 1}); }

}  // namespace

void register_ball_art(painter_registry& r) {
    const struct {
        // Painters are looked up by this string; paint_app_icon asks for "ball_1", so a rename
        // must be made there too.
        const char* name;
        world_painter paint;
        // A painter that reads p.time needs a key that changes with its look, or nullptr;
        // still_look suits only skins that ignore time.
        world_key key;
    } world[] = {
        {"ball_1", paint_ball_1, still_look},
        {"ball_2", paint_ball_2, still_look},
        {"ball_3", paint_ball_3, still_look},
        {"ball_4", paint_ball_4, still_look},
        {"ball_5", paint_ball_5, still_look},
        {"ball_6", paint_ball_6, still_look},
        {"ball_7", paint_ball_7, still_look},
        {"ball_8", paint_ball_8, still_look},
        {"ball_9", paint_ball_9, still_look},
        {"ball_10", paint_ball_10, ball_10_key},
        // The rings wobble and their sparks run: drawn as shapes.
        {"powerball_ring", paint_powerball_ring, nullptr},
        {"chanceball_ring", paint_chanceball_ring, nullptr},
    };
    for (const auto& b : world) r.set_world(b.name, b.paint, b.key);
}

}  // namespace vb
