#include "scenes/scenes.h"

#include "platform/engine.h"

namespace vb {

namespace {

// The portrait view every scene starts from: a camera over the play plane and one canvas.
constexpr float view_half_height = 8.f;

void add_view(engine& e) {
    game_object& cam = e.create("Main Camera");
    cam.set_position({0, 0, 0});
    cam.add_camera().orthographic_size = view_half_height;
    game_object& canvas_object = e.create("Canvas");
    canvas_object.ui().make_canvas();
}

}  // namespace

void build_play_scene(engine& e);

void register_scenes(engine& e) {
    e.register_scene(splash_scene_index, "splash_scene", [](engine& en) { add_view(en); });
    e.register_scene(home_scene_index, "home_scene", [](engine& en) { add_view(en); });
    e.register_scene(play_scene_index, "main_scene", build_play_scene);
}

}  // namespace vb
