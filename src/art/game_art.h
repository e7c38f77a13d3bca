#pragma once
// The game's look: every sprite name the scenes use, painted from shapes. A renderer knows no
// names of its own; whoever makes one registers the game's art on it:
//
//     renderer view(sdl);
//     register_game_art(view.painters());
//
// Registers the world and UI painters with their cache keys and roles, the front end's icons, and
// the fallback for names nobody registered (render_painters.h tells what each of these is).
#include "render/render_painters.h"

namespace vb {

void register_game_art(painter_registry& r);

}  // namespace vb
