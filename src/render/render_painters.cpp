/*
 * Draws the stock look of world objects and UI elements, and picks the painter for a name. The
 * helpers map points from a local y-up frame to pixels through an xform, then hand them to the
 * geometry batch, which feathers and queues them. The registry tries the registered names first
 * and ends at the rounded square or the plain card, so an unknown name still gets something to
 * draw.
 */
#include "render/render_painters.h"

#include <algorithm>
#include <cmath>

namespace vb {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float tau = 2 * pi;

const color white{1, 1, 1, 1};

// Multiplies the colour's own alpha: 0.5 with a = 0.6 gives 0.3.
color with_alpha(color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
rgba px(color c) { return to_rgba(c); }

// --- fallbacks ----------------------------------------------------------------------------------

void paint_world_square(const world_paint& p) { paint::rounded(p.b, p.f, {}, {0.46f, 0.46f}, 0.12f, px(p.tint)); }

// The plain card (paint::ui_card).
float corner_px(const ui_paint& p) { return std::min(0.5f * std::min(p.size.x, p.size.y), 26.f * p.unit_px); }

// The button case comes first and ignores `fill`; a partly filled bar is next, then the plain
// card. Later shapes cover earlier ones, so lip, face and highlight must keep this order.
void paint_ui_rounded(const ui_paint& p) {
    const vec2 half = p.size * 0.5f;
    const float r = corner_px(p);
    if (p.button) {
        // A flat lip under the face; pressing pushes the face down onto it.
        const float lip = 8.f * p.unit_px;
        // At unit_px 2 the lip is 16 px; a pressed face drops 12 px and leaves 4 px showing.
        const float down = p.pressed ? lip * 0.75f : 0.f;
        p.b.fill_rounded_rect(p.center + vec2{0, lip}, half, r, px(scaled(p.col, 0.68f)));
        p.b.fill_rounded_rect(p.center + vec2{0, down}, half, r, px(p.col));
        // A highlight strip near the top of the face. The nested mix goes 0.55 * 0.35, about 19
        // percent, of the way to white.
        p.b.fill_rounded_rect(p.center + vec2{0, down - half.y + r * 0.6f + 2.f * p.unit_px},
                              {half.x - r * 0.9f, r * 0.35f}, r * 0.35f,
                              px(mix(p.col, mix(p.col, white, 0.35f), 0.55f)));  // opaque: no seams
        return;
    }
    if (p.fill < 1.f) {
        // Filled from the left: the empty part is a dim track.
        p.b.fill_rounded_rect(p.center, half, r, px(with_alpha(scaled(p.col, 0.35f), 0.6f)));
        // A 200 px bar at fill 0.25 gets w = 50, centred 25 px from the left edge. Below one pixel
        // only the track is drawn.
        const float w = p.size.x * std::clamp(p.fill, 0.f, 1.f);
        if (w >= 1.f) {
            const vec2 c{p.center.x - half.x + w * 0.5f, p.center.y};
            p.b.fill_rounded_rect(c, {w * 0.5f, half.y}, std::min(r, w * 0.5f), px(p.col));
        }
        return;
    }
    p.b.fill_rounded_rect(p.center, half, r, px(p.col));
}

}  // namespace

// --- helpers ----------------------------------------------------------------------------------

namespace paint {

void ui_card(const ui_paint& p) { paint_ui_rounded(p); }

void circle(geometry_batch& b, const xform& f, vec2 c, float r, rgba col) { b.fill_ellipse(f, c, {r, r}, col); }

void rounded(geometry_batch& b, const xform& f, vec2 c, vec2 half, float r, rgba col) {
    // The batch's shared buffer saves an allocation per shape; its contents last only until the
    // next user overwrites them.
    auto& pts = b.scratch();
    geometry_batch::rounded_rect_points(f, c, half, r, pts);
    b.fill_convex(pts.data(), static_cast<int>(pts.size()), col);
}

void poly(geometry_batch& b, const xform& f, std::initializer_list<vec2> pts, rgba col, bool aa) {
    // A fixed array keeps this off the heap; points after the sixteenth are left out.
    vec2 q[16];
    int n = 0;
    for (vec2 p : pts)
        if (n < 16) q[n++] = f(p);
    b.fill_convex(q, n, col, aa);
}

// A star is not convex, so it is drawn as an inner pentagon plus five triangles. Tip k sits
// between inner points k - 1 and k: tip 0 at 90 degrees has inner[4] at 54 and inner[0] at 126.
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
        const vec2 tip[3] = {inner[(k + 4) % 5], outer[k], inner[k]};
        b.fill_convex(tip, 3, col);
    }
}

void arc(geometry_batch& b, const xform& f, vec2 c, float ro, float ri, float a0, float a1, rgba col) {
    // Through a rotation and a uniform scale with y flipped, local angle a lands at theta - a.
    const float theta = std::atan2(f.ax.y, f.ax.x);
    const float s = f.scale_x();
    const float r0 = (a0 * pi / 180.f), r1 = (a1 * pi / 180.f);
    // Angles come in degrees. The subtraction reverses their order, so the ends are swapped: 0 to
    // 90 with theta 0 becomes -pi/2 to 0.
    b.arc(f(c), ro * s, ri * s, theta - r1, theta - r0, col);
}

uint32_t phase_step(float radians, int steps, float& angle) {
    const float turns = radians / tau;
    // floor() brings negative angles into range too: -0.25 turns becomes 0.75, which is step 6 of
    // 8.
    const float frac = turns - std::floor(turns);
    // The remainder wraps a value that rounds up to a full turn: 0.99 of 8 steps is 7.92, rounds
    // to 8 and becomes 0. `steps` must be above zero.
    const int i = static_cast<int>(std::lround(frac * static_cast<float>(steps))) % steps;
    angle = tau * static_cast<float>(i) / static_cast<float>(steps);
    return static_cast<uint32_t>(i);
}

// Maps the square from -0.5 to 0.5 onto the rectangle: with size 100 by 40, local (0.5, 0.5) lands
// 50 px right of and 20 px above the centre.
xform rect_frame(vec2 center, vec2 size) { return {center, {size.x, 0}, {0, -size.y}}; }

}  // namespace paint

// --- the registry -----------------------------------------------------------------------------

painter_registry::world_art painter_registry::world_art_of(std::string_view name) const {
    if (auto it = world_.find(name); it != world_.end()) return it->second;
    if (world_fallback_)
        if (world_art a = world_fallback_(name); a.paint) return a;
    return {paint_world_square, still_look};
}

painter_registry::ui_art painter_registry::ui_art_of(std::string_view name) const {
    // UI names have no fallback function to ask: a miss goes straight to the card.
    if (auto it = ui_.find(name); it != ui_.end()) return it->second;
    return {paint::ui_card, still_ui};
}

}  // namespace vb
