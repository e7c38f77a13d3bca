// Brick damage from fired balls, in the real play scene: a volley fired straight up into a column
// of bricks, with every contact end between a ball and a brick counted on the balls themselves.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "bricks/brick_health_manager.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

// Counts, per brick, the contact ends of the ball it sits on. Lives on the pooled balls, after
// ball_common_script, so it sees every end, also the one that breaks the brick.
struct contact_end_counter final : behaviour {
    std::map<const game_object*, int>* ends = nullptr;
    void on_collision_exit(game_object& other) override {
        if (ends && game_manager::is_brick_kind(other.tag)) ++(*ends)[&other];
    }
};

enum class expected_damage { one_per_end, whole_health_at_first_end, none };

struct damage_case {
    const char* name;
    std::map<int, int> column_health;  // row -> health, in the column above the launch ball
    bool power_balls;
    // Applied once the board is ready, before the shot: may move the bricks or set flags.
    void (*before_shot)(game_manager&);
    // Applied just after the release, while the first ball climbs.
    void (*after_release)(game_manager&);
    expected_damage expected;
};
void PrintTo(const damage_case& c, std::ostream* os) { *os << c.name; }

constexpr int launch_column = 7;   // x = 0, straight above the launch ball
constexpr int never_hit_cell = 0;  // row 0, column 0: keeps the level from completing

void nothing(game_manager&) {}
// Every brick of the column put on the bottom line itself, or just under it.
void bricks_to(game_manager& gm, float y) {
    for (game_object* o : gm.bricks_in_scene)
        if (o->position().x > -1.f) o->set_position({o->position().x, y, play_layout::plane_z});
}
void to_the_line(game_manager& gm) { bricks_to(gm, gm.Game_over_border->position().y); }
void below_the_line(game_manager& gm) { bricks_to(gm, gm.Game_over_border->position().y - 0.2f); }
void fall_down_on(game_manager& gm) { gm.balls_fall_down_activate = true; }

class ball_damage : public ::testing::TestWithParam<damage_case> {};

TEST_P(ball_damage, a_contact_end_takes_one_point_and_only_above_the_line) {
    const damage_case& c = GetParam();
    play_fixture f;
    std::map<int, int> cells{{never_hit_cell, 1}};
    std::map<int, int> health{{never_hit_cell, 900}};
    for (const auto& [row, h] : c.column_health) {
        cells[row * play_layout::columns + launch_column] = 1;
        health[row * play_layout::columns + launch_column] = h;
    }
    f.write_level(1, map_text("STARS 100/200\n", cells), map_text("", health));
    f.start("yes", 1);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
    game_manager& gm = f.gm();

    std::map<const game_object*, int> ends;
    f.e->for_each_object([&](game_object& o) {
        if (o.tag == "Extra_Balls") o.add_behaviour<contact_end_counter>()->ends = &ends;
    });
    struct brick {
        game_object* object;
        brick_health_manager* health;
        int start;
    };
    std::vector<brick> column;
    for (game_object* o : gm.bricks_in_scene) {
        auto* h = o->get_behaviour<brick_health_manager>();
        ASSERT_NE(h, nullptr);
        if (o->position().x > -1.f) column.push_back({o, h, h->brick_health});
    }
    ASSERT_EQ(column.size(), c.column_health.size());

    c.before_shot(gm);
    if (c.power_balls) gm.power_balls_activate = true;
    f.shoot({0.f, 2.f});
    ASSERT_EQ(f.shot().current_ball_state, ball_state::fire);
    c.after_release(gm);
    ASSERT_TRUE(f.run_until(
        [&] {
            return f.shot().current_ball_state != ball_state::fire && f.shot().current_ball_state != ball_state::wait;
        },
        60 * 60));

    int all_ends = 0;
    for (const brick& b : column) {
        const int n = ends[b.object];
        all_ends += n;
        const int lost = b.start - b.health->brick_health;
        SCOPED_TRACE("brick of health " + std::to_string(b.start) + ", " + std::to_string(n) + " contact ends");
        switch (c.expected) {
            case expected_damage::one_per_end: EXPECT_EQ(lost, n); break;
            case expected_damage::whole_health_at_first_end:
                EXPECT_EQ(n, 1);
                EXPECT_EQ(b.health->brick_health, 0);
                EXPECT_FALSE(b.object->active_self());
                break;
            case expected_damage::none: EXPECT_EQ(lost, 0); break;
        }
    }
    EXPECT_GT(all_ends, 0) << "no ball reached the column";
}

INSTANTIATE_TEST_SUITE_P(
    damage, ball_damage,
    ::testing::Values(
        // Rows 11 and 9: the low brick breaks after three ends and the balls go on to the next.
        damage_case{"plain_balls_one_point_per_end",
                    {{11, 3}, {9, 300}},
                    false,
                    nothing,
                    nothing,
                    expected_damage::one_per_end},
        damage_case{"power_balls_break_any_health_at_once",
                    {{11, 7}, {9, 300}},
                    true,
                    nothing,
                    nothing,
                    expected_damage::whole_health_at_first_end},
        damage_case{"brick_on_the_line_is_spared", {{11, 5}}, false, to_the_line, nothing, expected_damage::none},
        damage_case{"brick_below_the_line_is_spared", {{11, 5}}, false, below_the_line, nothing, expected_damage::none},
        damage_case{"power_ball_spares_the_line_too", {{11, 5}}, true, to_the_line, nothing, expected_damage::none},
        damage_case{"fall_down_booster_deals_nothing", {{11, 5}}, false, nothing, fall_down_on, expected_damage::none}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vb::testing
