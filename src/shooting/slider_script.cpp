#include "shooting/slider_script.h"

#include "gameplay/game_manager.h"
#include "shooting/Line_manager.h"
#include "shooting/ball_controller.h"

namespace vb {

namespace {
// Off the play plane on purpose, as the aim line expects: only x and y of the point are used.
constexpr float aim_point_z = -10.f;
}  // namespace

ui_slider* slider_script::control() const {
    ui_parts* u = object().ui_if();
    return u ? u->slider.get() : nullptr;
}

void slider_script::start() {
    if (ui_slider* s = control()) s->set_value(0);
}

void slider_script::on_begin_drag() { log_line("call"); }

void slider_script::on_drag() {
    ui_slider* s = control();
    const float v = s ? s->value : 0.f;
    const float y = game_over ? game_over->position().y : 0.f;
    if (manager) manager->slider_projectile({v, y, aim_point_z});
    drag_false = true;
}

void slider_script::on_end_drag() {
    // The same holds as a touch shot: the board must be ready (the slider shows from the first
    // frame, the board 0.3 s later) and not yet complete.
    const game_manager* gm = game_manager::instance;
    const bool may_fire = gm && gm->tap_to_start_game && !gm->level_completed();
    if (ball && may_fire) {
        if (ball_controller* bc = ball->get_behaviour<ball_controller>()) {
            bc->launched = false;
            bc->Release_mouse_by_slider(ball);
        }
        ball->sprite().visible = false;
    }
    drag_false = false;
    if (ui_slider* s = control()) s->set_value(0);
}

}  // namespace vb
