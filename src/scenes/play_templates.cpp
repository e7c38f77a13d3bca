/*
 * Builds the objects of the play scene in code: register_play_templates gives the engine's
 * resources a record per kind, holding a name, a tag, a builder and a start position. A builder
 * receives a root object and adds its scale, sprites, colliders, behaviours and children. Shapes
 * of bricks and pick-ups are written in units of one cell, from -0.5 to 0.5, and the root's scale
 * of cell brings them to field size. The brick builders start with add_brick_basics, because the
 * health manager it returns is needed for the label. Colliders come in two sets: the 2D edges with
 * side tags serve the aim line, the others serve the balls.
 */
#include "scenes/play_templates.h"

#include <cmath>
#include <string_view>

#include "bricks/Chance_PowerUp.h"
#include "bricks/add_balls.h"
#include "bricks/both_destroyer.h"
#include "bricks/brick_health_manager.h"
#include "bricks/double_ball.h"
#include "bricks/partical_life_script.h"
#include "bricks/powerballs_script.h"
#include "bricks/row_column_destroyer.h"
#include "engine/engine.h"
#include "shooting/ball_common_script.h"

namespace vb {

namespace {

using namespace play_layout;

// One bright, flat palette: cool colours for weak bricks, warm for strong ones.
const std::vector<color>& brick_palette() {
    // Built on the first call and shared by later ones. The order matters: the 15 entries run from
    // weak to strong.
    static const std::vector<color> p = {
        {0.30f, 0.78f, 0.96f, 1}, {0.25f, 0.62f, 0.98f, 1}, {0.38f, 0.47f, 0.98f, 1}, {0.55f, 0.40f, 0.96f, 1},
        {0.74f, 0.36f, 0.93f, 1}, {0.92f, 0.36f, 0.80f, 1}, {0.98f, 0.36f, 0.58f, 1}, {0.99f, 0.42f, 0.40f, 1},
        {0.99f, 0.55f, 0.30f, 1}, {0.99f, 0.68f, 0.24f, 1}, {0.98f, 0.80f, 0.22f, 1}, {0.78f, 0.86f, 0.24f, 1},
        {0.50f, 0.84f, 0.36f, 1}, {0.28f, 0.80f, 0.55f, 1}, {0.22f, 0.74f, 0.72f, 1},
    };
    return p;
}

// local_pos is in the parent's space, so under a brick scaled by cell an offset of 0.5 is half a
// cell.
game_object& child(engine& e, game_object& parent, const char* name, vec3 local_pos = {}) {
    game_object& c = e.create(name, &parent);
    c.set_local_position(local_pos);
    return c;
}

// A side gets an object of its own because a tag belongs to an object, and the tag is what tells
// one side of a brick from another.
void add_edge_2d(engine& e, game_object& parent, const char* tag, vec2 a, vec2 b) {
    game_object& edge = child(e, parent, tag);
    edge.tag = tag;
    edge.add_collider_2d(collider_shape::make_edge(a, b));
}

// Besides making the text, this hands the label to the health manager, which has no other link to
// it. The "1" is only the starting text.
void add_health_label(engine& e, game_object& brick, brick_health_manager& h, vec2 at) {
    game_object& label = child(e, brick, "health_text", {at.x, at.y, 0});
    label.ui().make_text("1", 0.42f).col = {1, 1, 1, 1};
    h.brick_health_text = &label;
}

brick_health_manager& add_brick_basics(engine& e, game_object& root, const char* sprite) {
    // Set on the root so that the overlay, colliders, edges and label below it all scale with the
    // brick.
    root.set_local_scale({cell, cell, 1});
    root.sprite().sprite = sprite;
    game_object& overlay = child(e, root, "overlay");
    overlay.sprite().sprite = sprite;
    // Draws the overlay over the root's own sprite, which is the same picture at the same place.
    overlay.sprite().sorting_order = 1;
    overlay.anim();
    auto* h = root.add_behaviour<brick_health_manager>();
    h->colors = brick_palette();
    // The row generator colours a pooled brick before its first start step.
    h->brick_sprite = &root.sprite();
    h->special_brick_color = {1.f, 0.84f, 0.10f, 1};
    return *h;
}

// Only the bottom, right and left sides get a tagged edge; the top side has none.
void build_square_brick(game_object& root) {
    engine& e = root.eng();
    brick_health_manager& h = add_brick_basics(e, root, "brick");
    root.add_collider(collider_shape::make_box({1, 1}));
    root.add_collider_2d(collider_shape::make_box({1, 1}));
    add_health_label(e, root, h, {0, 0});
    add_edge_2d(e, root, "brick_bottom", {-0.5f, -0.5f}, {0.5f, -0.5f});
    add_edge_2d(e, root, "brick_right", {0.5f, -0.5f}, {0.5f, 0.5f});
    add_edge_2d(e, root, "brick_left", {-0.5f, -0.5f}, {-0.5f, 0.5f});
}

// The four right triangles of a cell, named by the corner that holds the right angle:
// 1 bottom-left, 2 bottom-right, 3 top-left, 4 top-right.
struct triangle_shape {
    vec2 a, b, c;           // counter-clockwise
    vec2 hyp_from, hyp_to;  // the diagonal
    vec2 outward;           // unit normal of the diagonal, away from the solid
    const char* cross_tag;  // the diagonal's tag for the aim line
    // False means the opposite side: a leg along the top instead of the bottom, or on the right
    // instead of the left.
    bool bottom_leg, left_leg;
};

const triangle_shape& triangle(int kind) {
    // About 0.707, so that a normal such as (s, s) has length 1: 0.5 + 0.5 = 1. The offset of the
    // diagonal collider relies on that.
    static const float s = std::sqrt(0.5f);
    static const triangle_shape t[4] = {
        {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {s, s}, "right_cross", true, true},
        {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {-s, s}, "left_cross", true, false},
        {{-0.5f, -0.5f},
         {0.5f, 0.5f},
         {-0.5f, 0.5f},
         {-0.5f, -0.5f},
         {0.5f, 0.5f},
         {s, -s},
         "right_cross",
         false,
         true},
        {{0.5f, -0.5f},
         {0.5f, 0.5f},
         {-0.5f, 0.5f},
         {0.5f, -0.5f},
         {-0.5f, 0.5f},
         {-s, -s},
         "left_cross",
         false,
         false},
    };
    // The kind must be 1 to 4, as the table is read without a check; kind 4 reads t[3].
    return t[kind - 1];
}

void build_triangle_brick(game_object& root, int kind) {
    engine& e = root.eng();
    const triangle_shape& t = triangle(kind);
    // Has to come before the other children are made: the overlay takes index 0, which leaves 1
    // for the cross collider and 2 for the diagonal edge.
    brick_health_manager& h = add_brick_basics(e, root, ("triangle" + std::to_string(kind)).c_str());
    root.add_collider(collider_shape::make_polygon({t.a, t.b, t.c}));
    root.add_collider_2d(collider_shape::make_polygon({t.a, t.b, t.c}));
    // Child 1: the diagonal a ball bounces off, a hair outside the solid so the ball meets it
    // first; the ball passes its damage to the parent.
    vec2 mid = (t.hyp_from + t.hyp_to) * 0.5f;
    // The shift of 0.02 is half the box's thickness of 0.04, so the inner face of the box lies on
    // the diagonal and its body outside the solid. For kind 1 the midpoint is (0, 0) and the child
    // lands at about (0.014, 0.014).
    game_object& cross =
        child(e, root, "cross_collider", {mid.x + t.outward.x * 0.02f, mid.y + t.outward.y * 0.02f, 0});
    // Copies the tag the root has at this moment, so the root must be tagged before the builder
    // runs for a hit on the diagonal to count as a hit on this brick.
    cross.tag = root.tag;
    vec2 d = t.hyp_to - t.hyp_from;
    // Turns the box's long side along the diagonal. Kind 1 has d = (-1, 1), which gives 135
    // degrees and a length of about 1.414; kind 2 has d = (1, 1), which gives 45.
    cross.set_local_rotation_deg(std::atan2(d.y, d.x) * rad_to_deg);
    cross.add_collider(collider_shape::make_box({d.length(), 0.04f}));
    // Child 2: the diagonal as the aim line sees it.
    add_edge_2d(e, root, t.cross_tag, t.hyp_from, t.hyp_to);
    // Keeps the number inside the solid half, since the cell's centre lies on the diagonal. Kind 1
    // gives (-0.5 / 3, -0.5 / 3), about (-0.167, -0.167).
    vec2 centroid = (t.a + t.b + t.c) / 3.f;
    add_health_label(e, root, h, centroid);
    // A triangle with its leg along the top gets no edge for it, as with the square brick.
    if (t.bottom_leg) add_edge_2d(e, root, "brick_bottom", {-0.5f, -0.5f}, {0.5f, -0.5f});
    if (t.left_leg)
        add_edge_2d(e, root, "brick_left", {-0.5f, -0.5f}, {-0.5f, 0.5f});
    else
        add_edge_2d(e, root, "brick_right", {0.5f, -0.5f}, {0.5f, 0.5f});
}

// A destroyer's beam, centred on the destroyer. It has no fixed place on the field (the
// destroyer can stand in any column and moves down), so it is twice the field long: it reaches
// both walls from any cell, and draws under the bricks and the walls that hide the overhang.
constexpr float beam_thickness = 0.18f;
// Half of this is 2 * wall_inner_x, the full width between the walls, so a destroyer beside one
// wall still reaches the other.
constexpr float row_beam_length = 4 * wall_inner_x;
constexpr float column_beam_length = 2 * (ceiling_inner_y - catcher_top_y);
// Above the grid cells, which draw at -10.
constexpr int beam_sorting_order = -5;

game_object& add_beam(game_object& destroyer, const char* name, bool along_row) {
    game_object& beam = child(destroyer.eng(), destroyer, name);
    const vec3 s = destroyer.local_scale();
    // Divides by the destroyer's scale because the child inherits it: row_beam_length / s.x times
    // s.x is row_beam_length again. The destroyer must therefore have its final, non-zero scale
    // before this call.
    beam.set_local_scale(along_row ? vec3{row_beam_length / s.x, beam_thickness / s.y, 1}
                                   : vec3{beam_thickness / s.x, column_beam_length / s.y, 1});
    beam.sprite().sprite = along_row ? "beam_row" : "beam_column";
    beam.sprite().sorting_order = beam_sorting_order;
    return beam;
}

// Each pick-up kind gets its behaviour by its template name; the tag equals the name.
void build_pickup(game_object& root, std::string_view name, const char* sprite) {
    // Comes first because add_beam reads this scale further down.
    root.set_local_scale({cell, cell, 1});
    root.sprite().sprite = sprite;
    // In cell units, so the circle is 0.68 of a cell across.
    root.add_collider(collider_shape::make_circle(0.34f), true);
    root.anim();
    // The names must match the table in register_play_templates letter for letter. "Star" and
    // "brick_score_reducer" match no branch and get no behaviour here.
    if (name == "Extra_ball_powerups") {
        root.add_behaviour<add_balls>();
    } else if (name == "Chance") {
        root.add_behaviour<Chance_PowerUp>();
    } else if (name == "double_ball") {
        root.add_behaviour<double_ball>();
    } else if (name == "powerball") {
        root.add_behaviour<powerballs_script>();
    } else if (name == "row_destroyer" || name == "column_destroyer") {
        auto* d = root.add_behaviour<row_column_destroyer>();
        d->destroyer_object = &add_beam(root, "beam", name == "row_destroyer");
    } else if (name == "row_column_destroyer") {
        // Needs two beams, and the order counts: the row beam is object 1, the column beam object
        // 2.
        auto* d = root.add_behaviour<both_destroyer>();
        d->destroyer_object1 = &add_beam(root, "beam_row", true);
        d->destroyer_object2 = &add_beam(root, "beam_column", false);
    }
}

void build_ball(game_object& root) {
    root.set_local_scale({ball_scale, ball_scale, ball_scale});
    root.sprite().sprite = "ball_1";
    root.add_rigid_body();
    // A radius of 0.5 under the root's scale makes the ball ball_scale wide.
    collider& c = root.add_collider(collider_shape::make_circle(0.5f));
    c.set_group(-1);
    root.add_behaviour<ball_common_script>();
}

void build_effect(game_object& root, const char* sprite) {
    root.sprite().sprite = sprite;
    root.add_behaviour<partical_life_script>();
}

void build_score_popup(game_object& root) {
    game_object& holder = child(root.eng(), root, "popup");
    game_object& label = child(root.eng(), holder, "points");
    label.ui().make_text("10", 0.5f).col = {1, 1, 1, 1};
    root.add_behaviour<partical_life_script>();
}

}  // namespace

void register_play_templates(engine& e) {
    resources& r = e.res();
    // "brick" is the first template added, so finding it means the set is already registered and a
    // repeated call changes nothing.
    if (r.find_template("brick")) return;
    r.add_template({"brick", "brick", build_square_brick, {0, 0, plane_z}, 0});
    for (int k = 1; k <= 4; ++k) {
        std::string name = "triangle_brick" + std::to_string(k);
        // k is captured by value, because the builder is kept after the loop has ended.
        r.add_template({name, name, [k](game_object& o) { build_triangle_brick(o, k); }, {0, 0, plane_z}, 0});
    }
    struct pickup {
        const char* name;
        const char* sprite;
    };
    static const pickup pickups[] = {
        {"Chance", "pickup_chance"},
        {"Extra_ball_powerups", "pickup_extra_ball"},
        {"Star", "pickup_star"},
        {"brick_score_reducer", "pickup_reducer"},
        {"column_destroyer", "pickup_column"},
        {"row_destroyer", "pickup_row"},
        {"row_column_destroyer", "pickup_row_column"},
        {"double_ball", "pickup_double"},
        {"powerball", "pickup_power"},
    };
    for (const pickup& p : pickups) {
        // The lambda keeps these two pointers by value; they point to string literals, which live
        // as long as the program.
        const char* name = p.name;
        const char* sprite = p.sprite;
        r.add_template(
            {p.name, p.name, [name, sprite](game_object& o) { build_pickup(o, name, sprite); }, {0, 0, plane_z}, 0});
    }
    r.add_template({"Extra_Balls", "Extra_Balls", build_ball, {0, launch_y, plane_z}, 0});
    r.add_template({"pointer",
                    "Untagged",
                    [](game_object& o) {
                        o.set_local_scale({0.12f, 0.12f, 1});
                        o.sprite().sprite = "dot";
                    },
                    {},
                    0});
    r.add_template({"box",
                    "Mesh",
                    [](game_object& o) {
                        o.set_local_scale({cell, cell, 1});
                        o.sprite().sprite = "cell";
                        // Lowest of the orders set here, so the grid stays behind the destroyers'
                        // beams at -5.
                        o.sprite().sorting_order = -10;
                    },
                    {},
                    0});
    // Made for every broken brick, many a second: kept and made again from the destroyed ones.
    r.add_template({"score_text", "Untagged", build_score_popup, {}, 0, true});
    // The closing true asks for the same reuse as the score text; the two particle templates
    // differ only in their sprite.
    r.add_template(
        {"brick_partical", "Untagged", [](game_object& o) { build_effect(o, "particles_square"); }, {}, 0, true});
    r.add_template({"triangle_brick_partical",
                    "Untagged",
                    [](game_object& o) { build_effect(o, "particles_triangle"); },
                    {},
                    0,
                    true});
}

}  // namespace vb
