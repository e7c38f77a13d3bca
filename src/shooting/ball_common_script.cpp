#include "shooting/ball_common_script.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bricks/brick_health_manager.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "sound/audio_manager.h"

namespace vb {

namespace {

constexpr int reducer_damage = 5;

}  // namespace

void ball_common_script::on_enable() {
    // Taken from the pool: the catcher switched the collider off when it collected the ball.
    if (collider* c = object().get_collider(0)) c->set_enabled(true);
    // Contacts that ended while the ball was being put away raised no end events.
    touching_ = {};
}

game_object* ball_common_script::brick_of(game_object& other) {
    if (other.tag == "brick") return &other;
    if (game_manager::is_triangle_kind(other.tag))
        return other.name == "cross_collider" && other.parent() ? other.parent() : &other;
    return nullptr;
}

int ball_common_script::track(game_object* brick, int change) {
    brick_touch* free_slot = nullptr;
    for (brick_touch& t : touching_) {
        if (t.brick == brick && t.colliders > 0) {
            t.colliders += change;
            if (t.colliders <= 0) t = {};
            return t.colliders;
        }
        if (!free_slot && t.colliders <= 0) free_slot = &t;
    }
    if (change > 0 && free_slot) {
        *free_slot = {brick, change};
        return change;
    }
    return -1;
}

void ball_common_script::on_collision_enter(game_object& other) { contact_begin(other); }
void ball_common_script::on_trigger_enter(game_object& other) { contact_begin(other); }

void ball_common_script::contact_begin(game_object& other) {
    game_object* brick = brick_of(other);
    // Counted whatever the boosters do, so that every end finds its begin.
    const int touching = brick ? track(brick, +1) : 0;
    game_manager* gm = game_manager::instance;
    if (!gm || gm->balls_fall_down_activate) return;
    const std::string& tag = other.tag;

    if (game_manager::is_brick_kind(tag)) {
        // Only the sound: the brick is damaged when the contact ends.
        log_line("Collision with brick detected");
        if (audio_manager::instance) audio_manager::instance->ball_touch_brick();
        // The diagonal is a child collider, whose contacts reach only its own object: the brick
        // plays its hit animation for it, unless the ball already touches the brick's solid.
        if (brick != &other && touching == 1)
            if (auto* h = brick->get_behaviour<brick_health_manager>()) h->on_collision_enter(object());
    } else if (tag == "Star") {
        log_line("Collision with Star detected");
        play_touch_powerup();
        gm->forget_brick(&other);
        other.set_active(false);
        gm->increase_star_score();
    } else if (tag == "brick_score_reducer") {
        log_line("Collision with brick_score_reducer detected");
        play_touch_powerup();
        // A copy: bricks that break leave the live list, and every brick on the board when the
        // pick-up was taken is hit exactly once.
        const std::vector<game_object*> board = gm->bricks_in_scene;
        for (game_object* o : board) {
            if (!o || !game_manager::is_brick_kind(o->tag)) continue;
            if (auto* h = o->get_behaviour<brick_health_manager>()) h->take_damage(reducer_damage, &object());
        }
        gm->forget_brick(&other);
        if (gm->mode() == keys::mode_level) gm->check_game_complete();
        other.set_active(false);
    } else if (tag == "Chance") {
        log_line("Collision with Chance detected");
        play_touch_powerup();
        log_line("call");
        gm->forget_brick(&other);
        if (!gm->power_balls_activate && !double_activate && !gm->chance_balls_activate) {
            for (game_object* b : gm->balls_in_scene)
                if (auto* marks = b ? b->get_behaviour<ball_common_script>() : nullptr) marks->extra_ball_chance = 2.f;
            gm->chance_balls_activate = true;
            log_line("CHANCE BAll Activated : ", true_false(gm->chance_balls_activate));
        }
        other.set_active(false);
    }
}

void ball_common_script::on_collision_exit(game_object& other) {
    log_line("exit.....", other.tag);
    // The diagonal face is a child collider; the health lives on the brick itself.
    game_object* target = brick_of(other);
    // Still on another collider of the same brick (a triangle's tip): its last end counts.
    if (target && track(target, -1) > 0) return;
    game_manager* gm = game_manager::instance;
    if (!gm || gm->balls_fall_down_activate) return;
    // A brick at or below the bottom line is already lost; balls no longer wear it down.
    if (gm->Game_over_border && !(other.position().y > gm->Game_over_border->position().y)) return;

    auto* h = target ? target->get_behaviour<brick_health_manager>() : nullptr;
    if (!h) return;
    const int damage = gm->power_balls_activate ? h->brick_health : 1;
    h->take_damage(damage, &object());
}

}  // namespace vb
