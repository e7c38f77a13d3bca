/*
 * Picks an orthographic size from the screen's height-to-width ratio at start, and answers scene
 * buttons by changing scene or ending the app, each after a click.
 */
#include "frontend/Camera_sclaer_script.h"

#include "scenes/scenes.h"
#include "sound/audio_manager.h"

namespace vb {

// A width of 0 or less returns the scene's size before the division. 1080 x 2400 gives 2.22, so
// 8.9; 1080 x 2160 gives exactly 2, so 8.4.
float Camera_sclaer_script::fitted_size(int screen_w, int screen_h, float scene_size) {
    if (screen_w <= 0) return scene_size;
    const float ratio = static_cast<float>(screen_h) / static_cast<float>(screen_w);
    if (ratio > 2.f) return 8.9f;
    if (ratio == 2.f) return 8.4f;
    return scene_size;
}

void Camera_sclaer_script::start() {
    if (camera* cam = object().camera_if())
        cam->orthographic_size = fitted_size(eng().screen_w(), eng().screen_h(), cam->orthographic_size);
}

void Camera_sclaer_script::Retry() {
    play_click();
    eng().set_time_scale(1);
    eng().load_scene(play_scene_index);
}

void Camera_sclaer_script::quit() {
    play_click();
    // Without an app platform (headless runs) the engine's own loop is the app.
    if (app_platform* p = eng().platform())
        p->quit();
    else
        eng().request_quit();
}

void Camera_sclaer_script::back() {
    play_click();
    eng().load_scene(home_scene_index);
}

}  // namespace vb
