#include "bricks/script.h"

#include "bricks/brick_health_manager.h"
#include "gameplay/game_manager.h"

namespace vb {

void script::start() { manager = eng().find_behaviour<game_manager>(); }

void script::on_collision_enter(game_object& other) {
    log_line("collider...................................", other.tag);
    // Before start (or in a scene without one) the scene's registered manager stands in.
    game_manager* gm = manager ? manager : game_manager::instance;
    if (gm && gm->balls_fall_down_activate) return;
    game_object* target = nullptr;
    if (other.tag == "brick") {
        target = &other;
    } else if (game_manager::is_brick_kind(other.tag)) {
        target = other.name == "cross_collider" && other.parent() ? other.parent() : &other;
    }
    if (auto* h = target ? target->get_behaviour<brick_health_manager>() : nullptr) h->take_damage(1, target);
}

}  // namespace vb
