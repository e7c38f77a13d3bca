#include "art/app_icon.h"

#include "art/art_parts.h"
#include "art/game_art.h"
#include "engine/components.h"

namespace vb {

namespace {

using namespace art;

// The icon in its own unit square (-0.5..0.5, y up); data/icons/ repeats these numbers.
constexpr float corner_radius = 0.2f;
constexpr float rim = 0.035f;
constexpr color rim_colour{0.19f, 0.22f, 0.32f, 1};  // the walls
constexpr float brick_size = 0.27f;
constexpr float brick_y = 0.2f;
constexpr float brick_step = 0.29f;
// Three of the board's palette, from weak (cool) to strong (warm).
constexpr color brick_tints[3] = {{0.30f, 0.78f, 0.96f, 1}, {0.74f, 0.36f, 0.93f, 1}, {0.99f, 0.55f, 0.30f, 1}};
constexpr vec2 ball_at{0.04f, -0.29f};
constexpr float ball_size = 0.18f;
// The aim line from the ball toward the left brick, its dots as in play.
constexpr vec2 aim_to{-0.22f, 0.06f};
constexpr int aim_dots = 4;
constexpr float dot_size = 0.05f;

}  // namespace

void paint_app_icon(geometry_batch& b, const game_object& any, float size_px) {
    painter_registry painters;
    register_game_art(painters);
    const float s = size_px;
    // Icon units to pixels, y down on screen.
    const xform icon{{s / 2, s / 2}, {s, 0}, {0, -s}};
    auto sprite = [&](const char* name, vec2 at, float size, color tint) {
        const xform f{icon(at), {s * size, 0}, {0, -s * size}};
        painters.world(name)(world_paint{b, nullptr, any, f, tint, s * size, 0, 0});
    };

    paint::rounded(b, icon, {}, {0.5f, 0.5f}, corner_radius, px(rim_colour));
    paint::rounded(b, icon, {}, {0.5f - rim, 0.5f - rim}, corner_radius - rim, px(camera{}.background));
    for (int i = 0; i < 3; ++i)
        sprite("brick", {brick_step * static_cast<float>(i - 1), brick_y}, brick_size, brick_tints[i]);
    for (int i = 1; i <= aim_dots; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(aim_dots + 1);
        const vec2 at = ball_at + (aim_to - ball_at) * t;
        sprite("dot", at, dot_size, white);
    }
    sprite("ball_1", ball_at, ball_size, white);
    b.flush();
}

}  // namespace vb
