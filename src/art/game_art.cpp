#include "art/game_art.h"

#include <cmath>
#include <string_view>

#include "art/art_parts.h"

namespace vb {

namespace {

using namespace art;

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

bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Names nobody registered: a glowing bar ("beam", "laser", "line": the destroyers' beams), a
// tinted circle ("ball", "dot", "coin", "ring"), else the registry's rounded square.
painter_registry::world_art fallback(std::string_view name) {
    if (has(name, "beam") || has(name, "laser") || has(name, "line")) return {paint_world_beam, nullptr};
    if (has(name, "ball") || has(name, "dot") || has(name, "coin") || has(name, "ring"))
        return {paint_world_round, still_look};
    return {};
}

}  // namespace

void register_game_art(painter_registry& r) {
    register_field_art(r);
    register_brick_art(r);
    register_ball_art(r);
    register_pickup_art(r);
    register_hud_art(r);
    register_icon_painters(r);
    // The destroyers' beams, by their own names (the fallback gives the same look to others).
    for (const char* beam : {"beam_row", "beam_column"}) r.set_world(beam, paint_world_beam);
    r.set_world_fallback(fallback);
}

}  // namespace vb
