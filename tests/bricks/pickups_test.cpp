// The pick-ups and line destroyers on the real play scene: their blocking rules called straight
// through the trigger handler, and whole volleys that take them by physics.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/play_layout.h"
#include "bricks/Chance_PowerUp.h"
#include "bricks/add_balls.h"
#include "bricks/both_destroyer.h"
#include "bricks/brick_health_manager.h"
#include "bricks/double_ball.h"
#include "bricks/powerballs_script.h"
#include "bricks/row_column_destroyer.h"
#include "bricks/script.h"
#include "gameplay/object_polling.h"
#include "scenes/play_fixture.h"
#include "shooting/ball_common_script.h"

namespace vb::testing {
namespace {

constexpr float cell = play_layout::cell;
// Level maps number cells as row * 15 + column, so 11 * 15 + 7 is row 11, column 7. Column 7 is
// centred on x = 0, straight above the launch ball, which makes column0_x seven cells to the left
// of that.
constexpr float column0_x = play_layout::column0_x;
constexpr float row11_y = -0.55f;  // the lowest row of a level: 5.5 - 11 x 0.55

// Compares by pointer and ignores whether the object is switched on, so the tests check the list
// and active_self separately.
bool listed(const game_manager& gm, const game_object* o) {
    return std::find(gm.bricks_in_scene.begin(), gm.bricks_in_scene.end(), o) != gm.bricks_in_scene.end();
}

// Matches a whole log line exactly, not a part of it. The log keeps growing until it is cleared,
// so a test that wants only the lines of one call has to clear it first.
bool logged(const std::string& line) {
    const auto& lines = log().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The object must carry a brick_health_manager, because the result is dereferenced unchecked.
// Tests therefore call it on bricks and triangles, not on pick-ups.
int health(const game_object* brick) { return brick->get_behaviour<brick_health_manager>()->brick_health; }

// Returns a reference, so tests can set a ball's flags as well as read them. Works only for
// objects with a ball_common_script; the bare objects made with create() have none.
ball_common_script& marks(game_object* ball) { return *ball->get_behaviour<ball_common_script>(); }

// An arcade scene one frame in: the pool exists, the first row is not placed yet.
struct arcade_board {
    play_fixture f;
    arcade_board() {
        f.start("no");
        f.frames(1);
    }
    game_manager& gm() { return f.gm(); }
    // A pooled object switched on at a world point of the play plane and listed on the board.
    game_object* place(const char* tag, vec2 at) {
        game_object* o = object_polling::instance->get_pooled_object(tag);
        EXPECT_NE(o, nullptr) << tag;
        // EXPECT_NE records the failure but carries on, and gtest's ASSERT macros cannot be used
        // in a function that returns a value, so the null case needs its own exit.
        if (!o) return nullptr;
        // Moved before it is switched on, so the object is never active at the spot it was left
        // in.
        o->set_position({at.x, at.y, play_layout::plane_z});
        o->set_active(true);
        // Balls stay out of bricks_in_scene; ball_in_flight lists them in balls_in_scene instead.
        // The std::string makes this a comparison of text, where two char pointers would compare
        // addresses.
        if (tag != std::string("Extra_Balls")) gm().bricks_in_scene.push_back(o);
        return o;
    }
    // A fired ball standing still away from the board, listed in balls_in_scene.
    game_object* ball_in_flight(float x = -3.f) {
        // y = -4.5 is well below the lowest row at -0.55. Callers that need two balls pass
        // different x values so that they do not overlap.
        game_object* b = place("Extra_Balls", {x, -4.5f});
        // With no velocity the ball stays clear of the board during any frames a test runs, so it
        // touches something only when the test calls the handler itself.
        b->body()->set_velocity({0, 0, 0});
        gm().balls_in_scene.push_back(b);
        return b;
    }
};

// --- blocking tables --------------------------------------------------------------------------

enum class toucher { ball, split_ball, tag_ball, not_a_ball };

// acts and used_up are separate because a blocked pick-up may still be spent: a Chance touched
// while power balls are on does nothing yet leaves the board, while a double_ball touched by a
// split ball does nothing and stays.
struct blocking_case {
    const char* kind;  // the pick-up's tag
    toucher who;
    bool power, chance;
    bool acts;     // the pick-up's effect happens
    bool used_up;  // the pick-up leaves the board
};

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new toucher without a name. The final return covers values outside the enum.
const char* name_of(toucher t) {
    switch (t) {
        case toucher::ball: return "ball";
        case toucher::split_ball: return "split_ball";
        case toucher::tag_ball: return "tag_ball";
        case toucher::not_a_ball: return "not_a_ball";
    }
    return "?";
}

// "Chance_split_ball_power": the pick-up, who touches it, and the volley's flags that are on.
std::string case_name(const blocking_case& c) {
    // gtest needs names that are unique within the suite and made of letters, digits and
    // underscores, so two rows may not share the same kind, toucher and flags.
    return std::string(c.kind) + "_" + name_of(c.who) + (c.power ? "_power" : "") + (c.chance ? "_chance" : "");
}
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// blocking_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const blocking_case& c, std::ostream* os) {
    *os << c.kind << " touched by " << name_of(c.who) << (c.power ? ", power balls on" : "")
        << (c.chance ? ", chance on" : "");
}

class pickup_blocking : public ::testing::TestWithParam<blocking_case> {};

// Calls the pick-up's trigger handlers directly, with no physics, then works out whether the
// effect happened from a trace particular to that kind: a mark on another ball, a ball count, a
// log line or the extra-ball count. That result and the pick-up's presence are compared with the
// table row.
TEST_P(pickup_blocking, acts_or_not_and_is_used_up_or_stays) {
    const blocking_case& c = GetParam();
    arcade_board b;
    game_manager& gm = b.gm();
    game_object* pickup = b.place(c.kind, {0.f, 1.1f});
    // A ball that never touches the pick-up. Chance is judged by the mark on this ball, which
    // shows that the effect reaches balls in flight other than the one that took it.
    game_object* witness = b.ball_in_flight(-3.f);
    // This variable hides the enum of the same name, but toucher::ball below still compiles: a
    // name lookup before :: skips variables.
    game_object* toucher = nullptr;
    if (c.who == toucher::ball || c.who == toucher::split_ball) {
        toucher = b.ball_in_flight(-2.f);
        marks(toucher).double_activate = c.who == toucher::split_ball;
    } else {
        // A bare object with nothing set but its tag, to tell a check of the tag from a check for
        // a real fired ball. Tagged "Ball" it sets off Chance and powerball, but not double_ball
        // or Extra_ball_powerups.
        toucher = &b.f.e->create("toucher");
        toucher->tag = c.who == toucher::tag_ball ? "Ball" : "brick";
    }
    gm.power_balls_activate = c.power;
    gm.chance_balls_activate = c.chance;
    // No volley was shot in this scene, so the stored velocity is set by hand.
    gm.store_velocity = {3, 9, 0};
    const int shown_before = gm.num_of_extraballs;
    const size_t volley_before = gm.extra_balls.size();
    // Already includes the witness, and the toucher when that is a pooled ball, so a double ball
    // that acts takes the count from 2 to 3.
    const size_t flying_before = gm.balls_in_scene.size();
    // The powerball branch looks for lines written by the handler, so anything logged during
    // set-up has to go first.
    log().clear();

    for (auto& bh : pickup->behaviours()) bh->on_trigger_enter(*toucher);

    const std::string kind = c.kind;
    bool acted = false;
    if (kind == "Chance") {
        acted = marks(witness).extra_ball_chance == 2.f;
        if (acted) {
            EXPECT_TRUE(gm.chance_balls_activate);
        }
        // If chance was on beforehand, the flag is true whatever the pick-up does and proves
        // nothing. It is compared only when it started off; the witness's mark decides the other
        // cases.
        if (!c.chance) {
            EXPECT_EQ(gm.chance_balls_activate, acted);
        }
    } else if (kind == "double_ball") {
        acted = gm.balls_in_scene.size() == flying_before + 1;
        EXPECT_EQ(pickup->get_behaviour<double_ball>()->is_active, acted);
        if (acted) {
            EXPECT_TRUE(marks(toucher).double_activate);
        }
    } else if (kind == "powerball") {
        // The log line decides here because the flag cannot: in the case where power balls are
        // already on, it is true with or without the effect.
        acted = logged("POWER BAll Activated : True");
        EXPECT_TRUE(logged("POWER BALL TRIGGRED"));  // for every entering object, ball or not
        if (!c.power) {
            EXPECT_EQ(gm.power_balls_activate, acted);
        }
    } else if (kind == "Extra_ball_powerups") {
        acted = gm.num_of_extraballs == shown_before + 1;
        // The shown number and the list of balls must move together, and when the pick-up is
        // refused neither may move.
        EXPECT_EQ(gm.extra_balls.size(), volley_before + (acted ? 1 : 0));
    }
    EXPECT_EQ(acted, c.acts);
    EXPECT_EQ(pickup->active_self(), !c.used_up);
    EXPECT_EQ(listed(gm, pickup), !c.used_up);
}

// The values after the toucher are power, chance, acts and used_up. For example {"Chance", ball,
// true, false, false, true} runs as Chance_ball_power: power balls are on, so no effect is
// expected, but the pick-up must be gone.
INSTANTIATE_TEST_SUITE_P(pickups, pickup_blocking,
                         ::testing::Values(
                             // chance: blocked by power balls, a split ball, chance already on; used up anyway
                             blocking_case{"Chance", toucher::ball, false, false, true, true},
                             blocking_case{"Chance", toucher::ball, true, false, false, true},
                             blocking_case{"Chance", toucher::split_ball, false, false, false, true},
                             blocking_case{"Chance", toucher::ball, false, true, false, true},
                             blocking_case{"Chance", toucher::tag_ball, false, false, true, true},
                             blocking_case{"Chance", toucher::not_a_ball, false, false, false, false},
                             // double ball: blocked by chance or power (used up); a split ball leaves it standing
                             blocking_case{"double_ball", toucher::ball, false, false, true, true},
                             blocking_case{"double_ball", toucher::ball, false, true, false, true},
                             blocking_case{"double_ball", toucher::ball, true, false, false, true},
                             blocking_case{"double_ball", toucher::split_ball, false, false, false, false},
                             blocking_case{"double_ball", toucher::tag_ball, false, false, false, false},
                             // power ball: blocked by chance, a split ball, power already on; used up anyway
                             blocking_case{"powerball", toucher::ball, false, false, true, true},
                             blocking_case{"powerball", toucher::ball, false, true, false, true},
                             blocking_case{"powerball", toucher::split_ball, false, false, false, true},
                             blocking_case{"powerball", toucher::ball, true, false, false, true},
                             blocking_case{"powerball", toucher::tag_ball, false, false, true, true},
                             blocking_case{"powerball", toucher::not_a_ball, false, false, false, false},
                             // extra ball: never blocked, but only a fired ball takes it
                             blocking_case{"Extra_ball_powerups", toucher::split_ball, true, true, true, true},
                             blocking_case{"Extra_ball_powerups", toucher::tag_ball, false, false, false, false}),
                         [](const auto& info) { return case_name(info.param); });

// --- pick-ups taken by real volleys -----------------------------------------------------------

TEST(pickups_in_play, two_extra_balls_in_one_volley_lengthen_every_later_volley_by_two) {
    play_fixture f;
    // Two extra-ball pick-ups straight above the launch ball; a brick keeps the level open.
    f.write_level(1, map_text("STARS 10/10\n", {{0, 1}, {10 * 15 + 7, 3}, {11 * 15 + 7, 3}}), map_text("", {{0, 900}}));
    // The level is written before the start that plays it, and both use number 1. "yes" starts a
    // level, "no" the arcade board.
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    ASSERT_EQ(gm.bricks_in_scene.size(), 3u);

    f.shoot({0.f, 2.f});
    ASSERT_TRUE(f.run_until([&] { return f.aiming(); }, 60 * 30));
    // The list holds one ball more than the number shown: 52 on the label, 53 in extra_balls.
    EXPECT_EQ(gm.num_of_extraballs, 52);
    EXPECT_EQ(label_text(gm.total_balls), "x52");
    EXPECT_EQ(gm.extra_balls.size(), 53u);
    EXPECT_EQ(gm.bricks_in_scene.size(), 1u);

    // Samples the balls in flight each time the condition is tested and keeps the peak. Reaching
    // 53 proves that the longer list is really fired, not merely stored.
    size_t most_in_flight = 0;
    f.shoot({0.f, 2.f});
    ASSERT_TRUE(f.run_until(
        [&] {
            most_in_flight = std::max(most_in_flight, gm.balls_in_scene.size());
            return f.aiming();
        },
        60 * 30));
    EXPECT_EQ(most_in_flight, 53u);
}

TEST(pickups_in_play, the_double_balls_twin_flies_mirrored_and_starts_unsplit) {
    play_fixture f;
    // A double-ball pick-up in column 9 of the lowest row; the volley is aimed at its centre.
    const vec2 pick_at{column0_x + 9 * cell, row11_y};
    f.write_level(1, map_text("STARS 10/10\n", {{0, 1}, {11 * 15 + 9, 13}}), map_text("", {{0, 900}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    // The pick-up has the higher cell number of the two entries, so it is expected last in the
    // list; the tag check stops the test if that order changes.
    game_object* pickup = gm.bricks_in_scene.back();
    ASSERT_EQ(pickup->tag, "double_ball");

    f.shoot(pick_at);
    // Stops as soon as the pick-up goes, while the twin is still close to where it was born and
    // has not bounced off a wall.
    ASSERT_TRUE(f.run_until([&] { return !pickup->active_self(); }, 120));
    const vec3 v = gm.store_velocity;
    // The search below recognises the twin by its leftward velocity, which works only if the
    // volley itself is clearly moving right.
    ASSERT_GT(v.x, 1.f);
    game_object* twin = nullptr;
    game_object* parent = nullptr;
    for (game_object* b : gm.balls_in_scene) {
        if (b->body()->velocity().x < 0) twin = b;
        if (marks(b).double_activate) parent = b;
    }
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(parent, nullptr);
    EXPECT_NEAR(twin->body()->velocity().x, -v.x, 1e-3f);
    EXPECT_NEAR(twin->body()->velocity().y, v.y, 1e-3f);
    // The limit is a little over one cell of 0.55, leaving room for the distance flown before the
    // check.
    EXPECT_LT((twin->position().xy() - pick_at).length(), 0.6f);  // born beside the pick-up
    // A split ball cannot trigger another double ball, so a twin born with the mark would be
    // barred from the next one.
    EXPECT_FALSE(marks(twin).double_activate);
    EXPECT_EQ(twin->local_scale().x, 0.3f);
    EXPECT_FALSE(listed(gm, pickup));
}

TEST(pickups_in_play, instant_ball_is_big_with_power_balls_and_left_out_by_a_dry_pool) {
    arcade_board b;
    game_manager& gm = b.gm();
    game_object* ball = b.ball_in_flight();
    gm.store_velocity = {4, 10, 0};
    gm.power_balls_activate = true;
    gm.instatiate_instant_ball(ball);
    ASSERT_EQ(gm.balls_in_scene.size(), 2u);
    game_object* twin = gm.balls_in_scene.back();
    // Power balls make the twin one and a half times the usual size: 0.3 x 1.5 = 0.45.
    EXPECT_EQ(twin->local_scale(), (vec3{0.45f, 0.45f, 0.45f}));
    EXPECT_FLOAT_EQ(twin->position().x, ball->position().x + 0.01f);
    EXPECT_FLOAT_EQ(twin->position().y, ball->position().y);

    while (game_object* o = object_polling::instance->get_pooled_object("Extra_Balls")) o->set_active(true);
    // The loop above has switched on every ball the pool would give. This call must cope with
    // getting none and must not list a null, so the count stays at 2.
    gm.instatiate_instant_ball(ball);
    EXPECT_EQ(gm.balls_in_scene.size(), 2u);
}

// --- line destroyers --------------------------------------------------------------------------

// Board pieces around a destroyer, in cells from it, in board-list order.
struct piece {
    // Columns grow to the right and rows upwards here, the reverse of the level maps, where row 11
    // is the lowest. From a destroyer at y = 1.1, a dr of -2 lands at y = 0.
    int dc, dr;
    const char* tag;
    int health;  // bricks only
    int after;   // expected health; 0 or less: destroyed. Pick-ups: ignored, they must stand
};

struct destroyer_case {
    const char* kind;
    std::vector<piece> board;
};

void PrintTo(const destroyer_case& c, std::ostream* os) { *os << c.kind << " among " << c.board.size() << " pieces"; }

class destroyer_pass : public ::testing::TestWithParam<destroyer_case> {};

// Sends one ball entry to the destroyer and compares each piece with its expected health. Pieces
// off the line are there to show that they lose nothing.
TEST_P(destroyer_pass, one_point_to_every_brick_of_its_lines_only) {
    const destroyer_case& c = GetParam();
    arcade_board b;
    game_manager& gm = b.gm();
    const vec2 at{column0_x + 7 * cell, 1.1f};
    game_object* destroyer = b.place(c.kind, at);
    std::vector<game_object*> placed;
    // placed[i] belongs to c.board[i]; the loops below rely on the two sharing an index.
    for (const piece& p : c.board) placed.push_back(b.place(p.tag, {at.x + p.dc * cell, at.y + p.dr * cell}));
    game_object* ball = b.ball_in_flight();
    b.f.frames(1);  // first start of everything placed; arcade bricks take the level as health
    // Has to follow the frame above, since the first start would overwrite a health set earlier.
    // Pick-ups have no brick_health_manager and are passed over.
    for (size_t i = 0; i < c.board.size(); ++i)
        if (auto* h = placed[i]->get_behaviour<brick_health_manager>()) h->brick_health = c.board[i].health;

    for (auto& bh : destroyer->behaviours()) bh->on_trigger_enter(*ball);

    for (size_t i = 0; i < c.board.size(); ++i) {
        const piece& p = c.board[i];
        // A pick-up on the line, such as the Chance three cells above the column destroyer, must
        // be neither switched off nor dropped from the list.
        if (!game_manager::is_brick_kind(p.tag)) {
            EXPECT_TRUE(placed[i]->active_self()) << i;
            EXPECT_TRUE(listed(gm, placed[i])) << i;
        } else if (p.after <= 0) {
            EXPECT_FALSE(placed[i]->active_self()) << i;
        } else {
            EXPECT_EQ(health(placed[i]), p.after) << i;
        }
    }
    // The destroyer itself stays on the board for the rest of the volley.
    EXPECT_TRUE(destroyer->active_self());
    EXPECT_TRUE(listed(gm, destroyer));
}

// In the column case the brick at {0, 1} goes from 1 to 0 and the triangle at {0, -4} from 2 to 1,
// while {1, 1} is one column over and keeps 3. In the row and column case only {2, 2} lies on
// neither line and keeps 2.
INSTANTIATE_TEST_SUITE_P(destroyers, destroyer_pass,
                         ::testing::Values(
                             // Two adjacent entries of health 1 in the column both go in one pass.
                             destroyer_case{"column_destroyer",
                                            {{0, 1, "brick", 1, 0},
                                             {0, -2, "brick", 1, 0},
                                             {1, 1, "brick", 3, 3},
                                             {0, 3, "Chance", 0, 0},
                                             {0, -4, "triangle_brick2", 2, 1}}},
                             destroyer_case{"row_destroyer",
                                            {{-3, 0, "triangle_brick1", 1, 0},
                                             {2, 0, "brick", 2, 1},
                                             {0, 1, "brick", 2, 2},
                                             {4, 0, "powerball", 0, 0}}},
                             // The column ends with the last list entry, a brick of health 1: the pass goes on.
                             destroyer_case{"row_column_destroyer",
                                            {{-1, 0, "brick", 2, 1},
                                             {5, 0, "triangle_brick3", 4, 3},
                                             {2, 2, "brick", 2, 2},
                                             {0, 1, "brick", 3, 2},
                                             {0, -2, "brick", 1, 0}}}),
                         [](const auto& info) { return std::string(info.param.kind); });

TEST(destroyer_beam, shows_while_a_ball_is_inside_and_the_first_to_leave_hides_it) {
    for (const char* kind : {"row_destroyer", "row_column_destroyer"}) {
        SCOPED_TRACE(kind);
        arcade_board b;
        game_object* destroyer = b.place(kind, {0.f, 1.1f});
        game_object* one = b.ball_in_flight(-3.f);
        game_object* two = b.ball_in_flight(-2.f);
        game_object& stone = b.f.e->create("stone");
        stone.tag = "brick";
        b.f.frames(1);
        // One of these is null for each kind, and the lambdas below choose by that. The names
        // cross: the tag row_destroyer carries the row_column_destroyer behaviour, and the tag
        // row_column_destroyer carries both_destroyer.
        auto* single = destroyer->get_behaviour<row_column_destroyer>();
        auto* both = destroyer->get_behaviour<both_destroyer>();
        auto beams_shown = [&] {
            return single ? shown(single->destroyer_object)
                          : shown(both->destroyer_object1) && shown(both->destroyer_object2);
        };
        auto used = [&] { return single ? single->used_obj : both->used_obj; };
        auto enter = [&](game_object& o) {
            for (auto& bh : destroyer->behaviours()) bh->on_trigger_enter(o);
        };
        auto leave = [&](game_object& o) {
            for (auto& bh : destroyer->behaviours()) bh->on_trigger_exit(o);
        };
        EXPECT_FALSE(beams_shown());

        enter(stone);  // not a ball: damage only
        EXPECT_FALSE(used());
        EXPECT_FALSE(beams_shown());

        enter(*one);
        enter(*two);
        b.f.frames(1);
        EXPECT_TRUE(beams_shown());
        EXPECT_TRUE(used());
        leave(*one);
        b.f.frames(1);
        EXPECT_FALSE(beams_shown());  // although `two` is still inside
        // Leaving hides the beam but keeps the used mark, which has to last because a used
        // destroyer is taken off the board only at the end of the volley.
        EXPECT_TRUE(used());
    }
}

TEST(destroyers_in_play, a_row_destroyer_hits_its_row_at_every_entry_and_leaves_at_the_end_of_the_volley) {
    play_fixture f;
    // Row 11: a row destroyer straight above the launch ball, bricks at both ends, a triangle
    // and a star on the row. Row 10 holds a brick off the line; row 0 an untouched column
    // destroyer far to the left.
    constexpr int r11 = 11 * 15;
    f.write_level(
        1,
        map_text("STARS 10/10\n",
                 {{r11 + 7, 11}, {r11 + 0, 1}, {r11 + 14, 1}, {r11 + 12, 6}, {r11 + 3, 4}, {10 * 15, 1}, {1, 10}}),
        map_text("", {{r11 + 0, 500}, {r11 + 14, 500}, {r11 + 12, 500}, {10 * 15, 500}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    f.frames(1);  // the board's first start
    game_manager& gm = f.gm();
    // Looks a piece up by tag and position, with a small tolerance for float arithmetic, and gives
    // null when there is none. The return type is spelled out because a pointer and nullptr would
    // otherwise deduce different types.
    auto find = [&](const char* tag, float x, float y) -> game_object* {
        for (game_object* o : gm.bricks_in_scene)
            if (o->tag == tag && std::fabs(o->position().x - x) < 1e-3f && std::fabs(o->position().y - y) < 1e-3f)
                return o;
        return nullptr;
    };
    game_object* row = find("row_destroyer", 0.f, row11_y);
    game_object* column = find("column_destroyer", column0_x + cell, 5.5f);
    game_object* left = find("brick", column0_x, row11_y);
    game_object* right = find("brick", column0_x + 14 * cell, row11_y);
    game_object* triangle = find("triangle_brick1", column0_x + 12 * cell, row11_y);
    game_object* star = find("Star", column0_x + 3 * cell, row11_y);
    game_object* above = find("brick", column0_x, row11_y + cell);
    for (game_object* o : {row, column, left, right, triangle, star, above}) ASSERT_NE(o, nullptr);
    auto* d = row->get_behaviour<row_column_destroyer>();
    // The two end bricks and the triangle. The star shares the row but is not a target, and the
    // brick one row up is off the line.
    EXPECT_EQ(d->destroy_list.size(), 3u);

    bool listed_while_used = false;
    f.shoot({0.f, 2.f});
    ASSERT_TRUE(f.run_until(
        [&] {
            // Remembers whether the destroyer was ever both used and still listed. Checking only
            // after the volley could not tell removal at the end from removal at the first hit.
            if (d->used_obj) listed_while_used = listed_while_used || listed(gm, row);
            return f.aiming();
        },
        60 * 30));

    // Every ball of the volley goes up through the destroyer and falls back through it from the
    // ceiling: two entries each, one point per entry.
    const int entries = 2 * static_cast<int>(gm.extra_balls.size());
    for (game_object* o : {left, right, triangle}) EXPECT_EQ(health(o), 500 - entries) << o->name;
    EXPECT_EQ(health(above), 500);
    EXPECT_TRUE(star->active_self());
    EXPECT_TRUE(listed_while_used);
    EXPECT_FALSE(row->active_self());
    EXPECT_FALSE(listed(gm, row));
    EXPECT_FALSE(d->used_obj);
    // A destroyer no ball entered stays from volley to volley.
    EXPECT_TRUE(column->active_self());
    EXPECT_TRUE(listed(gm, column));
}

TEST(destroyers_in_play, in_level_mode_the_line_is_fixed_at_start_and_broken_bricks_are_skipped) {
    play_fixture f;
    constexpr int r11 = 11 * 15;
    f.write_level(1, map_text("STARS 10/10\n", {{r11 + 7, 11}, {r11 + 2, 1}, {r11 + 4, 1}, {0, 1}}),
                  map_text("", {{r11 + 2, 1}, {r11 + 4, 3}, {0, 900}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    // The destroyer collects its line in its first start, so destroy_list can be read only after
    // this frame.
    f.frames(1);
    game_manager& gm = f.gm();
    game_object* row = nullptr;
    for (game_object* o : gm.bricks_in_scene)
        if (o->tag == "row_destroyer") row = o;
    ASSERT_NE(row, nullptr);
    auto* d = row->get_behaviour<row_column_destroyer>();
    ASSERT_EQ(d->destroy_list.size(), 2u);
    // Told apart by list order: the brick in column 2 has health 1 and the one in column 4 has
    // health 3. The check that the weak one is switched off after one point confirms the order.
    game_object* weak = d->destroy_list[0];
    game_object* strong = d->destroy_list[1];
    weak->get_behaviour<brick_health_manager>()->take_damage(1, nullptr);
    ASSERT_FALSE(weak->active_self());
    // Read after the weak brick broke, so any points for that are already counted. An unchanged
    // score later means the destroyer did not score the broken brick again.
    const int score = gm.level_score_counter;

    game_object* ball = object_polling::instance->get_pooled_object("Extra_Balls");
    d->on_trigger_enter(*ball);

    // A second hit would have taken it from 0 to -1. The strong brick shows that the pass went on
    // beyond the broken one: 3 - 1 = 2.
    EXPECT_EQ(health(weak), 0);  // skipped, not hit again
    EXPECT_EQ(health(strong), 2);
    EXPECT_EQ(gm.level_score_counter, score);
}

// --- script -----------------------------------------------------------------------------------

TEST(contact_script, one_point_to_the_brick_touched_and_nothing_during_fall_down) {
    enum class touched { brick, cross_collider, triangle, pick_up };
    struct script_case {
        touched what;
        bool fall_down;
        int brick_after, triangle_after;
    };
    // Both pieces start at 3. Touching the triangle's cross_collider child costs the triangle a
    // point just as touching the triangle itself does, and with fall_down set the same touches
    // leave both at 3.
    const script_case cases[] = {
        {touched::brick, false, 2, 3},   {touched::cross_collider, false, 3, 2}, {touched::triangle, false, 3, 2},
        {touched::pick_up, false, 3, 3}, {touched::brick, true, 3, 3},           {touched::cross_collider, true, 3, 3},
    };
    for (const script_case& c : cases) {
        // Packs the case into one number for failure messages: tens for what was touched, units
        // for fall_down. The cross collider during fall down reads 1 * 10 + 1 = 11.
        SCOPED_TRACE(static_cast<int>(c.what) * 10 + c.fall_down);
        arcade_board b;
        game_object* brick = b.place("brick", {-2.f, 1.f});
        game_object* triangle = b.place("triangle_brick3", {2.f, 1.f});
        game_object* pick = b.place("Chance", {0.f, 1.f});
        game_object& holder = b.f.e->create("contact_script");
        auto* s = holder.add_behaviour<script>();
        // Lets the script pick up its manager, checked next, and gets the bricks' first start over
        // before their health is set to 3.
        b.f.frames(1);
        ASSERT_EQ(s->manager, game_manager::instance);
        brick->get_behaviour<brick_health_manager>()->brick_health = 3;
        triangle->get_behaviour<brick_health_manager>()->brick_health = 3;
        b.gm().balls_fall_down_activate = c.fall_down;
        game_object* other = c.what == touched::brick            ? brick
                             : c.what == touched::cross_collider ? triangle->find_child("cross_collider")
                             : c.what == touched::triangle       ? triangle
                                                                 : pick;
        ASSERT_NE(other, nullptr);
        s->on_collision_enter(*other);
        EXPECT_EQ(health(brick), c.brick_after);
        EXPECT_EQ(health(triangle), c.triangle_after);
        EXPECT_TRUE(logged("collider..................................." + other->tag));
    }
}

}  // namespace
}  // namespace vb::testing
