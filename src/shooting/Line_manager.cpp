#include "shooting/Line_manager.h"

#include <cstdio>
#include <string>

#include "gameplay/game_manager.h"
#include "shooting/ball_controller.h"
#include "shooting/slider_script.h"
#include "shop/shop_panel_script.h"

namespace vb {

std::array<vec2, 5> Line_manager::waypoints{};

namespace {

constexpr size_t first_segment_dots = 50;
constexpr size_t bounce_dots = 5;
// Dot i sits i / 2.5 along its segment: 0.4 apart, the first one on the segment's start.
constexpr float dots_per_unit = 2.5f;
constexpr float cast_reach = 30.f;
// Where the line ends when nothing it crosses is a surface it knows.
constexpr float straight_reach = 10.f;
constexpr vec2 bounce_base{0.f, 100.f};

enum class surface { none, ceiling, side_wall, right_diagonal, left_diagonal };

// The order of the tests matters when a collider carries both a wall layer and an edge tag:
// layers first, then the edge tags, diagonals last.
surface classify(const cast_hit& hit) {
    if (hit.name == "bottom") return surface::none;
    if (hit.layer == "Border") return surface::ceiling;
    if (hit.layer == "Border1" || hit.layer == "Border2") return surface::side_wall;
    if (hit.tag == "brick_bottom") return surface::ceiling;
    if (hit.tag == "brick_right" || hit.tag == "brick_left") return surface::side_wall;
    if (hit.tag == "right_cross") return surface::right_diagonal;
    if (hit.tag == "left_cross") return surface::left_diagonal;
    return surface::none;
}

void hide(const std::vector<game_object*>& dots) {
    for (game_object* d : dots)
        if (d) d->sprite().visible = false;
}

void lay_out(const std::vector<game_object*>& dots, vec2 s, vec2 e) {
    const vec2 d = e - s;
    const float length = d.length();
    const vec2 u = d.normalized();
    for (size_t i = 0; i < dots.size(); ++i) {
        const float along = static_cast<float>(i) / dots_per_unit;
        if (!dots[i] || !(along < length)) continue;
        dots[i]->sprite().visible = true;
        dots[i]->set_position(vec3{s + u * along, 0.f});
    }
}

std::string vector_text(vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

}  // namespace

Line_manager::rule_result Line_manager::surface_rule(const cast_hit& hit, vec2 w0, float dir_x, float previous_x,
                                                     float add_angle) {
    rule_result r;
    r.add_angle = add_angle;
    const surface kind = classify(hit);
    if (kind == surface::none) return r;

    const vec2 p = hit.point;
    const vec2 back = w0 - p;
    const float alpha = angle_deg(back, {0.f, 1.f});
    const float beta = angle_deg(back, {0.f, -1.f});
    const bool previous_left = previous_x < 0.f;
    float turn = 0.f;
    bool counterclockwise = false;
    switch (kind) {
        case surface::ceiling:
            r.add_angle = 0.f;
            turn = alpha;
            counterclockwise = dir_x < w0.x;
            break;
        case surface::side_wall:
            r.add_angle = previous_left ? 0.f : 180.f;
            turn = (p.x > 0.f ? alpha : beta) + r.add_angle;
            break;
        case surface::right_diagonal:
            r.add_angle = previous_left ? 180.f : 0.f;
            turn = (p.x > 0.f ? alpha : -90.f) + r.add_angle;
            break;
        case surface::left_diagonal:
            r.add_angle = previous_left ? 180.f : 0.f;
            turn = r.add_angle - alpha;
            break;
        case surface::none: break;
    }
    r.matched = true;
    // y is up, so a positive angle turns counterclockwise on screen.
    r.w2 = rotate_deg(bounce_base, counterclockwise ? turn : -turn);
    return r;
}

// --- lifecycle ---------------------------------------------------------------------------------

void Line_manager::start() {
    GeneratePoints();
    GeneratePositionsPoints();
    HidePoints();
    const vec2 w0 = object().position().xy();
    waypoints[0] = w0;
    waypoints[1] = w0 + vec2{0.f, 5.f};
    if (ball) object().set_position(ball->position());
}

void Line_manager::update() {
    if (slider_dragged()) return;

    game_manager* gm = game_manager::instance;
    const input_state& in = eng().input();
    if (in.pointer_down && may_start_aim(gm))
        draw = true;
    else if (in.pointer_up)
        draw = false;
    if (!draw) {
        HidePoints();
        return;
    }

    // On the play bar, or while a panel slows or stops time, the line stays where it was.
    const bool on_ui = gm && gm->Check_ui();
    if (!on_ui && eng().time_scale() == 1.f)
        if (camera* cam = eng().main_camera())
            dir = cam->screen_to_world(in.pointer_px, eng().screen_w(), eng().screen_h());
    send_pos = dir;
    dir.z = 0.f;

    startAnim = lastMousePos == dir;
    lastMousePos = dir;
    trace(dir.xy());
    if (!startAnim) GeneratePositionsPoints();
}

// --- dots --------------------------------------------------------------------------------------

void Line_manager::GeneratePoints() {
    if (slider_dragged()) return;
    pointers.assign(first_segment_dots, nullptr);
    pointers2.assign(bounce_dots, nullptr);
    for (game_object*& d : pointers) d = &make_dot();
    for (game_object*& d : pointers2) d = &make_dot();
}

void Line_manager::HidePoints() {
    if (slider_dragged()) return;
    hide_all();
}

void Line_manager::GeneratePositionsPoints() {
    HidePoints();
    if (slider_dragged()) return;
    lay_out_dots();
}

void Line_manager::hide_all() {
    hide(pointers);
    hide(pointers2);
}

void Line_manager::lay_out_dots() {
    lay_out(pointers, waypoints[0], waypoints[1]);
    lay_out(pointers2, waypoints[1], waypoints[2]);
}

game_object& Line_manager::make_dot() {
    game_object& self = object();
    const object_template* t = pointer_template ? pointer_template : eng().res().find_template("pointer");
    if (t) return eng().instantiate(*t, self.position(), self.rotation_deg(), &self);
    // Without the template (bare test scenes) a dot is just something that can be shown.
    game_object& d = eng().create("pointer", &self);
    d.sprite();
    d.set_position(self.position());
    d.set_rotation_deg(self.rotation_deg());
    return d;
}

// --- the trace ---------------------------------------------------------------------------------

void Line_manager::trace(vec2 aim_point) { trace_path(aim_point, true); }

void Line_manager::trace_path(vec2 aim_point, bool with_diagonals) {
    const vec2 w0 = object().position().xy();
    waypoints[0] = w0;
    const vec2 u = (aim_point - w0).normalized();
    const vec2 straight = w0 + u * straight_reach;
    // Nothing crossed at all leaves W1 and W2 as they were: the line keeps its last shape.
    for (const cast_hit& hit : eng().physics().line_cast_all(w0, w0 + u * cast_reach)) {
        // W1 may already have been moved by a nearer unmatched hit of this same cast; that is
        // the "previous x" the wall and diagonal rules compare against.
        rule_result r = surface_rule(hit, w0, aim_point.x, waypoints[1].x, addAngle);
        if (r.matched && !with_diagonals) {
            const surface kind = classify(hit);
            r.matched = kind != surface::right_diagonal && kind != surface::left_diagonal;
        }
        if (!r.matched) {
            waypoints[1] = straight;
            waypoints[2] = straight;
            continue;
        }
        waypoints[1] = hit.point;
        addAngle = r.add_angle;
        waypoints[2] = r.w2;
        return;
    }
}

void Line_manager::slider_projectile(vec3 aim_dir) {
    log_line("slider_mod1:::::::::::::::::dir::::::::" + vector_text(aim_dir));
    // From the second drag event on, the dots show the path the previous event traced: the
    // layout below is skipped while the drag flag is up.
    if (slider_dragged()) {
        hide_all();
        lay_out_dots();
    }
    if (ball) object().set_position(ball->position());
    send_pos = aim_dir;
    log_line("slider_mod1:::::::::::::::::::::send_pos::::" + vector_text(send_pos));
    const vec3 flat{aim_dir.x, aim_dir.y, 0.f};
    startAnim = lastMousePos == flat;
    lastMousePos = flat;
    // The slider's line passes through diagonal faces that the finger's line bounces off.
    trace_path(flat.xy(), false);
    if (!startAnim) GeneratePositionsPoints();
}

// --- state reads -------------------------------------------------------------------------------

bool Line_manager::slider_dragged() const { return slider && slider->drag_false; }

bool Line_manager::may_start_aim(game_manager* gm) const {
    ball_controller* bc = ball_controller::Instance;
    if (!bc || bc->current_ball_state != ball_state::aim || !gm) return false;
    if (gm->Check_ui() || gm->game_play) return false;
    shop_panel_script* shop = gm->shop_panel ? gm->shop_panel->get_behaviour<shop_panel_script>() : nullptr;
    if (shop && shop->is_panel_true) return false;
    return gm->tap_to_start_game;
}

}  // namespace vb
