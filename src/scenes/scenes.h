#pragma once
// The three scenes as code: which objects exist, their templates, names, tags, layers,
// geometry, and the wiring of the fields the behaviours read. All layout numbers live here.
namespace vb {

class engine;

constexpr int splash_scene_index = 0;
constexpr int home_scene_index = 1;
constexpr int play_scene_index = 2;

// Registers the splash, home and play scenes with the engine.
void register_scenes(engine& e);

}  // namespace vb
