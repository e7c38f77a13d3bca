#pragma once
// The play layout: where the board, the walls, the marker, the catcher and the bars of the play
// scene stand. The one home of these numbers: behaviours, scenes and tests include this header
// rather than copying a value. World units unless named otherwise.
#include "engine/math.h"

namespace vb {

namespace play_layout {
inline constexpr float cell = 0.55f;        // brick cell, also the row step
inline constexpr float column0_x = -3.85f;  // centre of the left column
inline constexpr int columns = 15;
inline constexpr float top_row_y = 5.5f;
inline constexpr float wall_inner_x = 4.125f;  // side walls' inner faces at +-this
inline constexpr float ceiling_inner_y = 5.8f;
inline constexpr float wall_thickness = 0.5f;
inline constexpr float estimate_y = -5.5f;  // the marker: top row = marker + 11
inline constexpr float game_over_y = -5.2f;
inline constexpr float catcher_top_y = -6.3f;   // the catcher's y
inline constexpr float catcher_top_gap = 0.1f;  // its solid top stands this far below
inline constexpr float launch_y = -6.2f;        // catcher + 0.1, where balls come home
inline constexpr float ball_bg_y = -5.9f;
inline constexpr float plane_z = play_plane_z;  // the engine's play plane
inline constexpr float view_half_height = 8.f;
inline constexpr float ball_scale = 0.3f;
inline constexpr float ball_radius = 0.5f * ball_scale;  // the ball template's unit circle, scaled
// The farthest a resting ball's centre can stand from the middle: against a wall's inner face.
inline constexpr float ball_reach_x = wall_inner_x - ball_radius;

// The canvas bars of the play scene, in canvas units (the canvas is 1920 units high: 120 units
// per world unit).
inline constexpr float top_bar_h = 240.f;
inline constexpr float bottom_bar_h = 168.f;
}  // namespace play_layout

}  // namespace vb
