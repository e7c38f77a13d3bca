#pragma once
// The object templates of the play scene: bricks, pick-ups, balls, aim dots, grid cells and
// effects. Each bears the tag of its kind; their sizes and places come from board/play_layout.h.
#include <string_view>

#include "board/play_layout.h"

namespace vb {

class engine;
struct object_template;

// Registers every play template with the engine's resources (once per engine).
void register_play_templates(engine& e);

}  // namespace vb
