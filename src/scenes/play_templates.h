#pragma once
// The object templates of the play scene: bricks, pick-ups, balls, aim dots, grid cells and
// effects. Each bears the tag of its kind; layout numbers live here and in play_scene.cpp.
#include <string_view>

namespace vb {

class engine;
struct object_template;

// Registers every play template with the engine's resources (once per engine).
void register_play_templates(engine& e);

namespace play_layout {
inline constexpr float cell = 0.55f;               // brick cell, also the row step
inline constexpr float column0_x = -3.85f;         // centre of the left column
inline constexpr int columns = 15;
inline constexpr float top_row_y = 5.5f;
inline constexpr float wall_inner_x = 4.125f;      // side walls' inner faces at +-this
inline constexpr float ceiling_inner_y = 5.8f;
inline constexpr float wall_thickness = 0.5f;
inline constexpr float estimate_y = -5.5f;         // the marker: top row = marker + 11
inline constexpr float game_over_y = -5.2f;
inline constexpr float catcher_top_y = -6.3f;          // the catcher's y
inline constexpr float catcher_top_gap = 0.1f;        // its solid top stands this far below
inline constexpr float launch_y = -6.2f;           // catcher + 0.1, where balls come home
inline constexpr float ball_bg_y = -5.9f;
inline constexpr float plane_z = 90.f;
inline constexpr float view_half_height = 8.f;
inline constexpr float ball_scale = 0.3f;
}  // namespace play_layout

}  // namespace vb
