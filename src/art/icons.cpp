// Icons of the front end: the home screen's top buttons, the level grid's cards, locks and stars,
// and the rating faces. Each is drawn from shapes in its element's unit square (y up).
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "art/art_parts.h"

namespace vb {

namespace {

constexpr float pi = 3.14159265358979f;

color mul(color a, color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
rgba px(color c) { return to_rgba(c); }
color faded(color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

xform square(const ui_paint& p, float share = 1.f) {
    const float side = std::min(p.size.x, p.size.y) * share;
    const float down = p.pressed ? 6.f * p.unit_px : 0.f;
    return {p.center + vec2{0, down}, {side, 0}, {0, -side}};
}

// The card under a top-bar icon: the element's own colour with a lip, pressed like a button.
xform icon_card(const ui_paint& p) {
    ui_paint card = p;
    card.button = true;
    paint::ui_card(card);
    return square(p, 0.62f);
}

const color icon_white{0.95f, 0.97f, 1.f, 1};

void paint_icon_settings(const ui_paint& p) {
    const xform f = icon_card(p);
    const rgba c = px(faded(icon_white, p.col.a));
    for (int i = 0; i < 8; ++i) {
        const float a = pi * 2.f * static_cast<float>(i) / 8.f;
        const vec2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
        const vec2 base = d * 0.30f, tip = d * 0.46f;
        paint::poly(p.b, f, {base - n * 0.09f, tip - n * 0.065f, tip + n * 0.065f, base + n * 0.09f}, c);
    }
    paint::circle(p.b, f, {}, 0.34f, c);
    paint::circle(p.b, f, {}, 0.14f, px(mul(p.col, {0.85f, 0.85f, 0.85f, 1})));
}

void paint_icon_shop(const ui_paint& p) {
    const xform f = icon_card(p);
    const rgba c = px(faded(icon_white, p.col.a));
    paint::arc(p.b, f, {0, 0.12f}, 0.22f, 0.15f, 0, 180, c);
    paint::poly(p.b, f, {{-0.38f, 0.14f}, {0.38f, 0.14f}, {0.32f, -0.42f}, {-0.32f, -0.42f}}, c);
    const rgba hole = px(mul(p.col, {0.85f, 0.85f, 0.85f, 1}));
    paint::circle(p.b, f, {-0.17f, 0.03f}, 0.045f, hole);
    paint::circle(p.b, f, {0.17f, 0.03f}, 0.045f, hole);
}

void paint_icon_leaderboard(const ui_paint& p) {
    const xform f = icon_card(p);
    const float a = p.col.a;
    paint::rounded(p.b, f, {-0.3f, -0.2f}, {0.14f, 0.2f}, 0.03f, px({0.75f, 0.80f, 0.90f, a}));
    paint::rounded(p.b, f, {0, -0.08f}, {0.14f, 0.32f}, 0.03f, px({1.f, 0.80f, 0.20f, a}));
    paint::rounded(p.b, f, {0.3f, -0.26f}, {0.14f, 0.14f}, 0.03f, px({0.93f, 0.55f, 0.30f, a}));
    paint::star(p.b, f, {0, 0.38f}, 0.12f, 0.055f, px(faded(icon_white, a)));
}

void paint_icon_achievements(const ui_paint& p) {
    const xform f = icon_card(p);
    const float a = p.col.a;
    const rgba gold = px({1.f, 0.80f, 0.20f, a});
    paint::arc(p.b, f, {-0.26f, 0.22f}, 0.15f, 0.09f, 90, 270, gold);
    paint::arc(p.b, f, {0.26f, 0.22f}, 0.15f, 0.09f, -90, 90, gold);
    paint::poly(p.b, f,
                {{-0.3f, 0.42f}, {0.3f, 0.42f}, {0.2f, 0.02f}, {0.06f, -0.06f}, {-0.06f, -0.06f}, {-0.2f, 0.02f}},
                gold);
    paint::rounded(p.b, f, {0, -0.18f}, {0.05f, 0.13f}, 0, gold);
    paint::rounded(p.b, f, {0, -0.38f}, {0.22f, 0.07f}, 0.03f, gold);
    paint::star(p.b, f, {0, 0.24f}, 0.1f, 0.045f, px({1, 0.96f, 0.75f, a}));
}

// A level card that cannot be played yet: the card colour dimmed to slate, no lip.
void paint_level_locked(const ui_paint& p) {
    const vec2 half = p.size * 0.5f;
    const float r = std::min(0.5f * std::min(p.size.x, p.size.y), 26.f * p.unit_px);
    p.b.fill_rounded_rect(p.center, half, r, px(mul(p.col, {0.42f, 0.47f, 0.58f, 1})));
}

void paint_lock(const ui_paint& p) {
    const xform f = square(p);
    const rgba body = px(mul(p.col, {1, 1, 1, 1}));
    paint::arc(p.b, f, {0, 0.08f}, 0.26f, 0.16f, 0, 180, body);
    paint::rounded(p.b, f, {-0.21f, 0.05f}, {0.05f, 0.06f}, 0, body);
    paint::rounded(p.b, f, {0.21f, 0.05f}, {0.05f, 0.06f}, 0, body);
    paint::rounded(p.b, f, {0, -0.2f}, {0.36f, 0.26f}, 0.07f, body);
    paint::circle(p.b, f, {0, -0.16f}, 0.07f, px({0.12f, 0.14f, 0.2f, p.col.a}));
    paint::rounded(p.b, f, {0, -0.28f}, {0.03f, 0.08f}, 0, px({0.12f, 0.14f, 0.2f, p.col.a}));
}

// Rating faces, worst (0) to best (4): red to green, the mouth from a frown to a wide smile.
void paint_face(const ui_paint& p, int mood) {
    const xform f = square(p);
    static const color face_colours[] = {{0.94f, 0.33f, 0.33f, 1},
                                         {0.97f, 0.55f, 0.27f, 1},
                                         {1.f, 0.80f, 0.22f, 1},
                                         {0.62f, 0.85f, 0.30f, 1},
                                         {0.30f, 0.82f, 0.45f, 1}};
    const float a = p.col.a;
    const color tint{p.col.r, p.col.g, p.col.b, 1};
    const rgba ink = px({0.16f, 0.12f, 0.14f, a});
    paint::circle(p.b, f, {0, -0.02f}, 0.5f, px(faded(mul(face_colours[mood], scaled(tint, 0.8f)), a)));
    paint::circle(p.b, f, {}, 0.47f, px(faded(mul(face_colours[mood], tint), a)));
    paint::circle(p.b, f, {-0.16f, 0.12f}, 0.065f, ink);
    paint::circle(p.b, f, {0.16f, 0.12f}, 0.065f, ink);
    switch (mood) {
        case 0: paint::arc(p.b, f, {0, -0.36f}, 0.24f, 0.17f, 35, 145, ink); break;
        case 1: paint::arc(p.b, f, {0, -0.42f}, 0.26f, 0.2f, 55, 125, ink); break;
        case 2: paint::rounded(p.b, f, {0, -0.18f}, {0.17f, 0.035f}, 0.03f, ink); break;
        case 3: paint::arc(p.b, f, {0, 0.02f}, 0.26f, 0.2f, 235, 305, ink); break;
        default: paint::arc(p.b, f, {0, -0.04f}, 0.27f, 0.f, 200, 340, ink); break;
    }
}
void paint_face_0(const ui_paint& p) { paint_face(p, 0); }
void paint_face_1(const ui_paint& p) { paint_face(p, 1); }
void paint_face_2(const ui_paint& p) { paint_face(p, 2); }
void paint_face_3(const ui_paint& p) { paint_face(p, 3); }
void paint_face_4(const ui_paint& p) { paint_face(p, 4); }

// A small brick: a rounded square with a lighter top edge.
void paint_brick_icon(const ui_paint& p) {
    const float side = std::min(p.size.x, p.size.y);
    p.b.fill_rounded_rect(p.center, {side * 0.5f, side * 0.5f}, side * 0.2f, px(p.col));
    p.b.fill_rounded_rect(p.center - vec2{0, side * 0.3f}, {side * 0.36f, side * 0.08f}, side * 0.08f,
                          px(mix(p.col, {1, 1, 1, p.col.a}, 0.35f)));
}

// A ring that empties clockwise from the top as the fill amount falls.
void paint_countdown(const ui_paint& p) {
    const xform f = square(p);
    paint::circle(p.b, f, {}, 0.5f, px({0.08f, 0.09f, 0.14f, 0.9f * p.col.a}));
    paint::arc(p.b, f, {}, 0.48f, 0.38f, 0, 360, px(faded({1, 1, 1, 1}, 0.12f * p.col.a)));
    const float fill = std::clamp(p.fill, 0.f, 1.f);
    if (fill > 0.f) paint::arc(p.b, f, {}, 0.48f, 0.38f, 90.f - 360.f * fill, 90.f, px(p.col));
}

// Skin button frames: the chosen skin's card carries a thick accent rim.
void paint_check_ball(const ui_paint& p) {
    ui_paint rim = p;
    rim.col = {0.30f, 0.78f, 0.96f, p.col.a};
    paint::ui_card(rim);
    ui_paint face = p;
    const float inset = 10.f * p.unit_px;
    face.size = {p.size.x - 2 * inset, p.size.y - 2 * inset};
    paint::ui_card(face);
}

void paint_tick(const ui_paint& p) {
    const xform f = square(p);
    paint::circle(p.b, f, {}, 0.5f, px(p.col));
    const rgba c = px({1, 1, 1, p.col.a});
    paint::poly(p.b, f, {{-0.3f, 0.02f}, {-0.2f, 0.12f}, {-0.06f, -0.02f}, {-0.08f, -0.24f}}, c);
    paint::poly(p.b, f, {{-0.08f, -0.24f}, {-0.06f, -0.02f}, {0.22f, 0.3f}, {0.32f, 0.2f}}, c);
}

// The ball skins as UI pictures (the shop's skin buttons): the play scene's own ball art,
// drawn into the element's square.
world_painter ball_art[10] = {};

template <int N>
void paint_ui_ball(const ui_paint& p) {
    if (!ball_art[N]) return;
    const float side = std::min(p.size.x, p.size.y);
    const xform f{p.center, {side, 0}, {0, -side}};
    // A soft rim so that a white ball still reads on a white card.
    paint::circle(p.b, f, {0, -0.015f}, 0.52f, px({0.1f, 0.12f, 0.2f, 0.22f * p.col.a}));
    const world_paint w{p.b, p.text, p.obj, f, p.col, side, p.time, 0.f};
    ball_art[N](w);
}

template <int... N>
void register_ui_balls(painter_registry& r, std::integer_sequence<int, N...>) {
    // A skin that animates in the world animates here too: cached only when the world's is still.
    ((ball_art[N] = r.world("ball_" + std::to_string(N + 1)),
      r.set_ui("ball_" + std::to_string(N + 1), paint_ui_ball<N>,
               r.world_art_of("ball_" + std::to_string(N + 1)).key == still_look ? still_ui : nullptr)),
     ...);
}

}  // namespace

void register_icon_painters(painter_registry& r) {
    register_ui_balls(r, std::make_integer_sequence<int, 10>{});
    r.set_ui("icon_settings", paint_icon_settings, still_ui);
    r.set_ui("icon_shop", paint_icon_shop, still_ui);
    r.set_ui("icon_leaderboard", paint_icon_leaderboard, still_ui);
    r.set_ui("icon_achievements", paint_icon_achievements, still_ui);
    r.set_ui("level_open", r.ui("rounded"), still_ui);
    r.set_ui("level_locked", paint_level_locked, still_ui);
    r.set_ui("lock", paint_lock, still_ui);
    r.set_ui("star_filled", r.ui("filled"), still_ui);
    r.set_ui("star_blank", r.ui("unfilled"), still_ui);
    r.set_ui("countdown", paint_countdown);  // fills as time runs: drawn as shapes
    r.set_ui("check_ball", paint_check_ball, still_ui);
    r.set_ui("uncheck_ball", paint::ui_card, still_ui);
    r.set_ui("tick", paint_tick, still_ui);
    r.set_ui("brick_icon", paint_brick_icon, still_ui);
    r.set_ui("TERRIBLE", paint_face_0, still_ui);
    r.set_ui("BAD", paint_face_1, still_ui);
    r.set_ui("OKAY", paint_face_2, still_ui);
    r.set_ui("GOOD", paint_face_3, still_ui);
    r.set_ui("GREAT", paint_face_4, still_ui);
}

}  // namespace vb
