#pragma once
// Fits the camera of its own object to tall screens, once, when it starts, and carries the
// retry / quit / back operations that scene buttons bind to.
//
// Fit by screen height / width (floating point): above 2 the half-height becomes 8.9, exactly
// 2 gives 8.4, below 2 the scene's own size stays. A later change of the window is not
// followed: the fit is part of the scene start.
//
// Retry() sets the time scale back to 1 itself, because it is pressed from panels that froze
// game time and the scene it loads would otherwise start frozen.
#include "engine/engine.h"

namespace vb {

class Camera_sclaer_script : public behaviour {
public:
    void start() override;

    void Retry();  // click, time scale 1, the play scene again (same mode and level, from the store)
    void quit();   // click, end the app through the app platform
    void back();   // click, the home scene

    // The half-height for a screen, or `scene_size` when the screen is not taller than 2:1.
    static float fitted_size(int screen_w, int screen_h, float scene_size);
};

}  // namespace vb
