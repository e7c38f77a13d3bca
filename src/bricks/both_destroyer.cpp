#include "bricks/both_destroyer.h"

#include <cmath>
#include <vector>

#include "bricks/brick_health_manager.h"
#include "gameplay/game_manager.h"
#include "sound/audio_manager.h"

namespace vb {

namespace {

bool is_ball(const game_object& o) { return o.tag == "Ball" || o.tag == "Extra_Balls"; }

}  // namespace

void both_destroyer::show_beams(bool on) {
    show(destroyer_object1, on);
    show(destroyer_object2, on);
}

void both_destroyer::on_enable() {
    used_obj = false;
    use_objcect = false;
    show_beams(false);
}

void both_destroyer::start() {
    show_beams(false);
    // The first pass, mid-volley, then finds its buffer ready.
    if (game_manager* gm = game_manager::instance) pass_.reserve(gm->bricks_in_scene.capacity());
}

void both_destroyer::update() { show_beams(use_objcect); }

void both_destroyer::on_trigger_enter(game_object& other) {
    if (game_manager* gm = game_manager::instance) {
        const vec3 me = object().position();
        // A copy: a brick broken by this pass leaves the live list, and the rest of the pass
        // (the last entry included) must still be reached. Its buffer is kept from pass to pass.
        std::vector<game_object*> board;
        board.swap(pass_);
        board.reserve(gm->bricks_in_scene.capacity());  // grows only when the board list did
        board.assign(gm->bricks_in_scene.begin(), gm->bricks_in_scene.end());
        for (game_object* o : board) {
            if (!o || !game_manager::is_brick_kind(o->tag)) continue;
            auto* h = o->get_behaviour<brick_health_manager>();
            if (!h) continue;
            const vec3 it = o->position();
            if (std::fabs(it.x - me.x) < line_tolerance) h->take_damage(1, &other);
            // Only a brick on the destroyer's own cell could be on both lines; it is not hit
            // again once broken.
            if (std::fabs(it.y - me.y) < line_tolerance && o->active_in_hierarchy()) h->take_damage(1, &other);
        }
        board.clear();
        pass_.swap(board);
    }
    if (!is_ball(other)) return;
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
    show_beams(true);
    used_obj = true;
    use_objcect = true;
}

void both_destroyer::on_trigger_exit(game_object& other) {
    if (!is_ball(other)) return;
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
    show_beams(false);
    use_objcect = false;
}

}  // namespace vb
