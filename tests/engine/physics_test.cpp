#include "engine/physics.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics_world_fixture.h"

namespace {

using namespace vb;
namespace tw = vb::test_world;

constexpr float frame_seconds = 1.f / 60.f;

enum class ev { collision_enter, collision_exit, trigger_enter, trigger_exit };

// Writes down every contact and trigger event its object gets; `react` runs after the note,
// from inside the dispatch, like a game handler would.
class event_log final : public behaviour {
public:
    struct entry {
        ev kind;
        game_object* other;
    };
    std::vector<entry> seen;
    std::function<void(ev, game_object&)> react;

    void on_collision_enter(game_object& o) override { note(ev::collision_enter, o); }
    void on_collision_exit(game_object& o) override { note(ev::collision_exit, o); }
    void on_trigger_enter(game_object& o) override { note(ev::trigger_enter, o); }
    void on_trigger_exit(game_object& o) override { note(ev::trigger_exit, o); }

private:
    void note(ev kind, game_object& o) {
        seen.push_back({kind, &o});
        if (react) react(kind, o);
    }
};

void run_frames(engine& e, int frames) {
    for (int i = 0; i < frames; ++i) e.frame(frame_seconds);
}

vec2 velocity_of(const game_object& o) { return o.body()->velocity().xy(); }

vec2 dir_deg(float deg) { return {std::cos(deg * deg_to_rad), std::sin(deg * deg_to_rad)}; }

vec2 reflect(vec2 v, vec2 n) { return v - n * (2.f * dot(v, n)); }

// Sine of the angle from a to b, or 2 when they point apart: finer near 0 than angle_deg, whose
// float acos cannot tell apart angles under a few hundredths of a degree.
float deviation(vec2 a, vec2 b) {
    const float la = a.length(), lb = b.length();
    if (la < 1e-9f || lb < 1e-9f || dot(a, b) <= 0) return 2.f;
    return std::fabs(a.x * b.y - a.y * b.x) / (la * lb);
}

// A lone brick (or trigger) at `target_at` and a ball aimed at its centre from 1.5 units away.
struct shot {
    engine e;
    game_object* target = nullptr;
    game_object* ball = nullptr;
    event_log* target_log = nullptr;
    event_log* ball_log = nullptr;
    vec2 launch_velocity{};

    static constexpr vec2 target_at{0.f, 3.f};

    void fire(float deg) {
        launch_velocity = dir_deg(deg) * tw::ball_speed;
        ball = &tw::add_ball(e, target_at - dir_deg(deg) * 1.5f, launch_velocity);
        ball_log = ball->add_behaviour<event_log>();
        target_log = target->add_behaviour<event_log>();
    }
};

// --- contact events --------------------------------------------------------------------------

struct bounce_case {
    const char* name;
    int dropped_corner;  // < 0: a square brick
    float shot_deg;
    vec2 face_normal;
};

void PrintTo(const bounce_case& c, std::ostream* os) { *os << c.name; }

class Bounce : public testing::TestWithParam<bounce_case> {};

TEST_P(Bounce, OneEnterAndOneExitOnBothSidesAndTheSpeedIsKept) {
    const bounce_case& c = GetParam();
    shot s;
    s.target = &tw::add_brick(s.e, {shot::target_at, c.dropped_corner}, "brick");
    s.fire(c.shot_deg);
    run_frames(s.e, 40);

    for (auto [log, other] : {std::pair{s.ball_log, s.target}, std::pair{s.target_log, s.ball}}) {
        ASSERT_EQ(log->seen.size(), 2u);
        EXPECT_EQ(log->seen[0].kind, ev::collision_enter);
        EXPECT_EQ(log->seen[1].kind, ev::collision_exit);
        EXPECT_EQ(log->seen[0].other, other);
        EXPECT_EQ(log->seen[1].other, other);
    }
    const vec2 v = velocity_of(*s.ball);
    EXPECT_NEAR(v.length(), tw::ball_speed, 1e-3f);
    EXPECT_LT(angle_deg(v, reflect(s.launch_velocity, c.face_normal)), 0.5f);
}

const float inv_sqrt2 = 1.f / std::sqrt(2.f);
INSTANTIATE_TEST_SUITE_P(
    Physics, Bounce,
    testing::Values(bounce_case{"square_bottom_straight_up", -1, 90.f, {0, -1}},
                    bounce_case{"square_bottom_at_60", -1, 60.f, {0, -1}},
                    bounce_case{"square_left_face", -1, 15.f, {-1, 0}},
                    bounce_case{"triangle_hypotenuse_down_left", 0, 70.f, {-inv_sqrt2, -inv_sqrt2}},
                    bounce_case{"triangle_hypotenuse_down_right", 1, 110.f, {inv_sqrt2, -inv_sqrt2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where two bricks meet, Box2D also sees the inner corner of the brick the ball is not over: a
// ghost vertex contact that tilts the bounce. Shots landing a hair either side of the seam must
// leave as off one flat face, along a row and up a column alike (no shot runs flatter than the
// least angle the layer keeps, which would bend it on its own).
TEST(PhysicsSeam, AShotOnTheSeamOfTwoBricksBouncesAsOffOneFlatFace) {
    struct seam {
        const char* name;
        vec2 brick_a, brick_b, normal, along;
    };
    const float h = 0.5f * tw::cell;
    const seam seams[] = {{"row", {-h, 3}, {h, 3}, {0, -1}, {1, 0}},
                          {"column", {0, 3 - h}, {0, 3 + h}, {-1, 0}, {0, 1}}};
    for (const seam& sm : seams)
        for (float incidence_deg : {20.f, 60.f, 95.f, 120.f, 160.f})
            for (float offset : {-0.003f, -0.001f, 0.f, 0.001f, 0.003f, 0.01f}) {
                SCOPED_TRACE(testing::Message()
                             << sm.name << ", " << incidence_deg << " deg, " << offset << " off the seam");
                engine e;
                tw::add_brick(e, {sm.brick_a, -1}, "a");
                tw::add_brick(e, {sm.brick_b, -1}, "b");
                const vec2 seam_point = (sm.brick_a + sm.brick_b) * 0.5f + sm.normal * h;
                const vec2 centre_at_hit = seam_point + sm.along * offset + sm.normal * tw::ball_radius;
                const float a = incidence_deg * deg_to_rad;
                const vec2 d = sm.normal * -std::sin(a) + sm.along * std::cos(a);
                game_object& ball = tw::add_ball(e, centre_at_hit - d * 1.5f, d * tw::ball_speed);
                run_frames(e, 20);
                EXPECT_LT(angle_deg(velocity_of(ball), reflect(d, sm.normal)), 0.1f);
            }
}

// Box2D's default restitution threshold (1 u/s) would let a ball that grazes a side wall stick to
// it and run along it; the layer's threshold of 0 keeps even a 2 degree graze a bounce.
TEST(PhysicsSeam, AGrazingHitOnASideWallStillBounces) {
    for (float deg : {88.f, 92.f}) {
        SCOPED_TRACE(testing::Message() << deg << " deg");
        engine e;
        const float side = deg < 90.f ? 1.f : -1.f;
        tw::add_wall(e, {{side * 1.5f, 5}, {1, 10}}, "wall");
        const vec2 d = dir_deg(deg);
        const vec2 at_wall{side * (1.f - tw::ball_radius), 3};
        game_object& ball = tw::add_ball(e, at_wall - d * 1.5f, d * tw::ball_speed);
        run_frames(e, 20);
        EXPECT_LT(angle_deg(velocity_of(ball), {-d.x, d.y}), 0.1f);
    }
}

// --- trigger events --------------------------------------------------------------------------

struct trigger_case {
    const char* name;
    bool on_child;
};
void PrintTo(const trigger_case& c, std::ostream* os) { *os << c.name; }

class Trigger : public testing::TestWithParam<trigger_case> {};

// With `on_child`, the sensor sits on a child of an object that is moved into place after the
// sensor was made: the child's body must follow, and `other` is the child, not its parent.
TEST_P(Trigger, PassingThroughGivesOneEnterThenOneExitAndNoDeflection) {
    const bool on_child = GetParam().on_child;
    shot s;
    event_log* parent_log = nullptr;
    if (on_child) {
        game_object& parent = s.e.create("pickup");
        parent.set_position({-3, -3, tw::plane_z});
        parent_log = parent.add_behaviour<event_log>();
        s.target = &s.e.create("zone", &parent);
        s.target->add_collider(collider_shape::make_box({1, 1}), true);
        parent.set_position({shot::target_at.x, shot::target_at.y, tw::plane_z});
    } else {
        s.target = &s.e.create("zone");
        s.target->set_position({shot::target_at.x, shot::target_at.y, tw::plane_z});
        s.target->add_collider(collider_shape::make_box({1, 1}), true);
    }
    s.fire(80.f);
    const vec2 start = s.ball->position().xy();
    run_frames(s.e, 40);

    for (auto [log, other] : {std::pair{s.ball_log, s.target}, std::pair{s.target_log, s.ball}}) {
        ASSERT_EQ(log->seen.size(), 2u);
        EXPECT_EQ(log->seen[0].kind, ev::trigger_enter);
        EXPECT_EQ(log->seen[1].kind, ev::trigger_exit);
        EXPECT_EQ(log->seen[0].other, other);
        EXPECT_EQ(log->seen[1].other, other);
    }
    if (parent_log) {
        EXPECT_TRUE(parent_log->seen.empty());
    }
    EXPECT_LT(deviation(velocity_of(*s.ball), s.launch_velocity), 1e-5f);
    const vec2 travelled = s.ball->position().xy() - start;
    EXPECT_LT(deviation(travelled, s.launch_velocity), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Trigger,
                         testing::Values(trigger_case{"on_own_object", false}, trigger_case{"on_moved_child", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- switching off ---------------------------------------------------------------------------

struct switch_off_case {
    const char* name;
    bool trigger;
    bool on_child;
    std::function<void(game_object&, bool)> set_on;  // applied to the object owning the collider
};

void object_on(game_object& o, bool on) { o.set_active(on); }
void parent_on(game_object& o, bool on) { o.parent()->set_active(on); }
void collider_on(game_object& o, bool on) { o.get_collider()->set_enabled(on); }

void PrintTo(const switch_off_case& c, std::ostream* os) { *os << c.name; }

class SwitchOff : public testing::TestWithParam<switch_off_case> {
protected:
    shot s;
    void SetUp() override {
        const switch_off_case& c = GetParam();
        game_object* holder = c.on_child ? &s.e.create("holder") : nullptr;
        s.target = &s.e.create("target", holder);
        s.target->set_position({shot::target_at.x, shot::target_at.y, tw::plane_z});
        s.target->set_local_scale({tw::cell, tw::cell, 1});
        s.target->add_collider(collider_shape::make_box({1, 1}), c.trigger);
    }
};

TEST_P(SwitchOff, BeforehandTheBallPassesThroughWithoutEvents) {
    GetParam().set_on(*s.target, false);
    s.fire(80.f);
    run_frames(s.e, 40);
    EXPECT_TRUE(s.ball_log->seen.empty());
    EXPECT_TRUE(s.target_log->seen.empty());
    EXPECT_LT(deviation(velocity_of(*s.ball), s.launch_velocity), 1e-5f);
    EXPECT_GT(s.ball->position().y, shot::target_at.y + 1.f);
}

// The switch happens from the target's own enter handler, while the contact is live: the
// contact ends because of the switch, so neither side may ever hear of its end.
TEST_P(SwitchOff, InMidContactNoExitIsEverDelivered) {
    const switch_off_case& c = GetParam();
    s.fire(80.f);
    // Added after the reacting one: the object is off by the time its turn comes.
    event_log* later_log = s.target->add_behaviour<event_log>();
    bool switched = false;
    s.target_log->react = [&](ev kind, game_object&) {
        if (kind != ev::collision_enter && kind != ev::trigger_enter) return;
        c.set_on(*s.target, false);
        switched = true;
    };
    run_frames(s.e, 40);
    ASSERT_TRUE(switched);
    const ev enter = c.trigger ? ev::trigger_enter : ev::collision_enter;
    for (event_log* log : {s.ball_log, s.target_log}) {
        ASSERT_EQ(log->seen.size(), 1u);
        EXPECT_EQ(log->seen[0].kind, enter);
    }
    EXPECT_TRUE(later_log->seen.empty());

    // Back on once the ball is far away: the old contact must not come back as an event.
    s.target_log->react = nullptr;
    c.set_on(*s.target, true);
    run_frames(s.e, 20);
    EXPECT_EQ(s.ball_log->seen.size(), 1u);
    EXPECT_EQ(s.target_log->seen.size(), 1u);
    EXPECT_TRUE(later_log->seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Physics, SwitchOff,
                         testing::Values(switch_off_case{"trigger_object", true, false, object_on},
                                         switch_off_case{"trigger_parent", true, true, parent_on},
                                         switch_off_case{"trigger_collider", true, false, collider_on},
                                         switch_off_case{"brick_object", false, false, object_on},
                                         switch_off_case{"brick_parent", false, true, parent_on},
                                         switch_off_case{"brick_collider", false, false, collider_on}),
                         [](const auto& info) { return std::string(info.param.name); });

// A switched-off object has no body in Box2D at all; switched on, its body is made again from
// its components. Whatever it had (a velocity Box2D gave it in a bounce) or was given while off
// must be what it flies with: a ball bounces off a brick, is switched off, changed while off,
// then switched on again.
struct while_off_case {
    const char* name;
    std::function<void(game_object&)> change;  // applied while the ball is off
    // `bounced`: the velocity the bounce left it with; `seen`: events heard before the switch.
    std::function<void(engine&, game_object&, vec2 bounced, const event_log&, size_t seen)> check;
};
void PrintTo(const while_off_case& c, std::ostream* os) { *os << c.name; }

class WhileOff : public testing::TestWithParam<while_off_case> {};

constexpr vec2 off_at{0.f, 1.f};

TEST_P(WhileOff, TheBallComesBackWithWhatItHadAndWasGiven) {
    engine e;
    // A brick whose underside is 0.25 above the ball.
    game_object& brick = e.create("brick");
    brick.set_position({off_at.x, off_at.y + 0.25f + 0.5f * tw::cell, tw::plane_z});
    brick.set_local_scale({tw::cell, tw::cell, 1});
    brick.add_collider(collider_shape::make_box({1, 1}));
    const vec2 launch = dir_deg(60.f) * tw::ball_speed;
    game_object& ball = tw::add_ball(e, off_at, launch);
    event_log& log = *ball.add_behaviour<event_log>();
    for (int i = 0; i < 30 && velocity_of(ball).y > 0; ++i) e.frame(frame_seconds);
    const vec2 bounced = velocity_of(ball);
    ASSERT_LT(bounced.y, 0.f) << "the ball never met the brick";
    run_frames(e, 2);  // clear of the brick
    const size_t seen = log.seen.size();
    ball.set_active(false);
    run_frames(e, 3);
    GetParam().change(ball);
    ball.set_active(true);
    GetParam().check(e, ball, bounced, log, seen);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, WhileOff,
    testing::Values(while_off_case{"keeps_its_velocity", [](game_object&) {},
                                   [](engine& e, game_object& ball, vec2 bounced, const event_log&, size_t) {
                                       EXPECT_EQ(velocity_of(ball), bounced);
                                       const vec2 from = ball.position().xy();
                                       e.frame(frame_seconds);
                                       EXPECT_LT(deviation(ball.position().xy() - from, bounced), 1e-4f);
                                   }},
                    while_off_case{"moved_flies_from_there",
                                   [](game_object& ball) {
                                       ball.set_position({3.f, 2.f, tw::plane_z});
                                   },
                                   [](engine& e, game_object& ball, vec2 bounced, const event_log&, size_t) {
                                       e.frame(frame_seconds);
                                       const vec2 step = ball.position().xy() - vec2{3.f, 2.f};
                                       EXPECT_NEAR(step.length(), tw::ball_speed * frame_seconds, 1e-3f);
                                       EXPECT_LT(deviation(step, bounced), 1e-4f);
                                   }},
                    while_off_case{"given_a_velocity_takes_it",
                                   [](game_object& ball) {
                                       ball.body()->set_velocity({-2.f, -1.f, 0});
                                   },
                                   [](engine& e, game_object& ball, vec2, const event_log&, size_t) {
                                       EXPECT_EQ(velocity_of(ball), (vec2{-2.f, -1.f}));
                                       e.frame(frame_seconds);
                                       EXPECT_NEAR(velocity_of(ball).length(), vec2(-2.f, -1.f).length(), 1e-4f);
                                   }},
                    while_off_case{"given_gravity_falls",
                                   [](game_object& ball) {
                                       ball.body()->set_velocity({0, 0, 0});
                                       ball.body()->set_use_gravity(true);
                                   },
                                   [](engine& e, game_object& ball, vec2, const event_log&, size_t) {
                                       const float y = ball.position().y;
                                       run_frames(e, 30);
                                       EXPECT_LT(velocity_of(ball).y, -4.f);
                                       EXPECT_LT(ball.position().y, y - 1.f);
                                   }},
                    while_off_case{"grown_reaches_the_brick",
                                   [](game_object& ball) {
                                       ball.body()->set_velocity({0, 0, 0});
                                       ball.set_position({off_at.x, off_at.y, tw::plane_z});  // 0.15 short of the brick
                                       ball.set_local_scale({4.f, 4.f, 1.f});
                                   },
                                   [](engine& e, game_object&, vec2, const event_log& log, size_t seen) {
                                       run_frames(e, 2);
                                       ASSERT_GT(log.seen.size(), seen);
                                       EXPECT_EQ(log.seen[seen].kind, ev::collision_enter);
                                   }},
                    while_off_case{"collider_switched_off_meets_nothing",
                                   [](game_object& ball) {
                                       ball.body()->set_velocity({0, 0, 0});
                                       ball.set_position({off_at.x, off_at.y, tw::plane_z});  // 0.15 short of the brick
                                       ball.set_local_scale({4.f, 4.f, 1.f});
                                       ball.get_collider()->set_enabled(false);
                                   },
                                   [](engine& e, game_object&, vec2, const event_log& log, size_t seen) {
                                       run_frames(e, 2);
                                       EXPECT_EQ(log.seen.size(), seen);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- balls among balls -----------------------------------------------------------------------

struct group_case {
    const char* name;
    int group;
};
void PrintTo(const group_case& c, std::ostream* os) { *os << "collision group " << c.group; }

class BallGroups : public testing::TestWithParam<group_case> {};

// Group 0 is the control: the same two shots do collide, so the crossing really is a hit. The
// balls get their group in the two orders game code may use: on a live fixture, and before a
// rigid body is added (the fixture is then rebuilt from the stored group).
TEST_P(BallGroups, OnlyANegativeGroupLetsCrossingBallsPassThrough) {
    const int group = GetParam().group;
    engine e;
    const vec2 va = dir_deg(45.f) * tw::ball_speed, vb = dir_deg(135.f) * tw::ball_speed;
    game_object& a = tw::add_ball(e, {-1, 1}, va, "a");
    a.get_collider()->set_group(group);
    game_object& b = e.create("b");
    b.set_position({1, 1, tw::plane_z});
    b.add_collider(collider_shape::make_circle(tw::ball_radius)).set_group(group);
    b.add_rigid_body().set_velocity({vb.x, vb.y, 0});
    event_log* log_a = a.add_behaviour<event_log>();
    event_log* log_b = b.add_behaviour<event_log>();
    run_frames(e, 15);

    const bool pass = group < 0;
    EXPECT_EQ(log_a->seen.empty(), pass);
    EXPECT_EQ(log_b->seen.empty(), pass);
    EXPECT_EQ(deviation(velocity_of(a), va) < 1e-5f, pass);
    EXPECT_EQ(deviation(velocity_of(b), vb) < 1e-5f, pass);
}

INSTANTIATE_TEST_SUITE_P(Physics, BallGroups, testing::Values(group_case{"negative", -1}, group_case{"zero", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a full volley ---------------------------------------------------------------------------

// Which brick covers a point of the board, by cell; -2 where there is none.
class brick_grid {
public:
    brick_grid() : cells_(columns_ * rows_, -2) {
        for (const tw::brick_cell& c : tw::brick_cells()) {
            int col = 0, row = 0;
            if (cell_of(c.center, col, row)) cells_[row * columns_ + col] = c.dropped_corner;
        }
    }
    // True when the point lies inside a brick's outline by more than `depth`.
    bool inside(vec2 p, float depth) const {
        int col = 0, row = 0;
        if (!cell_of(p, col, row)) return false;
        const int dropped = cells_[row * columns_ + col];
        if (dropped == -2) return false;
        const vec2 centre{-tw::half_width + tw::cell * (col + 0.5f), tw::ceiling_y - tw::cell * (row + 0.5f)};
        const vec2 q = (p - centre) / tw::cell;  // unit cell frame
        const float d = depth / tw::cell;
        if (std::fabs(q.x) > 0.5f - d || std::fabs(q.y) > 0.5f - d) return false;
        if (dropped < 0) return true;
        // The hypotenuse runs between the two corners next to the dropped one.
        static constexpr vec2 corner[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        const vec2 away = corner[dropped] * -1.f;  // points into the triangle
        return dot(q, away.normalized()) > d;
    }

private:
    static constexpr int columns_ = tw::columns;
    static constexpr int rows_ = 26;
    bool cell_of(vec2 p, int& col, int& row) const {
        col = static_cast<int>(std::floor((p.x + tw::half_width) / tw::cell));
        row = static_cast<int>(std::floor((tw::ceiling_y - p.y) / tw::cell));
        return col >= 0 && col < columns_ && row >= 0 && row < rows_;
    }
    std::vector<int> cells_;
};

TEST(PhysicsVolley, HundredBallsKeepSpeedStayInTheFieldAndNeverRunFlat) {
    engine e;
    tw::board board = tw::build_board(e, 100);
    ASSERT_EQ(board.bricks.size(), static_cast<size_t>(tw::brick_count));
    const brick_grid grid;
    const float flat_sin = std::sin(3.f * deg_to_rad);
    std::vector<float> flat_seconds(board.balls.size(), 0.f);
    float longest_flat = 0;
    int speed_faults = 0, escapes = 0, buried = 0;

    for (int f = 0; f < 3600; ++f) {
        e.frame(frame_seconds);
        for (size_t i = 0; i < board.balls.size(); ++i) {
            const game_object& ball = *board.balls[i];
            const vec2 v = velocity_of(ball), p = ball.position().xy();
            if (std::fabs(v.length() - tw::ball_speed) > 1e-3f && speed_faults++ < 5)
                ADD_FAILURE() << ball.name << " at frame " << f << " has speed " << v.length();
            if (!tw::inside_field(p) && escapes++ < 5)
                ADD_FAILURE() << ball.name << " left the field at frame " << f << ": " << p.x << ", " << p.y;
            if (grid.inside(p, 0.02f) && buried++ < 5)
                ADD_FAILURE() << ball.name << " is inside a brick at frame " << f << ": " << p.x << ", " << p.y;
            flat_seconds[i] = std::fabs(v.y) < flat_sin * v.length() ? flat_seconds[i] + frame_seconds : 0.f;
            longest_flat = std::max(longest_flat, flat_seconds[i]);
        }
    }
    EXPECT_EQ(speed_faults, 0);
    EXPECT_EQ(escapes, 0);
    EXPECT_EQ(buried, 0);
    EXPECT_LE(longest_flat, 2.f);
    const physics_stats& st = e.physics().stats();
    EXPECT_EQ(st.steps, 7200u);
    std::printf("[ volley   ] %llu seam contacts disabled, %llu events dispatched\n",
                static_cast<unsigned long long>(st.seam_contacts_disabled),
                static_cast<unsigned long long>(st.events_dispatched));
}

// --- line cast -------------------------------------------------------------------------------

struct expected_hit {
    const char* name;
    vec2 point;
};

struct cast_case {
    const char* name;
    vec2 from, to;
    std::vector<expected_hit> hits;
};

void PrintTo(const cast_case& c, std::ostream* os) { *os << c.name; }

// Made out of distance order so the cast has to sort, and scaled so the shapes must follow. Only
// "crate", "wedge" and "post" are visible to it: the rest are switched off, muted, on the contact
// world only, or off the line.
class PhysicsLineCast : public testing::Test {
protected:
    engine e;
    game_object& make(const char* name, vec2 at, const collider_shape& shape, const char* tag = "Untagged",
                      const char* layer = "Default") {
        game_object& o = e.create(name);
        o.tag = tag;
        o.layer = layer;
        o.set_position({at.x, at.y, tw::plane_z});
        o.add_collider_2d(shape);
        return o;
    }
    void SetUp() override {
        make("post", {6, 0}, collider_shape::make_circle(0.25f), "pole", "Posts").set_local_scale({2, 2, 1});
        game_object& solid = e.create("solid");
        solid.set_position({1, 0, tw::plane_z});
        solid.add_collider(collider_shape::make_box({1, 1}));
        make("muted", {5.5f, 0}, collider_shape::make_box({0.4f, 0.4f})).get_collider_2d()->set_enabled(false);
        // Scale 2 on a unit triangle: its hypotenuse y = x - 4 crosses the line at x = 4.
        make("wedge", {4, 0}, collider_shape::make_polygon(tw::unit_outline(3)), "ramp", "Ramps")
            .set_local_scale({2, 2, 1});
        make("asleep", {3, 0}, collider_shape::make_box({0.5f, 0.5f})).set_active(false);
        make("crate", {2, 0}, collider_shape::make_box({0.5f, 0.25f}), "box", "Props").set_local_scale({2, 4, 1});
        make("sideline", {3, 2}, collider_shape::make_box({1, 1}));
    }
};

class LineCast : public PhysicsLineCast, public testing::WithParamInterface<cast_case> {};

TEST_P(LineCast, ReportsTheVisibleCollidersNearestFirst) {
    const cast_case& c = GetParam();
    const std::vector<cast_hit>& hits = e.physics().line_cast_all(c.from, c.to);
    ASSERT_EQ(hits.size(), c.hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(c.hits[i].name);
        EXPECT_EQ(hits[i].name, c.hits[i].name);
        ASSERT_NE(hits[i].object, nullptr);
        EXPECT_EQ(hits[i].object->name, c.hits[i].name);
        EXPECT_EQ(hits[i].tag, hits[i].object->tag);
        EXPECT_EQ(hits[i].layer, hits[i].object->layer);
        EXPECT_NEAR(hits[i].point.x, c.hits[i].point.x, 1e-4f);
        EXPECT_NEAR(hits[i].point.y, c.hits[i].point.y, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, LineCast,
    testing::Values(
        cast_case{"left_to_right", {0, 0}, {10, 0}, {{"crate", {1.5f, 0}}, {"wedge", {4, 0}}, {"post", {5.5f, 0}}}},
        cast_case{"right_to_left", {10, 0}, {0, 0}, {{"post", {6.5f, 0}}, {"wedge", {5, 0}}, {"crate", {2.5f, 0}}}},
        cast_case{"from_inside_the_crate", {2, 0}, {10, 0}, {{"wedge", {4, 0}}, {"post", {5.5f, 0}}}},
        cast_case{"stopping_short", {0, 0}, {3, 0}, {{"crate", {1.5f, 0}}}},
        cast_case{"down_through_the_wedge", {4.5f, 3}, {4.5f, -3}, {{"wedge", {4.5f, 0.5f}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsLineCast, ReportsTagLayerAndTheFaceNormal) {
    const auto& hits = e.physics().line_cast_all({0, 0}, {10, 0});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].tag, "box");
    EXPECT_EQ(hits[0].layer, "Props");
    EXPECT_NEAR(hits[0].normal.x, -1.f, 1e-5f);
    EXPECT_NEAR(hits[0].fraction, 0.15f, 1e-5f);
    EXPECT_EQ(hits[1].tag, "ramp");
    EXPECT_EQ(hits[1].layer, "Ramps");
    EXPECT_NEAR(hits[1].normal.x, -inv_sqrt2, 1e-4f);
    EXPECT_NEAR(hits[1].normal.y, inv_sqrt2, 1e-4f);
    EXPECT_EQ(hits[2].layer, "Posts");
}

TEST_F(PhysicsLineCast, SeesObjectsWhereTheyAreNowAndOnceSwitchedOnOrUnmuted) {
    e.find("post")->set_position({8, 0, tw::plane_z});
    game_object& asleep = *e.find_including_inactive("asleep");
    asleep.set_position({3.5f, 0, tw::plane_z});  // moved while off
    asleep.set_active(true);
    e.find("muted")->get_collider_2d()->set_enabled(true);
    e.find("crate")->set_active(false);
    e.find("wedge")->get_collider_2d()->set_enabled(false);

    const auto& hits = e.physics().line_cast_all({0, 0}, {10, 0});
    std::vector<std::string> names;
    for (const cast_hit& h : hits) names.emplace_back(h.name);
    ASSERT_EQ(names, (std::vector<std::string>{"asleep", "muted", "post"}));
    EXPECT_NEAR(hits[0].point.x, 3.25f, 1e-4f);
    EXPECT_NEAR(hits[1].point.x, 5.3f, 1e-4f);
    EXPECT_NEAR(hits[2].point.x, 7.5f, 1e-4f);
}

// Points that Box2D cannot take (it asserts on them, release builds too): a cast with such an end
// casts nothing, and the same points as positions or velocities leave a body where it was.
TEST_F(PhysicsLineCast, ACastWithANonFiniteOrOverflowingEndCastsNothing) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    constexpr float huge = 3e38f;  // finite, but the cast's length does not fit in a float
    const struct {
        vec2 from, to;
    } rows[] = {
        {{0, 0}, {nan, 0}},  {{0, 0}, {0, nan}},    {{nan, nan}, {10, 0}},   {{0, 0}, {inf, 0}},
        {{0, 0}, {0, -inf}}, {{-inf, 0}, {inf, 0}}, {{-huge, 0}, {huge, 0}}, {{0, 0}, {0, huge}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from.x << "," << r.from.y << " -> " << r.to.x << "," << r.to.y);
        EXPECT_TRUE(e.physics().line_cast_all(r.from, r.to).empty());
    }
    EXPECT_EQ(e.physics().line_cast_all({0, 0}, {10, 0}).size(), 3u);  // and the world still answers
}

TEST(PhysicsGuard, NonFinitePositionsAndVelocitiesLeaveABodyWhereItWas) {
    const float nan = std::nanf("");
    constexpr float inf = std::numeric_limits<float>::infinity();
    const vec2 bad[] = {{nan, 0}, {0, inf}, {-inf, nan}};
    for (vec2 v : bad) {
        SCOPED_TRACE(testing::Message() << v.x << "," << v.y);
        engine e;
        game_object& ball = tw::add_ball(e, {0, 1}, {0, tw::ball_speed});
        game_object& post = e.create("post");
        post.set_position({2, 2, tw::plane_z});
        post.add_collider(collider_shape::make_box({1, 1}));
        run_frames(e, 2);
        const vec2 ball_at = ball.position().xy();
        ball.body()->set_velocity({v.x, v.y, 0});
        post.set_position({v.x, v.y, tw::plane_z});
        game_object& late = e.create("late");  // a body first made at a bad place
        late.set_position({v.x, v.y, tw::plane_z});
        late.add_collider(collider_shape::make_circle(0.5f));
        run_frames(e, 30);
        EXPECT_GT(ball.position().y, ball_at.y + 5.f);  // still flying upwards at its speed
        EXPECT_NEAR(velocity_of(ball).length(), tw::ball_speed, 1e-3f);
        EXPECT_TRUE(e.physics().line_cast_all({v.x, v.y}, {1, 1}).empty());
    }
}

}  // namespace

// The cast world is never simulated; colliders switched on and off there for a long game (pooled
// bricks are, every turn) must not leave anything behind in Box2D.
TEST_F(PhysicsLineCast, CastCollidersSwitchedOnAndOffForLongKeepNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "ASan's allocator keeps its own books";
#endif
    game_object& crate = *e.find("crate");
    auto cycle = [&](int n) {
        for (int i = 0; i < n; ++i) {
            crate.set_active(false);
            crate.set_active(true);
            e.frame(1.f / 60);
        }
    };
    // Heap in use, counting the big blocks malloc maps on their own.
    auto in_use = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    cycle(1000);
    const size_t warm = in_use();
    cycle(100000);
    EXPECT_LT(in_use(), warm + 64 * 1024);
    EXPECT_EQ(e.physics().line_cast_all({0, 0}, {10, 0}).size(), 3u);
}
