// The in-play boosters on the real play scene, pressed through their HUD buttons.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>
#include <vector>

#include "bricks/brick_health_manager.h"
#include "gameplay/play_state_dump.h"
#include "scenes/play_fixture.h"
#include "shop/shop_panel_script.h"

namespace vb::testing {
namespace {

constexpr vec2 straight_up{0.f, 2.f};

// The cast to a reference throws if the engine's audio is not the silent one, so a wrong setup
// fails instead of counting nothing. The count covers everything played so far, so callers compare
// a before and an after.
int clicks(engine& e) {
    const auto& plays = dynamic_cast<silent_audio&>(e.audio()).plays;
    return static_cast<int>(
        std::count_if(plays.begin(), plays.end(), [](const auto& p) { return p.clip == "button_click"; }));
}

// The behaviour is used without a check, so pass only objects that carry a brick_health_manager.
// It also works on a brick that has been switched off.
int health(const game_object* brick) { return brick->get_behaviour<brick_health_manager>()->brick_health; }

// A booster button's stock label is its child 0; the coin icon is the label's child 0.
std::string stock_text(const game_object* button) { return label_text(button->child(0)); }
// Its own switch: the level HUD's button is inside a hidden view in arcade mode.
bool coin_shown(const game_object* button) { return button->child(0)->child(0)->active_self(); }
bool interactable(const game_object* button) { return button->ui_if()->button->interactable; }

// True only when all five signs agree: panel shown, its script's flag, the two manager flags and a
// stopped clock. A false result says only that at least one of them is missing.
bool shop_open(const game_manager& gm) {
    return shown(gm.shop_panel) && gm.shop_panel->get_behaviour<shop_panel_script>()->is_panel_true &&
           gm.video_reward_add && gm.game_pause && eng().time_scale() == 0.f;
}

// Level 1: bricks of health 3, 5 and 9 side by side, in that order at the head of the board list.
void start_reducer_level(play_fixture& f, int stock, int coins) {
    // Both maps are keyed by cell: the first gives the kind of brick, the second its health, so
    // {2, 9} puts health 9 on cell 2.
    f.write_level(1, map_text("STARS 10/10\n", {{0, 1}, {1, 1}, {2, 1}}), map_text("", {{0, 3}, {1, 5}, {2, 9}}));
    // Stock and coins are saved before the scene starts, so it comes up with them in place.
    f.e->prefs().set_int(keys::brick_score_reducer, stock);
    f.e->prefs().set_int(keys::coin, coins);
    f.start("yes", 1);
    // ASSERT macros need a void function, and a failure leaves this helper, not the test that
    // called it.
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    ASSERT_EQ(f.gm().bricks_in_scene.size(), 3u);
}

// --- brick-score reducer ------------------------------------------------------------------------

struct payment_case {
    const char* name;
    int stock, coins;
    // True when stock or coins pay for the booster, false when the press opens the shop instead.
    bool works;
    int coins_after;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of payment_case.
void PrintTo(const payment_case& c, std::ostream* os) { *os << c.name; }

class reducer_payment : public ::testing::TestWithParam<payment_case> {};

// One unit of stock or 100 coins buys the same result: 5 comes off each brick, so 3 and 5 are
// cleared and 9 drops to 4. With 99 coins nothing is taken and the board stays as it was.
TEST_P(reducer_payment, takes_five_from_every_brick_for_nothing_or_opens_the_shop) {
    const payment_case& c = GetParam();
    play_fixture f;
    start_reducer_level(f, c.stock, c.coins);
    game_manager& gm = f.gm();
    // A copy, because the reducer takes cleared bricks out of the manager's list. They are
    // switched off, not destroyed, so these pointers can still be read after the press.
    const std::vector<game_object*> bricks = gm.bricks_in_scene;
    game_object* button = gm.brick_score_reducer_btn;
    const int clicks_before = clicks(*f.e);

    f.click("brick_score_reducer");

    EXPECT_EQ(clicks(*f.e) - clicks_before, 1);
    EXPECT_EQ(f.e->prefs().get_int(keys::brick_score_reducer), 0);
    EXPECT_EQ(f.e->prefs().get_int(keys::coin), c.coins_after);
    // With no stock left the label shows the price beside the coin; with stock it reads like "X2"
    // and the coin is hidden.
    EXPECT_EQ(stock_text(button), "100");
    EXPECT_TRUE(coin_shown(button));
    EXPECT_EQ(button->anim().fired_count("not_play"), 1);
    if (!c.works) {
        EXPECT_TRUE(shop_open(gm));
        EXPECT_EQ(gm.bricks_in_scene, bricks);
        EXPECT_EQ(health(bricks[0]), 3);
        EXPECT_EQ(health(bricks[1]), 5);
        EXPECT_EQ(health(bricks[2]), 9);
        EXPECT_FALSE(gm.brick_score_reducer_flag);
        // The state dump tells the same story: the shop's first display put it on the coin tab.
        f.frames(1);
        f.e->add_dump_section("", write_play_state);
        const std::string dump = f.e->dump_state();
        // Each part pins a key together with its value, so renaming a key in the dump fails here
        // too.
        for (const char* part :
             {"\"video_reward_add\":true", "\"coin\":99", "\"brick_score_reducer\":0", "\"10_ball_add\":0",
              "\"brick_score_reducer_flag\":false",
              "\"shop\":{\"ball_panel_flag\":false,\"coin_panel_flag\":true,\"is_panel_true\":true,\"video_on\":false}",
              "\"open_panels\":[\"shop_panel\",\"coin_panel\"]"})
            EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
        return;
    }
    EXPECT_FALSE(shown(gm.shop_panel));
    EXPECT_FALSE(bricks[0]->active_self());
    EXPECT_FALSE(bricks[1]->active_self());
    EXPECT_EQ(health(bricks[2]), 4);
    EXPECT_EQ(gm.bricks_in_scene, std::vector<game_object*>{bricks[2]});
    // Bricks cleared by the reducer add nothing to the score.
    EXPECT_EQ(gm.level_score_counter, 0);
    // Go by the value, not the name: the flag is false while bricks remain and true once the board
    // is clear, as the next test shows.
    EXPECT_FALSE(gm.game_play);  // a brick is left: the level goes on
    EXPECT_TRUE(gm.brick_score_reducer_flag);
    EXPECT_TRUE(shown(gm.brick_score_reducerelement));

    // The element and the flag run on separate clocks: by frame 48 the element is hidden, while
    // the flag still holds.
    f.frames(48);  // 0.8 s
    EXPECT_FALSE(shown(gm.brick_score_reducerelement));
    EXPECT_TRUE(gm.brick_score_reducer_flag);
    // 48 + 15 = 63 frames, just past one second.
    f.frames(15);
    EXPECT_FALSE(gm.brick_score_reducer_flag);
}

// The generated names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(boosters, reducer_payment,
                         ::testing::Values(payment_case{"from_stock", 1, 0, true, 0},
                                           payment_case{"for_100_coins", 0, 100, true, 0},
                                           payment_case{"99_coins_open_the_shop", 0, 99, false, 99}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stock goes 3, 2, 2, 1 over the start and three presses: the middle one falls inside the flag's
// second and costs nothing. The last brick goes 9, 4, then is cleared.
TEST(brick_score_reducer, a_second_press_within_a_second_only_clicks_and_a_cleared_board_completes) {
    play_fixture f;
    start_reducer_level(f, 3, 0);
    game_manager& gm = f.gm();
    // Taken before the first press, which shortens the list to this one brick and moves it to
    // index 0.
    game_object* strongest = gm.bricks_in_scene[2];
    f.click("brick_score_reducer");
    ASSERT_EQ(health(strongest), 4);
    f.frames(30);

    const int clicks_before = clicks(*f.e);
    f.click("brick_score_reducer");
    EXPECT_EQ(clicks(*f.e) - clicks_before, 1);
    EXPECT_EQ(health(strongest), 4);
    EXPECT_EQ(f.e->prefs().get_int(keys::brick_score_reducer), 2);
    EXPECT_EQ(stock_text(gm.brick_score_reducer_btn), "X2");
    EXPECT_FALSE(coin_shown(gm.brick_score_reducer_btn));

    // 30 + 31 = 61 frames since the first press, so the reducer answers again.
    f.frames(31);  // past the second
    f.click("brick_score_reducer");
    EXPECT_FALSE(strongest->active_self());
    EXPECT_EQ(f.e->prefs().get_int(keys::brick_score_reducer), 1);
    // The board is clear: the level completes at once, with the one star a score of 0 earns.
    EXPECT_TRUE(gm.game_play);
    EXPECT_EQ(f.e->prefs().get_string(star_key(1, 1)), "filled");
    EXPECT_NE(f.e->prefs().get_string(star_key(1, 2)), "filled");
}

// --- +10 balls ----------------------------------------------------------------------------------

class ten_balls_payment : public ::testing::TestWithParam<payment_case> {};

// Ten balls join the usual four for one volley, then the count, list, label and button all go
// back.
TEST_P(ten_balls_payment, lengthens_the_next_volley_only_or_opens_the_shop) {
    const payment_case& c = GetParam();
    play_fixture f;
    f.e->prefs().set_int(keys::ten_ball_add, c.stock);
    f.e->prefs().set_int(keys::coin, c.coins);
    f.start("no");
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    // This child of the ball is the marker shown while the extra ten are waiting.
    game_object* plus_ten = gm.ball->child(2);

    f.click("extra_ball_add_btn_arcade");

    EXPECT_EQ(f.e->prefs().get_int(keys::ten_ball_add), 0);
    EXPECT_EQ(f.e->prefs().get_int(keys::coin), c.coins_after);
    // Only the arcade button is pressed, but both must show the same stock and state.
    for (game_object* b : {gm.extra_ball_add_btn_arcade, gm.extra_ball_add_btn_level}) {
        EXPECT_EQ(stock_text(b), "100");
        EXPECT_TRUE(coin_shown(b));
        EXPECT_EQ(interactable(b), !c.works);
    }
    EXPECT_EQ(gm.Add_balls, c.works);
    EXPECT_EQ(shown(plus_ten), c.works);
    EXPECT_EQ(shop_open(gm), !c.works);
    // 4 + 10 = 14, already at the press and before any shot; the count and the list must grow
    // together.
    EXPECT_EQ(gm.num_of_extraballs, c.works ? 14 : 4);
    EXPECT_EQ(gm.extra_balls.size(), c.works ? 14u : 4u);
    if (!c.works) return;

    // Shoots once, waits up to 30 seconds for aiming to return, and gives the largest number of
    // balls seen on the way. It uses EXPECT because ASSERT cannot be used in a lambda that returns
    // a value.
    auto volley = [&] {
        size_t most = 0;
        f.shoot(straight_up);
        EXPECT_TRUE(f.run_until(
            [&] {
                most = std::max(most, gm.balls_in_scene.size());
                return f.aiming();
            },
            60 * 30));
        return most;
    };
    EXPECT_EQ(volley(), 14u);
    EXPECT_EQ(gm.num_of_extraballs, 4);
    EXPECT_EQ(gm.extra_balls.size(), 4u);
    EXPECT_FALSE(gm.Add_balls);
    EXPECT_FALSE(shown(plus_ten));
    EXPECT_EQ(label_text(gm.total_balls), "x4");
    EXPECT_TRUE(interactable(gm.extra_ball_add_btn_arcade));
    // A second volley of four shows that the booster was spent on the first.
    EXPECT_EQ(volley(), 4u);
}

INSTANTIATE_TEST_SUITE_P(boosters, ten_balls_payment,
                         ::testing::Values(payment_case{"from_stock", 1, 0, true, 0},
                                           payment_case{"for_100_coins", 0, 100, true, 0},
                                           payment_case{"99_coins_open_the_shop", 0, 99, false, 99}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- fall-down ----------------------------------------------------------------------------------

TEST(ball_fall_down, drops_the_balls_through_the_board_and_ends_the_volley_early) {
    play_fixture f;
    // A strong brick straight above the launch ball and a triangle in the corner.
    f.write_level(1, map_text("STARS 10/10\n", {{7, 1}, {0, 6}}), map_text("", {{7, 900}, {0, 900}}));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();
    // The list follows the cells, not the order given to map_text, so the triangle on cell 0 comes
    // before the brick on cell 7.
    game_object* triangle = gm.bricks_in_scene[0];  // row by row, left to right
    game_object* brick = gm.bricks_in_scene[1];
    ASSERT_EQ(triangle->tag, "triangle_brick1");

    f.shoot(straight_up);
    f.frames(10);  // a handful of the 51 balls are out, none near the board yet
    // Set by hand so that the press has something to switch off.
    gm.power_balls_activate = true;
    const size_t released = gm.balls_in_scene.size();
    // The press must land in mid-release, with some balls out and some still to come, or the
    // checks on stopping the release would prove nothing.
    ASSERT_GT(released, 0u);
    ASSERT_LT(released, 51u);

    f.click("ball_fall_down_btn");

    EXPECT_TRUE(gm.balls_fall_down_activate);
    EXPECT_FALSE(gm.power_balls_activate);
    EXPECT_FALSE(interactable(gm.fall_down_btn));
    // The pending release is cancelled, so the rest of the 51 balls stay unfired.
    EXPECT_FALSE(f.shot().is_invoking("release_ball"));
    EXPECT_EQ(gm.balls_in_scene.size(), released);
    // Sideways and upward speed are both wiped, leaving gravity alone to bring the balls down.
    for (game_object* b : gm.balls_in_scene) {
        EXPECT_EQ(b->body()->velocity().x, 0.f);
        EXPECT_EQ(b->body()->velocity().y, 0.f);
        EXPECT_TRUE(b->body()->use_gravity());
    }
    EXPECT_FALSE(brick->get_collider()->enabled());
    EXPECT_FALSE(triangle->get_collider()->enabled());
    // A triangle has a second collider on its child 1, which must go off as well for balls to
    // pass.
    EXPECT_FALSE(triangle->child(1)->get_collider()->enabled());

    size_t most = released;
    ASSERT_TRUE(f.run_until(
        [&] {
            most = std::max(most, gm.balls_in_scene.size());
            return f.aiming();
        },
        60 * 10));
    // The peak never rose above the number out at the press, so no ball was released later.
    EXPECT_EQ(most, released);
    // Untouched health shows that the balls fell past the brick without a hit.
    EXPECT_EQ(health(brick), 900);
    // Once aiming is back, the colliders and the button must be restored for the next volley.
    EXPECT_FALSE(gm.balls_fall_down_activate);
    EXPECT_TRUE(brick->get_collider()->enabled());
    EXPECT_TRUE(triangle->child(1)->get_collider()->enabled());
    EXPECT_TRUE(interactable(gm.fall_down_btn));
}

}  // namespace
}  // namespace vb::testing
