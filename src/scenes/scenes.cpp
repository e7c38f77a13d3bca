#include "scenes/scenes.h"

#include "engine/engine.h"

namespace vb {

// Each scene is built in its own file.
void build_play_scene(engine& e);
void build_home_scene(engine& e);
void build_splash_scene(engine& e);

void register_scenes(engine& e) {
    e.register_scene(splash_scene_index, "splash_scene", build_splash_scene);
    e.register_scene(home_scene_index, "home_scene", build_home_scene);
    e.register_scene(play_scene_index, "main_scene", build_play_scene);
}

}  // namespace vb
