// The play field: the walls the balls meet, the aim dots, the danger line and the floor band the
// balls come home to.
#include <cmath>

#include "art/art_parts.h"
#include "engine/game_object.h"

namespace vb {

namespace {

using namespace art;

// The play field between the side walls; the floor band and the danger line span it.
constexpr float field_half_width = 4.125f;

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
    auto mixin = [&](float v) { k = (k ^ static_cast<uint32_t>(std::lround(v * 1024.f))) * 16777619u; };
    if (const collider* col = p.obj.get_collider(0); col && col->shape().kind == collider_shape::box) {
        mixin(col->shape().size.x), mixin(col->shape().size.y);
        mixin(col->shape().offset.x), mixin(col->shape().offset.y);
    }
    const vec3 at = p.obj.position();
    mixin(std::fabs(at.x) > std::fabs(at.y) ? (at.x < 0 ? 1.f : 2.f) : (at.y > 0 ? 3.f : 4.f));
    return k;
}

void paint_dot(const world_paint& p) { paint::circle(p.b, p.f, {}, 0.5f, px(mul({1, 1, 1, 0.9f}, p.tint))); }

void paint_danger_line(const world_paint& p) {
    const color c = mul({1.f, 0.36f, 0.36f, 0.5f}, p.tint);
    const float dash = 0.22f, gap = 0.14f;
    for (float x = -field_half_width; x < field_half_width; x += dash + gap)
        paint::rounded(p.b, p.f, {x + dash / 2, 0}, {dash / 2, 0.025f}, 0, px(c));
}

void paint_launch_area(const world_paint& p) {
    // The floor the balls come home to: a faint band under the aim limit.
    paint::rounded(p.b, p.f, {0, -0.55f}, {field_half_width, 0.55f}, 0, px(mul({1, 1, 1, 0.035f}, p.tint)));
    paint::rounded(p.b, p.f, {0, 0}, {field_half_width, 0.012f}, 0, px(mul({1, 1, 1, 0.10f}, p.tint)));
}

}  // namespace

void register_field_art(painter_registry& r) {
    r.set_world("wall", paint_wall, wall_key);
    r.set_world("dot", paint_dot, still_look);
    r.set_world("danger_line", paint_danger_line, still_look);
    r.set_world("launch_area", paint_launch_area, still_look);
}

}  // namespace vb
