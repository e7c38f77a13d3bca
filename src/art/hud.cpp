// The UI's own art: the rounded card and the plain bar, coins and stars, the booster buttons,
// fast-forward, the slider's track, the danger bar and the burst behind a reward.
#include <algorithm>
#include <cmath>

#include "art/art_parts.h"

namespace vb {

namespace {

using namespace art;

xform square_frame(vec2 center, float side) { return {center, {side, 0}, {0, -side}}; }

void paint_ui_plain(const ui_paint& p) {
    const vec2 half = p.size * 0.5f;
    const float w = p.size.x * std::clamp(p.fill, 0.f, 1.f);
    p.b.fill_rect(p.center - half, {p.center.x - half.x + w, p.center.y + half.y}, px(p.col));
}

void paint_ui_coin(const ui_paint& p) {
    const xform f = square_frame(p.center, std::min(p.size.x, p.size.y));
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

// Price badges on the shop's skin buttons: a pill in the element's colour with its price label
// on top. The coin badge carries a coin at its left end; the video badge is a strip of film
// (holes along both edges), so neither needs room beside the label.
void badge_pill(const ui_paint& p) {
    const vec2 half = p.size * 0.5f;
    p.b.fill_rounded_rect(p.center, half, half.y, px(mul(p.col, {0.72f, 0.72f, 0.72f, 1})));
    p.b.fill_rounded_rect(p.center, {half.x - 3.f * p.unit_px, half.y - 3.f * p.unit_px}, half.y - 3.f * p.unit_px,
                          px(p.col));
}

void paint_ui_coin_badge(const ui_paint& p) {
    badge_pill(p);
    // Small and at the very end, clear of a centred three-digit price.
    const float side = p.size.y * 0.5f;
    const vec2 at{p.center.x - p.size.x * 0.5f + p.size.y * 0.42f, p.center.y};
    const xform f = square_frame(at, side);
    const color tint{1, 1, 1, p.col.a};
    paint::circle(p.b, f, {}, 0.5f, px(mul(gold_dark, tint)));
    paint::circle(p.b, f, {0, 0.03f}, 0.4f, px(mul(gold_light, tint)));
}

void paint_ui_video_badge(const ui_paint& p) {
    badge_pill(p);
    const vec2 half = p.size * 0.5f;
    const float hole = p.size.y * 0.065f;
    const rgba c = px({0.05f, 0.06f, 0.1f, 0.55f * p.col.a});
    const int holes = 7;
    for (int i = 0; i < holes; ++i) {
        const float x = p.center.x - half.x * 0.72f + half.x * 1.44f * static_cast<float>(i) / (holes - 1);
        for (float y : {p.center.y - half.y + 1.9f * hole, p.center.y + half.y - 1.9f * hole})
            p.b.fill_rounded_rect({x, y}, {hole, hole * 0.6f}, hole * 0.3f, c);
    }
}

// Booster buttons: a card in the element's colour, an icon in the upper part (the stock label
// sits under it).
xform booster_card(const ui_paint& p) {
    ui_paint card = p;
    card.button = true;
    paint::ui_card(card);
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

// Fast-forward: two arrowheads pointing on, in the fall-down booster's blue (its caption, the
// speed, sits under them).
void paint_ui_booster_fast(const ui_paint& p) {
    const xform f = booster_card(p);
    const float a = p.col.a;
    const rgba c = px({0.35f, 0.85f, 1.f, a});
    paint::poly(p.b, f, {{-0.4f, 0.26f}, {-0.4f, -0.26f}, {-0.02f, 0}}, c);
    paint::poly(p.b, f, {{0.02f, 0.26f}, {0.02f, -0.26f}, {0.4f, 0}}, c);
}

void paint_ui_slider_track(const ui_paint& p) {
    const float h = p.size.y * 0.3f;
    p.b.fill_rounded_rect(p.center, {p.size.x * 0.5f, h * 0.5f}, h * 0.5f, px(p.col));
    p.b.fill_rounded_rect(p.center, {1.5f * p.unit_px, h * 0.9f}, 1.5f * p.unit_px,
                          px(with_alpha(white, 0.25f * p.col.a)));
}

void paint_ui_danger(const ui_paint& p) {
    const float pulse = 0.65f + 0.35f * std::sin(p.time * 7.f);
    const vec2 half = p.size * 0.5f;
    p.b.fill_rounded_rect(p.center, half, half.y, px(with_alpha(p.col, pulse)));
    // Hazard stripes across the bar.
    const float step = p.size.y * 1.2f;
    const rgba stripe = px({0.15f, 0.02f, 0.04f, 0.35f * pulse * p.col.a});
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
        const float a0 = spin + tau * static_cast<float>(i) / 12.f, a1 = a0 + tau / 24.f;
        const vec2 q[3] = {p.center, p.center + vec2{std::cos(a0), std::sin(a0)} * r,
                           p.center + vec2{std::cos(a1), std::sin(a1)} * r};
        p.b.fill_convex(q, 3, c);
    }
    p.b.fill_circle(p.center, r * 0.3f, px(with_alpha(p.col, 1.5f)));
}

}  // namespace

void register_hud_art(painter_registry& r) {
    const ui_key still = still_ui;
    const struct {
        const char* name;
        ui_painter paint;
        ui_key key;
        bool even = false;
    } ui[] = {
        {"rounded", paint::ui_card, still},  // the same picture as a name nobody registered
        {"", paint_ui_plain, still, true},
        {"coin", paint_ui_coin, still},
        {"filled", paint_ui_filled, still},
        {"unfilled", paint_ui_unfilled, still},
        {"filled_star", paint_ui_filled, still},  // the star bar's stars
        {"blank_star", paint_ui_unfilled, still},
        {"coin_badge", paint_ui_coin_badge, still},
        {"video_badge", paint_ui_video_badge, still},
        {"bar", paint::ui_card, still},  // filled from the left by its fill amount
        {"home_bg", paint_ui_plain, still, true},
        {"booster_ten", paint_ui_booster_ten, still},
        {"booster_fall", paint_ui_booster_fall, still},
        {"booster_reducer", paint_ui_booster_reducer, still},
        {"booster_fast", paint_ui_booster_fast, still},
        {"slider_track", paint_ui_slider_track, still},
        {"danger", paint_ui_danger, nullptr},  // pulses
        {"burst", paint_ui_burst, nullptr},    // spins
    };
    for (const auto& u : ui) r.set_ui(u.name, u.paint, u.key, u.even);
}

}  // namespace vb
