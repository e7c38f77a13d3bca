#pragma once
// What the art files share: the colours and little helpers of the game's look, and each file's
// part of the registration (register_game_art in game_art.cpp calls them all).
#include "render/render_painters.h"

namespace vb {

namespace art {

constexpr float pi = 3.14159265358979f;
constexpr float tau = 2 * pi;

constexpr color white{1, 1, 1, 1};
constexpr color ink{0.07f, 0.08f, 0.12f, 1};
constexpr color gold{1.f, 0.80f, 0.20f, 1};
constexpr color gold_dark{0.93f, 0.62f, 0.10f, 1};
constexpr color gold_light{1.f, 0.94f, 0.60f, 1};

inline color mul(color a, color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline color with_alpha(color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
inline rgba px(color c) { return to_rgba(c); }

}  // namespace art

void register_field_art(painter_registry& r);   // field.cpp: walls, aim dots, the lines and the floor
void register_brick_art(painter_registry& r);   // bricks.cpp: cells, bricks, triangles, their shards
void register_ball_art(painter_registry& r);    // balls.cpp: the ball skins and the power rings
void register_pickup_art(painter_registry& r);  // pickups.cpp: what the balls collect
void register_hud_art(painter_registry& r);     // hud.cpp: cards, coins, stars, boosters, bars
// icons.cpp: the front end's icons (top buttons, level cards, locks, stars, rating faces).
void register_icon_painters(painter_registry& r);

}  // namespace vb
