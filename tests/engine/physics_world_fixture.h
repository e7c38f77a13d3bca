#pragma once
// A play field for the physics tests and the physics benchmark: the walls of a 15-column board,
// 180 bricks in its upper part (every fifth one a right triangle) and free balls fired upwards.
// The geometry is plain data so the benchmark can build the very same board in a bare b2World.
#include <cmath>
#include <string>
#include <vector>

#include "board/play_layout.h"
#include "engine/engine.h"

namespace vb::test_world {

constexpr float cell = play_layout::cell;
constexpr int columns = play_layout::columns;
constexpr float half_width = 0.5f * cell * columns;  // 8.25 wide
constexpr float floor_y = 0.f;
constexpr float ceiling_y = 14.f;
constexpr float wall_thickness = 1.f;
constexpr float plane_z = play_layout::plane_z;
constexpr float ball_radius = 0.1f;
constexpr float ball_speed = 15.f;
constexpr int brick_count = 180;
constexpr int ball_group = -1;

// `dropped_corner` < 0 is a full cell; 0..3 a right triangle without that corner of the cell
// (corners counter-clockwise from the bottom left), which gives the four orientations.
struct brick_cell {
    vec2 center;
    int dropped_corner;
};

struct wall_box {
    vec2 center;
    vec2 size;
};

// Outline of a brick in its own unit cell, counter-clockwise.
inline std::vector<vec2> unit_outline(int dropped_corner) {
    static constexpr vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    std::vector<vec2> pts;
    for (int k = 0; k < 4; ++k)
        if (k != dropped_corner) pts.push_back(corners[k]);
    return pts;
}

inline const std::vector<brick_cell>& brick_cells() {
    static const std::vector<brick_cell> cells = [] {
        std::vector<brick_cell> out;
        // A free row under the ceiling and scattered holes let balls into the board and along
        // its seams instead of only bouncing off its underside.
        for (int row = 0; static_cast<int>(out.size()) < brick_count; ++row)
            for (int col = 0; col < columns && static_cast<int>(out.size()) < brick_count; ++col) {
                if ((col * 7 + row * 3) % 4 == 0) continue;
                const int n = static_cast<int>(out.size());
                const int dropped = n % 5 == 4 ? (n / 5) % 4 : -1;
                out.push_back({{-half_width + cell * (col + 0.5f), ceiling_y - cell * (row + 1.5f)}, dropped});
            }
        return out;
    }();
    return cells;
}

// Side walls reach past the floor and the ceiling so the inner corners have no exposed vertex.
inline const std::vector<wall_box>& walls() {
    static const std::vector<wall_box> w = {
        {{-half_width - 0.5f * wall_thickness, 0.5f * (floor_y + ceiling_y)},
         {wall_thickness, ceiling_y - floor_y + 2 * wall_thickness}},
        {{half_width + 0.5f * wall_thickness, 0.5f * (floor_y + ceiling_y)},
         {wall_thickness, ceiling_y - floor_y + 2 * wall_thickness}},
        {{0.f, ceiling_y + 0.5f * wall_thickness}, {2 * half_width + 2 * wall_thickness, wall_thickness}},
        {{0.f, floor_y - 0.5f * wall_thickness}, {2 * half_width + 2 * wall_thickness, wall_thickness}},
    };
    return w;
}

// Deterministic launch spots under the board and upward directions spread over 15..165 degrees.
inline vec2 ball_start(int i, int n) {
    const float u = (static_cast<float>((i * 37) % n) + 0.5f) / static_cast<float>(n);
    const float v = static_cast<float>((i * 13) % n) / static_cast<float>(n);
    return {-half_width + 0.3f + (2 * half_width - 0.6f) * u, 0.5f + 2.5f * v};
}
inline vec2 ball_velocity(int i) {
    const double golden = 0.6180339887498949;
    const double frac = std::fmod(golden * (i + 1), 1.0);
    const float deg = 15.f + 150.f * static_cast<float>(frac);
    return {ball_speed * std::cos(deg * deg_to_rad), ball_speed * std::sin(deg * deg_to_rad)};
}

inline bool inside_field(vec2 p) { return p.x > -half_width && p.x < half_width && p.y > floor_y && p.y < ceiling_y; }

inline game_object& add_wall(engine& e, const wall_box& w, std::string name) {
    game_object& o = e.create(std::move(name));
    o.tag = "wall";
    o.set_position({w.center.x, w.center.y, plane_z});
    o.add_collider(collider_shape::make_box(w.size));
    return o;
}

// Scaled like the game's bricks: a unit shape on an object of local scale `cell`.
inline game_object& add_brick(engine& e, const brick_cell& c, std::string name) {
    game_object& o = e.create(std::move(name));
    o.tag = "brick";
    o.set_position({c.center.x, c.center.y, plane_z});
    o.set_local_scale({cell, cell, 1});
    if (c.dropped_corner < 0)
        o.add_collider(collider_shape::make_box({1, 1}));
    else
        o.add_collider(collider_shape::make_polygon(unit_outline(c.dropped_corner)));
    return o;
}

inline game_object& add_ball(engine& e, vec2 position, vec2 velocity, std::string name = "ball") {
    game_object& o = e.create(std::move(name));
    o.tag = "ball";
    o.set_position({position.x, position.y, plane_z});
    rigid_body& rb = o.add_rigid_body();
    o.add_collider(collider_shape::make_circle(ball_radius)).set_group(ball_group);
    rb.set_velocity({velocity.x, velocity.y, 0});
    return o;
}

struct board {
    std::vector<game_object*> walls;
    std::vector<game_object*> bricks;
    std::vector<game_object*> balls;
};

inline board build_board(engine& e, int ball_count) {
    board b;
    for (size_t i = 0; i < walls().size(); ++i)
        b.walls.push_back(&add_wall(e, walls()[i], "wall " + std::to_string(i)));
    for (size_t i = 0; i < brick_cells().size(); ++i)
        b.bricks.push_back(&add_brick(e, brick_cells()[i], "brick " + std::to_string(i)));
    for (int i = 0; i < ball_count; ++i)
        b.balls.push_back(&add_ball(e, ball_start(i, ball_count), ball_velocity(i), "ball " + std::to_string(i)));
    return b;
}

}  // namespace vb::test_world
