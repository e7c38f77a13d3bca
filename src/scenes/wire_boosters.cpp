#include "scenes/play_wiring.h"

#include <string_view>

#include "engine/engine.h"
#include "gameplay/game_manager.h"

namespace vb {

namespace {

// The handler goes through game_manager::instance at click time, not a pointer taken now: the
// controller registers itself when it wakes, after the build.
void bind(engine& e, std::string_view button_name, void (game_manager::*op)()) {
    game_object* o = e.find_including_inactive(button_name);
    if (!o) {
        log_line("wire_boosters: no button " + std::string(button_name));
        return;
    }
    ui_parts& u = o->ui();
    if (!u.button) u.make_button();
    u.button->on_click.push_back([op] {
        if (game_manager::instance) (game_manager::instance->*op)();
    });
}

}  // namespace

void wire_boosters(engine& e) {
    bind(e, "ball_fall_down_btn", &game_manager::ball_fall_down);
    bind(e, "brick_score_reducer", &game_manager::brick_score_reducer);
    // One handler serves both +10 buttons; each press refreshes both.
    bind(e, "extra_ball_add_btn_arcade", &game_manager::add_10_balls);
    bind(e, "extra_ball_add_btn_level", &game_manager::add_10_balls);
}

}  // namespace vb
