/*
 * Checks the aim line from the inside out: first the rule that turns one hit into a bounce, then
 * the trace that scans the hits along a line, then the dots laid along the result, and last whole
 * frames driven by pointer input. The path travels through the static Line_manager::waypoints,
 * which hold the start, the bounce point and the far end of the second segment. trace() and
 * slider_projectile() write them and GeneratePositionsPoints() reads them, so the tests fill or
 * read them directly and each new world resets them. GeneratePoints() makes the dots that the
 * layout then shows and hides.
 */
#include "shooting/Line_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/play_layout.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "shooting/ball_controller.h"
#include "shooting/slider_script.h"
#include "shop/shop_panel_script.h"

namespace vb {
namespace {

constexpr float plane_z = play_layout::plane_z;
constexpr float diag = 70.710678f;  // 100 * sin 45
constexpr float tol = 1e-2f;

// Each argument is evaluated once, and the do/while makes the macro one statement. The
// preprocessor splits arguments at commas inside braces, so a vec2{...} argument must be wrapped
// in parentheses.
#define EXPECT_VEC2_NEAR(actual, expected)            \
    do {                                              \
        const vec2 a_ = (actual), e_ = (expected);    \
        EXPECT_NEAR(a_.x, e_.x, tol) << #actual " x"; \
        EXPECT_NEAR(a_.y, e_.y, tol) << #actual " y"; \
    } while (0)
#define EXPECT_VEC3_NEAR(actual, expected)            \
    do {                                              \
        const vec3 a_ = (actual), e_ = (expected);    \
        EXPECT_NEAR(a_.x, e_.x, tol) << #actual " x"; \
        EXPECT_NEAR(a_.y, e_.y, tol) << #actual " y"; \
        EXPECT_NEAR(a_.z, e_.z, tol) << #actual " z"; \
    } while (0)

// --- the surface rules -------------------------------------------------------------------------

cast_hit hit_at(vec2 p, std::string_view name, std::string_view tag, std::string_view layer) {
    cast_hit h;
    h.point = p;
    h.name = name;
    h.tag = tag;
    h.layer = layer;
    return h;
}

TEST(aim_line_surface_rules, each_surface_kind_turns_the_bounce_by_its_own_rule) {
    // The launch point is the origin, so every hit below sits at 135 degrees from straight up
    // (alpha) and 45 from straight down (beta) unless it is straight above.
    struct rule_case {
        const char* what;
        vec2 p;
        const char* name;
        const char* tag;
        const char* layer;
        // The x the line came from picks between two opposite results. At walls and brick sides a
        // previous x below 0 gives 0 degrees and otherwise 180; at the diagonals it is the other
        // way round. Ceilings and brick bottoms give 0 in every row.
        float dir_x, previous_x;
        bool matched;
        float add_angle;
        vec2 w2;
    };
    // Worked example: a hit at (3, 3) on the right wall from previous x 2 gives 180 and (-70.7,
    // 70.7), the mirrored path; from -2 it gives 0 and (70.7, -70.7), the exact opposite.
    const rule_case cases[] = {
        {"ceiling straight up bounces straight down",
         {0, 5},
         "ceiling",
         "Untagged",
         "Border",
         0,
         0,
         true,
         0,
         {0, -100}},
        {"ceiling aimed left turns counterclockwise",
         {-3, 3},
         "ceiling",
         "Untagged",
         "Border",
         -3,
         0,
         true,
         0,
         {-diag, -diag}},
        {"brick bottom aimed right turns clockwise",
         {3, 3},
         "e",
         "brick_bottom",
         "Default",
         3,
         0,
         true,
         0,
         {diag, -diag}},
        {"right wall, previous x on the right", {3, 3}, "wall", "Untagged", "Border2", 3, 2, true, 180, {-diag, diag}},
        {"right wall, previous x left of 0", {3, 3}, "wall", "Untagged", "Border2", 3, -2, true, 0, {diag, -diag}},
        {"left wall, previous x on the left (beta)",
         {-3, 3},
         "wall",
         "Untagged",
         "Border1",
         -3,
         -2,
         true,
         0,
         {diag, diag}},
        {"left wall, previous x on the right",
         {-3, 3},
         "wall",
         "Untagged",
         "Border1",
         -3,
         2,
         true,
         180,
         {-diag, -diag}},
        {"previous x of exactly 0 is not left of 0",
         {3, 3},
         "e",
         "brick_right",
         "Default",
         3,
         0,
         true,
         180,
         {-diag, diag}},
        {"brick left edge is a side wall", {-3, 3}, "e", "brick_left", "Default", -3, -1, true, 0, {diag, diag}},
        {"right diagonal right of 0", {3, 3}, "e", "right_cross", "Default", 3, 1, true, 0, {diag, -diag}},
        {"right diagonal right of 0, previous left",
         {3, 3},
         "e",
         "right_cross",
         "Default",
         3,
         -1,
         true,
         180,
         {-diag, diag}},
        {"right diagonal left of 0 turns by -90", {-3, 3}, "e", "right_cross", "Default", -3, 1, true, 0, {-100, 0}},
        {"right diagonal left of 0, previous left",
         {-3, 3},
         "e",
         "right_cross",
         "Default",
         -3,
         -1,
         true,
         180,
         {100, 0}},
        {"left diagonal", {3, 3}, "e", "left_cross", "Default", 3, 1, true, 0, {-diag, -diag}},
        {"left diagonal, previous left", {3, 3}, "e", "left_cross", "Default", 3, -1, true, 180, {diag, diag}},
        {"a wall layer is tested before an edge tag",
         {3, 3},
         "e",
         "brick_bottom",
         "Border1",
         3,
         2,
         true,
         180,
         {-diag, diag}},
        {"the ceiling layer is tested before a diagonal tag",
         {3, 3},
         "e",
         "left_cross",
         "Border",
         3,
         2,
         true,
         0,
         {diag, -diag}},
        {"a collider named bottom never matches", {0, 5}, "bottom", "Untagged", "Border", 0, 0, false, 90, {}},
        {"a brick body matches nothing", {0, 5}, "brick", "brick", "Default", 0, 0, false, 90, {}},
        {"an untagged collider matches nothing", {0, 5}, "x", "Untagged", "Default", 0, 0, false, 90, {}},
    };
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.what);
        // 90 is the angle already in force. Matching rows return 0 or 180, so getting 90 back
        // shows that an unmatched hit left it alone.
        const auto r =
            Line_manager::surface_rule(hit_at(c.p, c.name, c.tag, c.layer), {0, 0}, c.dir_x, c.previous_x, 90.f);
        EXPECT_EQ(r.matched, c.matched);
        EXPECT_FLOAT_EQ(r.add_angle, c.add_angle);
        if (c.matched) {
            EXPECT_VEC2_NEAR(r.w2, c.w2);
        }
    }
}

// --- a tiny world of 2D colliders --------------------------------------------------------------

// The aim line object stands at the origin, so W0 = (0, 0) and distances are exact.
struct aim_world {
    engine e;
    game_object* line = nullptr;
    Line_manager* aim = nullptr;

    aim_world() {
        line = &e.create("Line_manager");
        line->set_position({0, 0, plane_z});
        aim = line->add_behaviour<Line_manager>();
        // waypoints is static, so without this a path left by an earlier test would still be
        // there.
        Line_manager::waypoints = {};
    }

    game_object& edge(const char* name, const char* tag, const char* layer, vec2 a, vec2 b,
                      game_object* parent = nullptr) {
        game_object& o = e.create(name, parent);
        o.tag = tag;
        o.layer = layer;
        // A free edge sits at the origin, so a and b are world coordinates; under a parent they
        // are offsets from it. The brick at (0, 5) thus has its bottom edge at y 4.5.
        if (!parent) o.set_position({0, 0, plane_z});
        o.add_collider_2d(collider_shape::make_edge(a, b));
        return o;
    }
    // A square brick body as the template has it: the body's own 2D box and, on a child, the
    // bottom edge lying exactly on the box's bottom face.
    game_object& square_brick(vec2 centre, bool with_bottom_edge) {
        game_object& b = e.create("brick");
        b.tag = "brick";
        b.set_position({centre.x, centre.y, plane_z});
        b.add_collider_2d(collider_shape::make_box({1, 1}));
        // Box and edge are hit at the same distance, so a trace must pass the body, which has no
        // rule, and still take the edge.
        if (with_bottom_edge) edge("brick_bottom", "brick_bottom", "Default", {-0.5f, -0.5f}, {0.5f, -0.5f}, &b);
        return b;
    }
    void ceiling(float y) { edge("ceiling", "Untagged", "Border", {-40, y}, {40, y}); }
};

TEST(aim_line_trace, hits_are_scanned_nearest_first_until_one_matches) {
    struct scan_case {
        const char* what;
        std::function<void(aim_world&)> build;
        vec2 aim;
        vec2 w1_before, w2_before;
        vec2 w1, w2;
        float add_angle;
    };
    const vec2 kept1{1, 1}, kept2{-1, -1};
    const scan_case cases[] = {
        {"a nearer 'bottom' and the brick body are passed for the brick's bottom edge",
         [](aim_world& w) {
             // On the Border layer this edge would be a ceiling at y 2; its name is what makes the
             // scan go on.
             w.edge("bottom", "Untagged", "Border", {-5, 2}, {5, 2});
             w.square_brick({0, 5}, true);
             w.ceiling(8);
         },
         {0, 1},
         kept1,
         kept2,
         {0, 4.5f},
         {0, -100},
         0},
        {"nothing it knows: a straight 10-unit line and no bounce",
         [](aim_world& w) {
             // Neither the wire at y 3 nor the body's lower face at 5.5 has a rule, so both end
             // points go to 10 units along the aim and the angle stays 90.
             w.edge("wire", "Untagged", "Default", {-5, 3}, {5, 3});
             w.square_brick({0, 6}, false);
         },
         {0, 1},
         kept1,
         kept2,
         {0, 10},
         {0, 10},
         90},
        {"nothing crossed: the last path stays", [](aim_world&) {}, {0, 1}, kept1, kept2, kept1, kept2, 90},
        {"a surface beyond 30 units is out of reach",
         [](aim_world& w) { w.ceiling(30.5f); },
         {0, 1},
         kept1,
         kept2,
         kept1,
         kept2,
         90},
        {"without a nearer hit the previous frame's x picks the wall's angle",
         [](aim_world& w) {
             // With nothing in between, the stored bounce point's x of -2 counts as the previous
             // x, and below 0 gives angle 0.
             w.edge("wall", "Untagged", "Border2", {3, -10}, {3, 10});
         },
         {3, 3},
         {-2, 0},
         kept2,
         {3, 3},
         {diag, -diag},
         0},
        {"an unmatched nearer hit moves the previous x before the wall is judged",
         [](aim_world& w) {
             // The line crosses the wire at (1, 1) first, so the previous x becomes 1 instead of
             // -2, and the wall then gives 180 and a bounce to the upper left.
             w.edge("wire", "Untagged", "Default", {1, -5}, {1, 5});
             w.edge("wall", "Untagged", "Border2", {3, -10}, {3, 10});
         },
         {3, 3},
         {-2, 0},
         kept2,
         {3, 3},
         {-diag, diag},
         180},
    };
    for (const scan_case& c : cases) {
        SCOPED_TRACE(c.what);
        aim_world w;
        c.build(w);
        // Set after the world exists, since its constructor clears the waypoints. The odd start
        // (9, 9) shows that trace() writes the start itself, even when nothing is crossed and the
        // other two points stay.
        Line_manager::waypoints = {vec2{9, 9}, c.w1_before, c.w2_before};
        w.aim->addAngle = 90.f;

        w.aim->trace(c.aim);

        EXPECT_VEC2_NEAR(Line_manager::waypoints[0], (vec2{0, 0}));
        EXPECT_VEC2_NEAR(Line_manager::waypoints[1], c.w1);
        EXPECT_VEC2_NEAR(Line_manager::waypoints[2], c.w2);
        EXPECT_FLOAT_EQ(w.aim->addAngle, c.add_angle);
    }
}

TEST(aim_line_dots, dots_sit_0_4_apart_from_each_segment_start_and_only_within_it) {
    for (const bool with_template : {true, false}) {
        SCOPED_TRACE(with_template ? "pointer template" : "plain dots");
        aim_world w;
        if (with_template)
            w.e.res().add_template({"pointer", "Untagged", [](game_object& o) { o.sprite().sprite = "dot"; }, {}, 0});
        w.aim->GeneratePoints();
        ASSERT_EQ(w.aim->pointers.size(), 50u);
        ASSERT_EQ(w.aim->pointers2.size(), 5u);
        for (game_object* d : w.aim->pointers) {
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->parent(), w.line);
            ASSERT_NE(d->sprite_if(), nullptr);
            if (with_template) {
                EXPECT_EQ(d->sprite().sprite, "dot");
            }
        }

        // Counts the visible dots from the front and checks that the rest are hidden, so a gap in
        // the row fails instead of being miscounted.
        auto shown = [](const std::vector<game_object*>& dots) {
            size_t n = 0;
            while (n < dots.size() && dots[n]->sprite().visible) ++n;
            for (size_t i = n; i < dots.size(); ++i) EXPECT_FALSE(dots[i]->sprite().visible) << "dot " << i;
            return n;
        };

        // Exactly 10 long: the dot that would sit on the end is left out.
        Line_manager::waypoints = {vec2{0, 0}, vec2{0, 10}, vec2{0, 10}};
        // 10 / 0.4 gives dots 0 to 24, the last at 24 * 0.4 = 9.6. The second segment starts and
        // ends at the same point, so it gets none.
        w.aim->GeneratePositionsPoints();
        EXPECT_EQ(shown(w.aim->pointers), 25u);
        EXPECT_EQ(shown(w.aim->pointers2), 0u);
        EXPECT_VEC3_NEAR(w.aim->pointers[24]->position(), (vec3{0, 9.6f, 0}));

        // The layout hides what the previous one showed before placing anything.
        Line_manager::waypoints = {vec2{0, 0}, vec2{0, 4.5f}, vec2{0, -100}};
        // 4.5 / 0.4 = 11.25, so dots 0 to 11 fit, the last at 4.4, and dots 12 to 24 of the layout
        // before must go dark. The second segment is 104.5 long and runs out of dots at five.
        w.aim->GeneratePositionsPoints();
        EXPECT_EQ(shown(w.aim->pointers), 12u);
        EXPECT_EQ(shown(w.aim->pointers2), 5u);
        for (size_t k = 0; k < 5; ++k)
            EXPECT_VEC3_NEAR(w.aim->pointers2[k]->position(), (vec3{0, 4.5f - 0.4f * static_cast<float>(k), 0}));

        w.aim->HidePoints();
        EXPECT_EQ(shown(w.aim->pointers), 0u);
        EXPECT_EQ(shown(w.aim->pointers2), 0u);
    }
}

TEST(aim_line_slider, the_slider_passes_through_diagonals_and_its_dots_lag_one_call) {
    // The log is shared between tests; lines from an earlier one would satisfy the contains()
    // checks below.
    vb::log().clear();
    aim_world w;
    slider_script* sl = w.e.create("slider").add_behaviour<slider_script>();
    w.aim->slider = sl;
    w.edge("diagonal", "right_cross", "Default", {2, 4}, {4, 2});
    w.ceiling(8);
    w.aim->GeneratePoints();

    w.aim->trace({3, 3});  // the finger's line bounces off the diagonal
    EXPECT_VEC2_NEAR(Line_manager::waypoints[1], (vec2{3, 3}));

    // Straight up misses the diagonal, which starts at x 2, and meets the ceiling at y 8. That is
    // 8 / 0.4 = 20 dots, so pointers[19], at 7.6, is lit. send_pos keeps its z, while lastMousePos
    // is flattened to 0.
    w.aim->slider_projectile({0, 5, -10});  // the first drag event: flag still down
    EXPECT_EQ(w.aim->send_pos, (vec3{0, 5, -10}));
    EXPECT_EQ(w.aim->lastMousePos, (vec3{0, 5, 0}));
    EXPECT_VEC2_NEAR(Line_manager::waypoints[1], (vec2{0, 8}));
    EXPECT_TRUE(w.aim->pointers[19]->sprite().visible);
    EXPECT_TRUE(vb::log().contains("slider_mod1:::::::::::::::::dir::::::::"));
    EXPECT_TRUE(vb::log().contains("slider_mod1:::::::::::::::::::::send_pos::::"));

    // With the flag up, the dots show the path of the previous call while the waypoints already
    // hold the new one.
    sl->drag_false = true;
    w.aim->slider_projectile({3, 3, -10});  // through the diagonal, up to the ceiling
    // trace() stopped at (3, 3); this path goes on to the ceiling. Laid out on it, dot 5 would be
    // near (1.41, 1.41), whereas the old path has it at 5 * 0.4 = 2 straight up.
    EXPECT_VEC2_NEAR(Line_manager::waypoints[1], (vec2{8, 8}));
    // The dots still show the straight-up path of the call before.
    EXPECT_VEC2_NEAR(w.aim->pointers[5]->position().xy(), (vec2{0, 2}));
    EXPECT_TRUE(w.aim->pointers[19]->sprite().visible);
}

// --- every frame -------------------------------------------------------------------------------

// The camera shows 60 px per unit with the origin at the screen centre (270, 480); the game
// manager and the shot controller are there only to be read, so neither runs.
struct aim_frame_world : aim_world {
    game_manager* gm = nullptr;
    ball_controller* bc = nullptr;

    aim_frame_world() {
        game_object& cam = e.create("Main Camera");
        // The size is half the view's height: 8 units over 480 px is the 60 px per unit that
        // px_of() uses.
        cam.add_camera().orthographic_size = 8.f;
        gm = e.create("game_manager").add_behaviour<game_manager>();
        gm->set_enabled(false);
        // The static instances must point into this world's engine; objects an earlier world left
        // there are gone with its own.
        game_manager::instance = gm;
        gm->tap_to_start_game = true;
        bc = e.create("ball").add_behaviour<ball_controller>();
        bc->set_enabled(false);
        ball_controller::Instance = bc;
        ceiling(5);
        frame();  // the aim line's start: dots made and hidden
    }
    // Screen y grows downwards, hence the minus: world (1, 2) is pixel (330, 360).
    static vec2 px_of(vec2 world) { return {270.f + 60.f * world.x, 480.f - 60.f * world.y}; }
    void frame() { e.frame(1.f / 60.f); }
    void press(vec2 world) {
        e.push_input({input_event::pointer_down, px_of(world)});
        frame();
    }
    void move(vec2 world) {
        e.push_input({input_event::pointer_move, px_of(world)});
        frame();
    }
    bool any_dot_shown() const {
        for (const auto* dots : {&aim->pointers, &aim->pointers2})
            for (game_object* d : *dots)
                if (d->sprite().visible) return true;
        return false;
    }
};

TEST(aim_line_frame, a_press_on_the_field_traces_to_the_finger_and_the_release_hides_the_line) {
    aim_frame_world w;
    ASSERT_EQ(w.aim->pointers.size(), 50u);
    EXPECT_FALSE(w.any_dot_shown());

    w.press({1, 2});
    EXPECT_TRUE(w.aim->draw);
    EXPECT_VEC3_NEAR(w.aim->send_pos, (vec3{1, 2, plane_z}));
    EXPECT_VEC3_NEAR(w.aim->dir, (vec3{1, 2, 0}));
    // From (0, 0) through (1, 2) the line reaches the ceiling at y 5 with x = 5 / 2 = 2.5: the
    // finger sets the direction, not the length.
    EXPECT_VEC2_NEAR(Line_manager::waypoints[1], (vec2{2.5f, 5}));
    EXPECT_TRUE(w.aim->pointers[0]->sprite().visible);

    // A finger at rest leaves the dots alone.
    w.aim->pointers[0]->sprite().visible = false;
    w.frame();
    EXPECT_TRUE(w.aim->startAnim);
    EXPECT_FALSE(w.aim->pointers[0]->sprite().visible);
    w.move({2, 2});
    EXPECT_FALSE(w.aim->startAnim);
    EXPECT_TRUE(w.aim->pointers[0]->sprite().visible);
    EXPECT_VEC3_NEAR(w.aim->send_pos, (vec3{2, 2, plane_z}));

    // While time runs slow or stands still the aim point is not taken from the finger; the
    // kept point is the flattened one, so only x and y carry over.
    w.e.set_time_scale(0.5f);
    // At normal speed send_pos would become (3, 1); at half speed it stays at (2, 2).
    w.move({3, 1});
    EXPECT_VEC2_NEAR(w.aim->send_pos.xy(), (vec2{2, 2}));
    w.e.set_time_scale(1.f);

    w.e.push_input({input_event::pointer_up, aim_frame_world::px_of({2, 2})});
    w.frame();
    EXPECT_FALSE(w.aim->draw);
    EXPECT_FALSE(w.any_dot_shown());
}

TEST(aim_line_frame, a_press_arms_the_line_only_when_nothing_holds_the_shot) {
    struct hold_case {
        const char* what;
        std::function<void(aim_frame_world&)> hold;
        bool draws;
    };
    const hold_case cases[] = {
        {"nothing holds it", [](aim_frame_world&) {}, true},
        {"the shot is in flight", [](aim_frame_world& w) { w.bc->current_ball_state = ball_state::fire; }, false},
        {"a panel holds the game", [](aim_frame_world& w) { w.gm->game_play = true; }, false},
        {"the board is not ready", [](aim_frame_world& w) { w.gm->tap_to_start_game = false; }, false},
        {"the shop is open",
         [](aim_frame_world& w) {
             game_object& shop = w.e.create("shop_panel");
             // The shop holds the shot through this flag on its script, not by the panel object
             // existing, as the next row shows.
             shop.add_behaviour<shop_panel_script>()->is_panel_true = true;
             w.gm->shop_panel = &shop;
         },
         false},
        {"a shop panel without its script does not hold it",
         [](aim_frame_world& w) { w.gm->shop_panel = &w.e.create("shop_panel"); }, true},
        {"the slider is being dragged",
         [](aim_frame_world& w) {
             w.aim->slider = w.e.create("slider").add_behaviour<slider_script>();
             // Set means the slider is being dragged, whatever the name suggests.
             w.aim->slider->drag_false = true;
         },
         false},
    };
    for (const hold_case& c : cases) {
        SCOPED_TRACE(c.what);
        aim_frame_world w;
        // Applied after the world's own first frame and before the press, whose frame is the one
        // that reads these conditions.
        c.hold(w);
        w.press({1, 2});
        EXPECT_EQ(w.aim->draw, c.draws);
        EXPECT_EQ(w.any_dot_shown(), c.draws);
    }
}

}  // namespace
}  // namespace vb
