#include "bricks/row_column_destroyer.h"

#include <cmath>

#include "bricks/brick_health_manager.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "sound/audio_manager.h"

namespace vb {

namespace {

bool is_ball(const game_object& o) { return o.tag == "Ball" || o.tag == "Extra_Balls"; }

void damage(game_object* brick, game_object& other) {
    if (auto* h = brick ? brick->get_behaviour<brick_health_manager>() : nullptr) h->take_damage(1, &other);
}

}  // namespace

bool row_column_destroyer::on_line(const game_object& o) const {
    const vec3 me = object().position();
    const vec3 it = o.position();
    if (object().tag == "row_destroyer") return std::fabs(it.y - me.y) < line_tolerance;
    if (object().tag == "column_destroyer") return std::fabs(it.x - me.x) < line_tolerance;
    return false;
}

void row_column_destroyer::on_enable() {
    used_obj = false;
    use_objcect = false;
    show(destroyer_object, false);
}

void row_column_destroyer::start() {
    show(destroyer_object, false);
    game_manager* gm = game_manager::instance;
    // The first pass, mid-volley, then finds its buffer ready.
    if (gm) pass_.reserve(gm->bricks_in_scene.capacity());
    if (!gm || prefs().get_string(keys::level) != keys::mode_level) return;
    for (game_object* o : gm->bricks_in_scene)
        if (o && game_manager::is_brick_kind(o->tag) && on_line(*o)) destroy_list.push_back(o);
}

void row_column_destroyer::update() { show(destroyer_object, use_objcect); }

void row_column_destroyer::on_trigger_enter(game_object& other) {
    game_manager* gm = game_manager::instance;
    if (prefs().get_string(keys::level) == keys::mode_level) {
        // The bricks of a level keep their rows relative to each other, so the list stays right;
        // a brick broken earlier is off and is skipped.
        for (game_object* o : destroy_list)
            if (o->active_in_hierarchy()) damage(o, other);
    } else if (gm && !gm->bricks_in_scene.empty()) {
        // A copy: a brick broken by this pass leaves the live list. Its buffer is kept from pass
        // to pass (taken out while the pass runs, so a nested pass would make its own).
        std::vector<game_object*> board;
        board.swap(pass_);
        board.reserve(gm->bricks_in_scene.capacity());  // grows only when the board list did
        board.assign(gm->bricks_in_scene.begin(), gm->bricks_in_scene.end());
        for (game_object* o : board)
            if (o && game_manager::is_brick_kind(o->tag) && on_line(*o)) damage(o, other);
        board.clear();
        pass_.swap(board);
    }
    if (!is_ball(other)) return;
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
    show(destroyer_object, true);
    used_obj = true;
    use_objcect = true;
}

void row_column_destroyer::on_trigger_exit(game_object& other) {
    if (!is_ball(other)) return;
    if (audio_manager::instance) audio_manager::instance->touch_powerup();
    show(destroyer_object, false);
    use_objcect = false;
}

}  // namespace vb
