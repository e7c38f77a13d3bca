// The shot: volley size and release, the launch-area and height rules of the aim, the count
// label, and the return of the balls through the catcher.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shot_fixture.h"

namespace {

using vb::ball_state;
using vb::vec2;
using vb::vec3;
using namespace vb::shot_test;

// Compares whole lines, so a longer log line that merely contains the text does not count. The
// search covers everything logged since the last clear.
bool logged(const std::string& line) {
    for (std::string_view l : vb::log().lines())
        if (l == line) return true;
    return false;
}

// --- the volley ---------------------------------------------------------------------------------

TEST(shot_volley, level_mode_fires_51_balls_while_the_label_shows_50) {
    shot_scene s(vb::keys::mode_level, 60);
    s.settle();
    EXPECT_EQ(s.gm->extra_balls.size(), 51u);
    EXPECT_EQ(vb::label_text(s.label), "x50");

    s.tap_and_release({0.f, 5.f});
    // The release is a repeating timed call, so its end marks the moment the last ball has left.
    // The count of 51 checked next also needs every ball to be still in flight then.
    ASSERT_TRUE(s.run_until([&] { return !s.bc->is_invoking("release_ball"); }));
    EXPECT_EQ(s.gm->balls_in_scene.size(), 51u);
    EXPECT_EQ(s.bc->counter, 0);
    EXPECT_FALSE(vb::shown(s.label));  // hidden while the volley is out
}

// One row per kind of volley. The expected count after 30 ms follows from the gap between balls:
// 0.02 s fits once into 0.03 s, giving the first ball plus one, while 0.04 s does not fit yet.
struct release_case {
    const char* name;
    bool power;
    size_t balls_after_30ms;  // 0.02 s apart: 2; 0.04 s apart: 1
    float scale;
    float lift;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const release_case& c, std::ostream* os) { *os << c.name; }

class shot_release : public ::testing::TestWithParam<release_case> {};

TEST_P(shot_release, power_balls_leave_slower_higher_and_bigger_and_end_with_the_last_ball) {
    const release_case& c = GetParam();
    shot_scene s(vb::keys::mode_level);
    s.settle();
    // The length of this list sets how many balls a volley fires. Four is enough to look at the
    // state just before the last ball and just after it.
    s.gm->extra_balls.resize(4);
    s.gm->power_balls_activate = c.power;

    // The frame is shorter than either release gap, so no frame lets out two balls. That makes the
    // exact counts of 1, 3 and 4 below observable.
    s.tap_and_release({0.f, 5.f}, 0.015f);
    ASSERT_EQ(s.gm->balls_in_scene.size(), 1u);
    vb::game_object& first = *s.gm->balls_in_scene[0];
    EXPECT_FLOAT_EQ(first.position().y, launch_y + c.lift);
    EXPECT_FLOAT_EQ(first.local_scale().x, c.scale);
    const vec3 v = first.body()->velocity();
    EXPECT_NEAR(v.x, 0.f, 1e-4f);
    // The launch speed is 15 for both kinds: power changes the gap, the size and the starting
    // height, but not the velocity.
    EXPECT_NEAR(v.y, 15.f, 1e-4f);

    s.run(2, 0.015f);
    EXPECT_EQ(s.gm->balls_in_scene.size(), c.balls_after_30ms);

    // Stopping at three of four balls catches a power flag that is dropped too early, which would
    // turn the rest of the volley into plain balls.
    ASSERT_TRUE(s.run_until([&] { return s.gm->balls_in_scene.size() == 3; }, 60, 0.015f));
    EXPECT_EQ(s.gm->power_balls_activate, c.power) << "cleared before the last ball left";
    ASSERT_TRUE(s.run_until([&] { return s.gm->balls_in_scene.size() == 4; }, 60, 0.015f));
    EXPECT_FALSE(s.gm->power_balls_activate);
    EXPECT_FALSE(s.bc->is_invoking("release_ball"));
}

INSTANTIATE_TEST_SUITE_P(shot, shot_release,
                         ::testing::Values(release_case{"plain", false, 2, vb::play_layout::ball_scale, 0.f},
                                           release_case{"power", true, 1, 0.45f, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the aim ------------------------------------------------------------------------------------

struct launch_area_case {
    const char* name;
    float aim_y;
    bool fires;
};
void PrintTo(const launch_area_case& c, std::ostream* os) { *os << c.name; }

class shot_launch_area : public ::testing::TestWithParam<launch_area_case> {};

TEST_P(shot_launch_area, a_touch_aim_must_lie_strictly_above_ball_bg) {
    const launch_area_case& c = GetParam();
    shot_scene s(vb::keys::mode_level);
    s.settle();
    // Settling may have logged lines of its own; after the clear, a match can come from this tap
    // alone.
    vb::log().clear();

    s.tap_and_release({1.f, c.aim_y});
    // Both lines are expected whether or not the shot fires, which shows that the release was
    // handled and that a refused aim was turned down by the height rule, not by a lost touch.
    EXPECT_TRUE(logged("1...lauchedFalse"));
    EXPECT_TRUE(logged("2..............."));
    EXPECT_EQ(s.bc->current_ball_state, c.fires ? ball_state::fire : ball_state::aim);
    EXPECT_EQ(s.bc->is_invoking("release_ball"), c.fires);
    EXPECT_EQ(s.launch->sprite().visible, !c.fires);
    // Either way the touch is spent: the next shot needs a new press.
    EXPECT_FALSE(s.bc->ball_release_flag);
    EXPECT_FALSE(s.bc->touch_screen);
}

INSTANTIATE_TEST_SUITE_P(shot, shot_launch_area,
                         ::testing::Values(launch_area_case{"level_with_ball_bg", ball_bg_y, false},
                                           launch_area_case{"just_above", ball_bg_y + 0.01f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// `p_y` is the height of the aim point after any raising, and `dir` the unit direction from the
// launch ball to that point.
struct clamp_case {
    const char* name;
    bool slider;
    vec2 aim;
    float p_y;
    vec2 dir;
    bool sprite_visible;  // the touch release hides the launch ball; the slider has done so itself
};
void PrintTo(const clamp_case& c, std::ostream* os) { *os << c.name; }

class shot_height_clamp : public ::testing::TestWithParam<clamp_case> {};

TEST_P(shot_height_clamp, a_low_aim_is_raised_to_the_marker_or_to_the_slider_floor) {
    const clamp_case& c = GetParam();
    shot_scene s(vb::keys::mode_level);
    s.settle();
    // The aim is written straight into `send_pos` and the release handler called by hand, so no
    // touch input or frame step comes between the aim and the result.
    s.aim->send_pos = {c.aim.x, c.aim.y, -10.f};
    if (c.slider)
        s.bc->Release_mouse_by_slider(s.launch);
    else
        s.bc->Release_mouse(s.launch);

    EXPECT_NEAR(s.bc->p.y, c.p_y, 1e-4f);
    // Raising changes the height of the point but keeps its x. For the aim (8, -5.8) the point
    // lies at x = 9.99; lifted to -4.2 it is 2 above the launch ball, and (9.99, 2) normalised is
    // (0.9805, 0.1963).
    EXPECT_NEAR(s.bc->dir.x, c.dir.x, 1e-3f);
    EXPECT_NEAR(s.bc->dir.y, c.dir.y, 1e-3f);
    EXPECT_EQ(s.launch->sprite().visible, c.sprite_visible);
    // Every case fires, including the slider aim at y = -6.0: a low slider aim is raised, not
    // refused.
    EXPECT_EQ(s.bc->current_ball_state, ball_state::fire);
}

// Aim (8, -5.8) from (0, -6.2): 10 units along it end at y = -5.70.
INSTANTIATE_TEST_SUITE_P(
    shot, shot_height_clamp,
    ::testing::Values(clamp_case{"touch_to_marker", false, {8.f, -5.8f}, estimate_y, {0.9976f, 0.0699f}, false},
                      clamp_case{"slider_to_floor", true, {8.f, -5.8f}, -4.2f, {0.9805f, 0.1963f}, true},
                      clamp_case{"slider_below_launch_area", true, {-8.f, -6.0f}, -4.2f, {-0.9805f, 0.1963f}, true},
                      clamp_case{"slider_high_aim_untouched", true, {0.f, 5.f}, 3.8f, {0.f, 1.f}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct label_case {
    const char* name;
    float launch_x;
    float label_x;
};
void PrintTo(const label_case& c, std::ostream* os) { *os << c.name; }

class shot_count_label : public ::testing::TestWithParam<label_case> {};

TEST_P(shot_count_label, sits_on_the_side_toward_the_middle_and_keeps_its_height) {
    const label_case& c = GetParam();
    shot_scene s(vb::keys::mode_level);
    s.settle();
    s.launch->set_position({c.launch_x, launch_y, plane_z});
    s.bc->ball_fun();  // the aim step places the label
    const vec3 lp = s.label->local_position();
    // The offset is local to the label's parent. A launch ball at exactly x = 0 counts as the
    // right side, so its label goes left; -0.01 already flips it.
    EXPECT_FLOAT_EQ(lp.x, c.label_x);
    EXPECT_FLOAT_EQ(lp.y, label_start.y);
    EXPECT_FLOAT_EQ(lp.z, label_start.z);
}

INSTANTIATE_TEST_SUITE_P(shot, shot_count_label,
                         ::testing::Values(label_case{"centre_goes_left", 0.f, -1.5f},
                                           label_case{"right_goes_left", 2.5f, -1.5f},
                                           label_case{"just_left_goes_right", -0.01f, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the return ---------------------------------------------------------------------------------

TEST(shot_return, the_first_collected_ball_fixes_the_launch_x_and_a_chance_ball_only_bounces) {
    shot_scene s(vb::keys::mode_level);
    s.settle();
    // No shot is fired here, so the test sets by hand the state a volley in flight would have:
    // firing, with no ball collected yet.
    s.bc->current_ball_state = ball_state::fire;
    s.stoper->first_ball_touch = false;
    // Nearest first: the chance ball lands first, then `first`, then `later`.
    vb::game_object& chance = s.ball_in_flight({2.5f, -5.0f}, {0.f, -15.f});
    vb::game_object& first = s.ball_in_flight({-3.f, -3.0f}, {0.f, -15.f});
    vb::game_object& later = s.ball_in_flight({1.5f, -1.0f}, {0.f, -15.f});
    auto* marks = chance.get_behaviour<vb::ball_common_script>();
    // The mark counts down over one bounce: 2 before the catcher, 1 on touching it, 0 on leaving
    // it. A marked ball turns back into play instead of being collected.
    marks->extra_ball_chance = 2.f;

    // Frames of half a physics step, so the touch and the leaving never land in one frame.
    ASSERT_TRUE(s.run_until([&] { return marks->extra_ball_chance != 2.f; }, 240, frame_seconds / 4));
    EXPECT_EQ(marks->extra_ball_chance, 1.f);
    EXPECT_FALSE(s.stoper->first_ball_touch) << "a bouncing chance ball is not collected";
    EXPECT_FLOAT_EQ(s.launch->position().x, 0.f);

    ASSERT_TRUE(s.run_until([&] { return !first.active_self(); }, 60));
    EXPECT_FLOAT_EQ(s.launch->position().x, -3.f);
    EXPECT_FLOAT_EQ(s.launch->position().y, launch_y);
    // The first collected ball moves the shot from fire to wait, while the others are still out.
    EXPECT_EQ(s.bc->current_ball_state, ball_state::wait);
    EXPECT_EQ(marks->extra_ball_chance, 0.f) << "leaving the catcher spends the mark";
    EXPECT_TRUE(chance.active_self());
    // The label reads 50 less the balls still in the scene: two are out here, giving 48, and after
    // the next return one is out, giving 49.
    EXPECT_EQ(vb::label_text(s.label), "x48");

    ASSERT_TRUE(s.run_until([&] { return !later.active_self(); }, 120));
    EXPECT_FLOAT_EQ(s.launch->position().x, -3.f) << "only the first collected ball moves the launch ball";
    // This ball came down at x = 1.5, so ending at -3 proves that it travelled to the new launch
    // position before being switched off.
    EXPECT_NEAR(later.position().x, -3.f, 1e-5f) << "a collected ball glides home before it goes";
    ASSERT_EQ(s.gm->balls_in_scene.size(), 1u);
    EXPECT_EQ(s.gm->balls_in_scene[0], &chance);
    EXPECT_EQ(vb::label_text(s.label), "x49");
}

TEST(shot_return, a_volley_of_one_ball_ends_the_shot_and_advances_the_board) {
    shot_scene s(vb::keys::mode_level);
    // The ball is shot straight up and needs something to send it back down to the catcher.
    s.add_ceiling(0.f);
    // A brick kind on the board keeps the level from completing; it has no collider to hit.
    vb::game_object& row = s.e.create("brick");
    row.tag = "brick";
    row.set_position({3.f, 3.f, plane_z});
    s.settle();
    s.gm->bricks_in_scene.push_back(&row);
    // With a single ball, the first one collected is also the last, so one return must both fix
    // the launch position and end the shot.
    s.gm->extra_balls.resize(1);

    s.tap_and_release({0.f, 5.f});
    ASSERT_EQ(s.gm->balls_in_scene.size(), 1u);
    // The pointer is kept because the ball is taken off `balls_in_scene` when it returns; the
    // object itself stays alive, inactive.
    vb::game_object* fired = s.gm->balls_in_scene[0];
    ASSERT_TRUE(s.run_until([&] { return s.bc->current_ball_state == ball_state::aim; }));
    EXPECT_FALSE(fired->active_self());
    EXPECT_TRUE(s.gm->balls_in_scene.empty());
    // The flag is set again once the shot is over; the test above had to clear it to imitate a
    // volley in flight.
    EXPECT_TRUE(s.stoper->first_ball_touch);
    EXPECT_TRUE(s.launch->sprite().visible);
    EXPECT_NEAR(s.launch->position().x, 0.f, 1e-3f);
    EXPECT_TRUE(vb::shown(s.label));
    // The full count is shown again even though the test cut `extra_balls` to one entry.
    EXPECT_EQ(vb::label_text(s.label), "x50");
    EXPECT_LT(row.position().y, 3.f) << "the board did not advance";
    // A release leaves this flag false, so its return to true shows that the board accepts a new
    // touch.
    EXPECT_TRUE(s.bc->touch_screen);
    EXPECT_FALSE(s.gm->game_play);
}

}  // namespace
