#pragma once
// Chooses, once at start, between two canvases: `mi_canvas` for a screen of exactly 1536 x 2048
// pixels (that one tablet's layout), `canvas` for every other size, the same size turned
// included. Logs the screen width.
#include "engine/engine.h"

namespace vb {

class resolution_changer : public behaviour {
public:
    game_object* canvas = nullptr;
    game_object* mi_canvas = nullptr;

    void start() override;

    // The one screen `mi_canvas` is for.
    static bool tablet_screen(int screen_w, int screen_h) { return screen_w == 1536 && screen_h == 2048; }
};

}  // namespace vb
