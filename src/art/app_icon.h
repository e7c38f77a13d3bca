#pragma once
// The game's icon, drawn by its own painters: the launch ball at the bottom with its dotted aim
// line, three bricks above it, on the play field's dark backdrop with the walls' colour round it.
// The desktop's menu icons (rendered at build time with --render-icon) and the window's icon are
// this picture; data/icons/ holds the same drawing as SVG for the scalable size.
//
// Draws into the square of `size_px` pixels at the top left of the batch's output and flushes.
// Outside the backdrop's rounded corners nothing is drawn, so a target cleared to transparent
// keeps them transparent. `any` is handed to the painters as their object; the painters used
// here read nothing from it.
#include "render/render_batch.h"

namespace vb {

class game_object;

void paint_app_icon(geometry_batch& b, const game_object& any, float size_px);

}  // namespace vb
