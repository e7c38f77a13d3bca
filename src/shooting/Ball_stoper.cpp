#include "shooting/Ball_stoper.h"

#include <algorithm>

#include "board/play_layout.h"
#include "gameplay/game_manager.h"
#include "gameplay/object_polling.h"
#include "shooting/ball_common_script.h"
#include "shooting/ball_controller.h"

namespace vb {

namespace {

constexpr float rest_above_catcher = 0.1f;
constexpr float arrival_distance = 1e-5f;

}  // namespace

ball_controller* Ball_stoper::controller() const { return ball_Control ? ball_Control : ball_controller::Instance; }

game_manager* Ball_stoper::gm() const { return manager ? manager : game_manager::instance; }

game_object* Ball_stoper::launch_ball() const {
    if (ball) return &ball->object();
    ball_controller* bc = controller();
    return bc ? &bc->object() : nullptr;
}

void Ball_stoper::start() {
    // The pool has filled by now: it is made before the catcher, and starts first.
    std::size_t balls = 1;
    if (object_polling* pool = object_polling::instance)
        balls += static_cast<std::size_t>(std::count_if(pool->pooled_objects.begin(), pool->pooled_objects.end(),
                                                        [](const game_object* o) { return o->tag == "Extra_Balls"; }));
    glide_frame_bytes_ = MoveOverSpeed(nullptr, {}, 0).frame_bytes();  // never started
    routine_frames::reserve(glide_frame_bytes_, balls);
    glides_with_room_ = balls;
}

void Ball_stoper::on_destroy() { routine_frames::release(glide_frame_bytes_, glides_with_room_); }

void Ball_stoper::on_collision_enter(game_object& other) {
    if (other.tag != "Extra_Balls") return;
    auto* marks = other.get_behaviour<ball_common_script>();
    const float chance = marks ? marks->extra_ball_chance : 0.f;
    if (chance == 2.f) {
        // Bounces back into play once; the mark drops to 0 when it leaves the catcher.
        marks->extra_ball_chance = 1.f;
    } else if (chance != 1.f) {
        collect(other, marks);
    }
    if (game_object* launch = launch_ball()) show(launch->child(2), false);
}

void Ball_stoper::on_collision_exit(game_object& other) {
    if (other.tag != "Extra_Balls") return;
    auto* marks = other.get_behaviour<ball_common_script>();
    if (marks && marks->extra_ball_chance == 1.f) marks->extra_ball_chance = 0.f;
}

void Ball_stoper::collect(game_object& b, ball_common_script* marks) {
    ball_controller* bc = controller();
    game_manager* m = gm();
    game_object* launch = launch_ball();
    const float rest_y = object().position().y + rest_above_catcher;
    // The solver lets a ball sink a hair into a side wall; a launch point there could never be
    // reached by the balls that glide to it, and the volley would never end.
    const float rest_x = std::clamp(b.position().x, -play_layout::ball_reach_x, play_layout::ball_reach_x);
    const vec3 collection_point{rest_x, rest_y, play_layout::plane_z};

    if (!first_ball_touch) {
        if (launch) {
            launch->sprite().visible = true;
            launch->set_position(collection_point);
        }
        if (bc) {
            bc->current_ball_state = ball_state::wait;
            // The ball is still listed in balls_in_scene here, so the label counts it.
            bc->ball_fun();
        }
        first_ball_touch = true;
    }
    if (m) m->alert_show = false;

    b.set_position(collection_point);
    if (m)
        m->balls_in_scene.erase(std::remove(m->balls_in_scene.begin(), m->balls_in_scene.end(), &b),
                                m->balls_in_scene.end());
    if (rigid_body* rb = b.body()) {
        rb->set_velocity({0, 0, 0});
        rb->set_use_gravity(false);
    }
    // A collected ball is out of play: nothing may push it off its glide (ball_common_script
    // switches the collider on again when the pool hands the ball out).
    if (collider* c = b.get_collider(0)) c->set_enabled(false);
    if (bc && b.local_scale() != bc->normal_Ball_Scale) b.set_local_scale(bc->normal_Ball_Scale);

    const ball_state state = bc ? bc->current_ball_state : ball_state::aim;
    if (state == ball_state::wait) {
        const float home_x = launch ? launch->position().x : b.position().x;
        start_routine(MoveOverSpeed(&b, {home_x, rest_y, play_layout::plane_z}, glide_speed));
    } else if (state == ball_state::fire) {
        b.set_active(false);
    }
    if (marks) marks->double_activate = false;
}

// Runs on the catcher, not on the ball: switching the ball off at the end must not cut the
// routine short before it hands control back to the shot controller. The first step runs at
// once, inside the contact handler, so a ball already home finishes there and then.
routine Ball_stoper::MoveOverSpeed(game_object* objectToMove, vec3 end, float speed) {
    if (!objectToMove) co_return;
    while ((objectToMove->position() - end).length() >= arrival_distance) {
        objectToMove->set_position(move_towards(objectToMove->position(), end, speed * eng().delta_time()));
        co_await wait_end_of_frame{};
    }
    objectToMove->set_active(false);
    if (ball_controller::Instance) ball_controller::Instance->ball_fun();
}

}  // namespace vb
