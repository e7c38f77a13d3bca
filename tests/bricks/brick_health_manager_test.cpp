/*
 * Checks how a brick picks its colour, pays when it breaks, animates on a hit and sets itself up
 * when switched on and started. The colour bands are asked for directly, by mode and health,
 * without a scene. The other tests build a brick_scene for one mode, place bricks in it, and then
 * either call the brick's methods by hand or run engine frames where time or the start step
 * matters. Results are read back from the game manager's counters, the animators, the sprites and
 * labels, and the pop-ups and particles that appear as parentless objects.
 */
#include "bricks/brick_health_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "board/play_layout.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"

namespace vb {
namespace {

constexpr float plane_z = play_layout::plane_z;

// --- colour bands ------------------------------------------------------------------------------

struct band_row {
    // Both ends belong to the band. An index of -1 means that the colour is left alone.
    int low, high, index;
};

// The written band tables; both ends of every band are checked, so a band that ends one early
// or one late shows up at the edge it moved.
const std::vector<band_row> arcade_rows = {
    {1, 6, 0},      {7, 15, 1},     {16, 30, 2},    {31, 45, 3},      {46, 58, 4},    {59, 77, 5},
    {78, 90, 6},    {91, 122, 7},   {123, 138, 8},  {139, 150, 9},    {151, 170, 10}, {171, 185, 11},
    {186, 195, 12}, {196, 210, 13}, {211, 250, 14}, {251, 100000, 0},
};
// Most bands are eight wide, but 105-113 and 122-130 hold nine, so the index cannot be worked out
// by dividing. After index 14 the table goes back to 1 and then 8; 100000 stands in for an open
// end.
const std::vector<band_row> level_rows = {
    {1, 8, 0},     {9, 16, 1},     {17, 24, 2},    {25, 32, 3},   {33, 40, 4},      {41, 48, 5},
    {49, 56, 6},   {57, 64, 7},    {65, 72, 8},    {73, 80, 9},   {81, 88, 10},     {89, 96, 11},
    {97, 104, 12}, {105, 113, 13}, {114, 121, 14}, {122, 130, 1}, {131, 100000, 8},
};
// Skips palette entries on purpose of the table itself: 7 gives 0 and 8 gives 2. From 33 up there
// is no band.
const std::vector<band_row> hundred_rows = {
    {1, 7, 0}, {8, 12, 2}, {13, 17, 4}, {18, 22, 8}, {23, 27, 9}, {28, 32, 12}, {33, 100000, -1},
};

TEST(brick_colour_bands, both_ends_of_every_band_take_its_palette_index) {
    struct table {
        std::string_view mode;
        const std::vector<band_row>* rows;
    };
    // Neighbouring rows guard each other's edge: arcade asks for 6 and 7, which must give 0 and 1,
    // so a limit moved by one either way fails on one of them.
    for (const table& t : {table{keys::mode_arcade, &arcade_rows}, table{keys::mode_level, &level_rows},
                           table{keys::mode_hundred, &hundred_rows}})
        for (const band_row& r : *t.rows)
            for (int health : {r.low, r.high})
                EXPECT_EQ(brick_health_manager::band_index(std::string(t.mode), health), r.index)
                    << t.mode << " health " << health;
}

TEST(brick_colour_bands, the_same_health_differs_by_mode_and_nothing_at_or_below_zero_is_coloured) {
    struct band_case {
        std::string_view mode;
        int health;
        int index;
    };
    // Mostly values inside or beyond the bands, where the table test looks at edges: 125 in level
    // mode lies in 122-130 and gives 1, and 260 in arcade lies past 250 and gives 0.
    const band_case cases[] = {
        {keys::mode_arcade, 7, 1},     {keys::mode_level, 7, 0},
        {keys::mode_hundred, 7, 0},    {keys::mode_level, 125, 1},
        {keys::mode_level, 131, 8},    {keys::mode_arcade, 230, 14},
        {keys::mode_arcade, 260, 0},   {keys::mode_hundred, 40, -1},
        {keys::mode_hundred, 30, 12},  {keys::mode_arcade, 0, -1},
        {keys::mode_level, 0, -1},     {keys::mode_hundred, 0, -1},
        {keys::mode_arcade, -4, -1},   {keys::mode_level, -1, -1},
        {keys::mode_hundred, -30, -1}, {"", 7, -1},  // no mode written: the colour is left alone
    };
    for (const band_case& c : cases)
        EXPECT_EQ(brick_health_manager::band_index(std::string(c.mode), c.health), c.index)
            << "'" << c.mode << "' health " << c.health;
}

// --- a board of hand-made bricks ---------------------------------------------------------------

std::vector<color> test_palette() {
    std::vector<color> p;
    // Fifteen entries, because the highest band index is 14. Red rises and blue falls by a
    // fifteenth at each step, so no two entries are equal and a wrong index shows as a wrong
    // colour.
    for (int i = 0; i < 15; ++i)
        p.push_back({static_cast<float>(i) / 15.f, 0.5f, 1.f - static_cast<float>(i) / 15.f, 1});
    return p;
}

// The game manager with only what a brick touches, switched off so its start never prepares a
// scene; the board holder stands off the origin so a brick's local and world positions differ.
struct brick_scene {
    // The object pointers below refer to things created in this engine, so they must not be used
    // after the scene is gone.
    engine e;
    game_manager* gm = nullptr;
    game_object* score_label = nullptr;
    game_object* board = nullptr;
    std::vector<color> palette = test_palette();

    explicit brick_scene(std::string_view mode) {
        // The mode is written before the manager and the bricks exist, so it is in place for
        // whatever reads it from then on.
        e.prefs().set_string(keys::level, mode);
        gm = e.create("game_manager").add_behaviour<game_manager>();
        gm->set_enabled(false);
        // A static shared by all scenes: the scene built last is the one it points to, so tests
        // make one scene at a time.
        game_manager::instance = gm;
        // An unusual value to recognise: the lifecycle test expects a brick that is switched on to
        // take 4 as its health.
        gm->level = 4;
        score_label = &e.create("score_label");
        score_label->anim();
        gm->score_text = score_label;
        board = &e.create("objects");
        board->set_position({0.5f, 1.f, 0.f});

        // The label sits two levels down, under a holder, and popup_text walks exactly that path;
        // change both together.
        e.res().add_template({"score_text",
                              "Untagged",
                              [](game_object& o) {
                                  game_object& holder = o.eng().create("popup", &o);
                                  o.eng().create("points", &holder).ui().make_text("");
                              },
                              {},
                              0});
        // The particle templates build nothing, since the tests look just at how many appear and
        // where.
        e.res().add_template({"brick_partical", "Untagged", nullptr, {}, 0});
        e.res().add_template({"triangle_brick_partical", "Untagged", nullptr, {}, 0});
    }

    brick_health_manager& brick(const std::string& tag, int health, vec2 cell = {}) {
        game_object& b = e.create(tag, board);
        b.tag = tag;
        b.set_local_position({cell.x, cell.y, plane_z});
        b.set_local_scale({0.55f, 0.55f, 1});
        // The overlay has to be created before the label, because the tests reach it as the
        // brick's child 0.
        e.create("overlay", &b).anim();
        game_object& label = e.create("health_text", &b);
        auto* h = b.add_behaviour<brick_health_manager>();
        h->colors = palette;
        h->brick_health_text = &label;
        h->brick_sprite = &b.sprite();
        // Set after the behaviour is added, since switching a brick on writes the manager's level
        // into its health.
        h->brick_health = health;
        // A broken brick is expected to leave this list, and the board count is checked against
        // it, so a brick missing here would make both checks meaningless.
        gm->bricks_in_scene.push_back(&b);
        return *h;
    }

    // Skips anything with a parent, such as the bricks under the board or the inner objects of a
    // pop-up. The damage test takes the results by index, so it relies on objects being visited in
    // the order they were created.
    std::vector<game_object*> roots_named(std::string_view name) const {
        std::vector<game_object*> out;
        e.for_each_object([&](game_object& o) {
            if (!o.parent() && o.name == name) out.push_back(&o);
        });
        return out;
    }
};

std::string popup_text(const game_object* popup) { return label_text(popup->child(0)->child(0)); }

TEST(brick_damage, bricks_broken_in_a_volley_pay_by_rank_and_show_a_pop_up_outside_arcade) {
    struct mode_case {
        std::string_view mode;
        bool pop_ups;
    };
    for (const mode_case& c : {mode_case{keys::mode_level, true}, mode_case{keys::mode_hundred, true},
                               mode_case{keys::mode_arcade, false}}) {
        SCOPED_TRACE(std::string(c.mode));
        brick_scene s(c.mode);
        // Starts above zero to show that the pay is added to the score and does not replace it.
        s.gm->level_score_counter = 5;
        brick_health_manager& first = s.brick("brick", 1, {0, 0});
        brick_health_manager& second = s.brick("brick", 2, {1, 0});
        brick_health_manager& third = s.brick("triangle_brick3", 1, {2, 1});
        brick_health_manager& survivor = s.brick("brick", 3, {3, 0});

        first.take_damage(1, nullptr);
        second.take_damage(2, nullptr);
        // A value the count cannot have, so the 2 below must come from the survivor's hit: by then
        // two bricks are broken, and the survivor and the triangle remain.
        s.gm->total_brick = -1;
        // Takes 3 down to 2 between two breaks. A hit that breaks nothing must not move the rank
        // on, so the triangle after it still pays 30.
        survivor.take_damage(1, nullptr);
        EXPECT_EQ(s.gm->total_brick, 2) << "the board count is refreshed after any damage";
        third.take_damage(1, nullptr);

        EXPECT_EQ(s.gm->touch_brick_counter, 3);
        EXPECT_EQ(s.gm->level_score_counter, 5 + 10 + 20 + 30);
        EXPECT_TRUE(s.gm->game_count_start);
        EXPECT_EQ(s.gm->bricks_in_scene, std::vector<game_object*>{&survivor.object()});
        EXPECT_EQ(s.gm->total_brick, 1);
        for (brick_health_manager* b : {&first, &second, &third}) EXPECT_FALSE(b->object().active_self());
        EXPECT_TRUE(survivor.object().active_self());
        EXPECT_EQ(label_text(survivor.brick_health_text), "2");
        // Three breaks, three firings of each trigger: the survivor's hit adds none.
        EXPECT_EQ(s.score_label->anim().fired_count("not_play"), 3);
        EXPECT_EQ(s.score_label->anim().fired_count("is_play"), 3);

        const auto pop_ups = s.roots_named("score_text");
        if (c.pop_ups) {
            ASSERT_EQ(pop_ups.size(), 3u);
            EXPECT_EQ(popup_text(pop_ups[0]), "10");
            EXPECT_EQ(popup_text(pop_ups[2]), "30");
            // The pop-up is expected at the brick's local x and y, (2, 1); the particle further
            // down is expected at the world position, (2.5, 2), because the board stands at (0.5,
            // 1).
            EXPECT_EQ(pop_ups[2]->position(), third.object().local_position());
        } else {
            EXPECT_TRUE(pop_ups.empty());
        }
        const auto squares = s.roots_named("brick_partical");
        const auto triangles = s.roots_named("triangle_brick_partical");
        // Unlike the pop-ups, the particles appear in all three modes, one for each broken brick,
        // and a triangle brick has its own kind.
        EXPECT_EQ(squares.size(), 2u);
        ASSERT_EQ(triangles.size(), 1u);
        EXPECT_EQ(triangles[0]->position(), third.object().position());
    }
}

TEST(brick_damage, a_brick_broken_while_the_reducer_works_pays_nothing_but_still_leaves_the_board) {
    brick_scene s(keys::mode_level);
    s.gm->brick_score_reducer_flag = true;
    // With two bricks already counted the next would normally pay 30, so an unchanged 40 shows
    // that the reducer stops the pay and not just the pop-up.
    s.gm->touch_brick_counter = 2;
    s.gm->level_score_counter = 40;
    brick_health_manager& b = s.brick("brick", 2);

    b.take_damage(5, nullptr);  // below zero breaks it like zero

    // 2 - 5 is kept as -3: the health is not held at zero.
    EXPECT_EQ(b.brick_health, -3);
    EXPECT_EQ(s.gm->touch_brick_counter, 2);
    EXPECT_EQ(s.gm->level_score_counter, 40);
    EXPECT_TRUE(s.roots_named("score_text").empty());
    EXPECT_TRUE(s.roots_named("brick_partical").empty());
    // The score label's triggers fire even though nothing was paid.
    EXPECT_EQ(s.score_label->anim().fired_count("not_play"), 1);
    EXPECT_EQ(s.score_label->anim().fired_count("is_play"), 1);
    EXPECT_TRUE(s.gm->bricks_in_scene.empty());
    EXPECT_FALSE(b.object().active_self());
}

// --- hit animation -----------------------------------------------------------------------------

TEST(brick_hit_animation, only_a_fired_ball_on_a_brick_of_two_or_more_starts_it) {
    struct hit_case {
        const char* other_tag;
        int health;
        bool plays;
    };
    // Health 2 and 1 sit on either side of the limit. The third row has health to spare, so there
    // it is the tag alone that keeps the animation from starting.
    for (const hit_case& c :
         {hit_case{"Extra_Balls", 2, true}, hit_case{"Extra_Balls", 1, false}, hit_case{"brick", 5, false}}) {
        SCOPED_TRACE(std::string(c.other_tag) + " on health " + std::to_string(c.health));
        brick_scene s(keys::mode_level);
        brick_health_manager& b = s.brick("brick", c.health);
        game_object& other = s.e.create("ball");
        other.tag = c.other_tag;

        b.on_collision_enter(other);

        EXPECT_EQ(b.touch_anim_paly, c.plays);
        EXPECT_EQ(b.object().child(0)->anim().get_bool("is_play"), c.plays);
        EXPECT_EQ(b.brick_health, c.health) << "the contact itself deals no damage";
    }
}

TEST(brick_hit_animation, the_first_hit_of_a_burst_ends_it_one_second_later) {
    brick_scene s(keys::mode_level);
    brick_health_manager& b = s.brick("brick", 5);
    game_object& ball = s.e.create("ball");
    ball.tag = "Extra_Balls";
    game_object& overlay = *b.object().child(0);
    auto run = [&](int frames) {
        // Steps of a tenth of a second let the checks fall at 0.9 s and 1.1 s, far enough from the
        // one-second mark that float rounding cannot tip them.
        for (int i = 0; i < frames; ++i) s.e.frame(0.1f);
    };

    b.on_collision_enter(ball);
    run(6);
    // Comes at 0.6 s. If it restarted the wait, the animation would run until 1.6 s and the checks
    // at 1.1 s would fail.
    b.on_collision_enter(ball);
    overlay.set_local_scale({1.3f, 1.3f, 1});  // what the animation leaves mid-way
    run(3);                                    // 0.9 s after the first hit
    EXPECT_TRUE(overlay.anim().get_bool("is_play"));
    EXPECT_TRUE(b.touch_anim_paly);
    run(2);  // 1.1 s after the first, 0.5 s after the second
    EXPECT_FALSE(overlay.anim().get_bool("is_play"));
    EXPECT_FALSE(b.touch_anim_paly);
    // Ending the animation must also put the overlay back to its normal size, whatever scale it
    // was stopped at.
    EXPECT_EQ(overlay.local_scale(), (vec3{1, 1, 1}));
}

// --- colour and number -------------------------------------------------------------------------

TEST(brick_colour, the_overlay_always_ends_with_the_bricks_colour_and_the_label_with_its_health) {
    // Its green is 0.2 where each palette entry has 0.5, so an untouched tint cannot be taken for
    // a palette colour.
    constexpr color old_tint{0.1f, 0.2f, 0.3f, 1};
    // Negative, so they cannot clash with a palette index.
    constexpr int left = -1, special = -2;
    struct colour_case {
        std::string_view mode;
        bool special_brick;
        int health;
        int expect;  // palette index, `left` or `special`
        // Defaults to true so that just the row about an unwired sprite has to spell it out.
        bool sprite_wired = true;
    };
    const colour_case cases[] = {
        {keys::mode_level, false, 20, 2},
        {keys::mode_level, true, 20, 2},  // special is an arcade thing only
        {keys::mode_arcade, true, 3, special},
        {keys::mode_arcade, false, 260, 0},
        {keys::mode_hundred, false, 40, left},
        {keys::mode_hundred, false, 30, 12},
        {keys::mode_level, false, 0, left},
        // A pooled brick coloured by the row generator before its own start step.
        {keys::mode_arcade, false, 16, 2, false},
    };
    for (const colour_case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " health " + std::to_string(c.health));
        brick_scene s(c.mode);
        brick_health_manager& b = s.brick("brick", c.health);
        b.special_brick = c.special_brick;
        // color_change has to find the brick's sprite by itself here, since the start step that
        // would fill the pointer has not run.
        if (!c.sprite_wired) b.brick_sprite = nullptr;
        b.object().sprite().tint = old_tint;
        // A green that no case expects: even where the brick keeps its old tint, the overlay must
        // be brought to that tint.
        b.object().child(0)->sprite().tint = {0, 1, 0, 1};

        b.color_change();

        // The two markers are sorted out first, so the cast to an index is reached with real
        // palette positions alone; a negative value cast this way would become a huge index.
        const color want = c.expect == left      ? old_tint
                           : c.expect == special ? b.special_brick_color
                                                 : s.palette[static_cast<size_t>(c.expect)];
        EXPECT_EQ(b.object().sprite().tint, want);
        EXPECT_EQ(b.object().child(0)->sprite().tint, want);
        EXPECT_EQ(label_text(b.brick_health_text), std::to_string(c.health));
    }
}

TEST(brick_lifecycle, switching_on_takes_the_level_and_the_arcade_start_overrides_all_but_the_special) {
    struct start_case {
        std::string_view mode;
        bool special_brick;
        int placed_health;
        int health_after_start;
    };
    for (const start_case& c : {start_case{keys::mode_arcade, false, 9, 4}, start_case{keys::mode_arcade, true, 29, 29},
                                start_case{keys::mode_level, false, 9, 9}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.special_brick ? " special" : ""));
        brick_scene s(c.mode);
        brick_health_manager& b = s.brick("brick", 0);
        b.brick_sprite = nullptr;
        // Off and on again makes on_enable run, which must replace the 0 given above with the
        // level, 4.
        b.object().set_active(false);
        b.object().set_active(true);
        EXPECT_EQ(b.brick_health, 4) << "on_enable gives the level";

        // Written after on_enable and before the first frame, which is the gap the start step has
        // to respect or override.
        b.brick_health = c.placed_health;  // what the loader or the row generator writes
        b.special_brick = c.special_brick;
        // One frame is enough to run the start step. A plain arcade brick goes from 9 back to 4,
        // while the special one keeps 29 and the level-mode one keeps 9.
        s.e.frame(1.f / 60.f);

        EXPECT_EQ(b.brick_health, c.health_after_start);
        // The pointer was cleared above, so the start step must have filled it from the brick's
        // own object.
        EXPECT_EQ(b.brick_sprite, &b.object().sprite());
        EXPECT_EQ(label_text(b.brick_health_text), std::to_string(c.health_after_start));
    }
}

}  // namespace
}  // namespace vb
