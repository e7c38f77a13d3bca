// Pixel probes on software-rendered frames of the real play scene.
#include <gtest/gtest.h>

#include "bricks/brick_health_manager.h"
#include "render/render_fixture.h"
#include "saved/saved_keys.h"
#include "scenes/ui_kit.h"

namespace vb::testing {
namespace {

// Bricks in the second row (cells 15..): one per case, every other column, the rest empty.
constexpr int first_cell = 15;

game_object* brick_at_cell(play_fixture& f, int cell) {
    const float x = -3.85f + 0.55f * static_cast<float>(cell % 15), y = 5.5f - 0.55f * static_cast<float>(cell / 15);
    for (game_object* o : f.gm().bricks_in_scene)
        if (std::fabs(o->position().x - x) < 0.05f && std::fabs(o->position().y - y) < 0.05f) return o;
    return nullptr;
}

vec2 at_of(const game_object& o) { return o.position().xy(); }

// --- brick colours --------------------------------------------------------------------------

struct colour_case {
    std::string_view mode;
    int health;
    int palette_index;  // -1: the brick keeps the colour it was made with
};

TEST(RenderBrickColour, FaceCentreShowsThePaletteColourOfItsHealthBand) {
    const colour_case cases[] = {
        {keys::mode_level, 7, 0},    {keys::mode_level, 9, 1},     {keys::mode_level, 105, 13},
        {keys::mode_level, 122, 1},  {keys::mode_level, 131, 8},   {keys::mode_hundred, 7, 0},
        {keys::mode_hundred, 13, 4}, {keys::mode_hundred, 32, 12}, {keys::mode_hundred, 40, -1},
    };
    for (std::string_view mode : {keys::mode_level, keys::mode_hundred}) {
        render_fixture f;
        std::map<int, int> cells;
        std::map<int, int> health;
        int n = 0;
        for (const colour_case& c : cases) {
            if (c.mode != mode) continue;
            cells[first_cell + 2 * n] = 1;
            health[first_cell + 2 * n] = c.health;
            ++n;
        }
        const int level = mode == keys::mode_level ? 3 : 52;
        ASSERT_TRUE(f.start_level(mode, level, map_text("STARS 10/20\n", cells),
                                  health_text([&](int k) { return health.count(k) ? health[k] : 0; })));
        const color made_with = sprite_renderer{}.tint;
        n = 0;
        for (const colour_case& c : cases) {
            if (c.mode != mode) continue;
            SCOPED_TRACE(std::string(mode) + " health " + std::to_string(c.health));
            game_object* brick = brick_at_cell(f, first_cell + 2 * n++);
            ASSERT_NE(brick, nullptr);
            auto* h = brick->get_behaviour<brick_health_manager>();
            ASSERT_NE(h, nullptr);
            // The number sits on the centre; the face under it is what is probed.
            h->brick_health_text->set_active(false);
            f.draw();
            const color expected = c.palette_index < 0 ? made_with : h->colors.at(static_cast<size_t>(c.palette_index));
            const rgba want = to_rgba(expected), got = f.at_world(at_of(*brick));
            EXPECT_TRUE(same(got, want)) << "got " << int(got.r) << "," << int(got.g) << "," << int(got.b) << " want "
                                         << int(want.r) << "," << int(want.g) << "," << int(want.b);
        }
    }
}

TEST(RenderBrickColour, DamageRepaintsTheFaceInTheNewBand) {
    render_fixture f;
    ASSERT_TRUE(f.start_level(keys::mode_hundred, 52, map_text("STARS 10/20\n", {{first_cell, 1}}),
                              health_text([](int) { return 40; })));
    game_object* brick = brick_at_cell(f, first_cell);
    ASSERT_NE(brick, nullptr);
    auto* h = brick->get_behaviour<brick_health_manager>();
    h->brick_health_text->set_active(false);
    h->take_damage(10, nullptr);  // 40 keeps its colour, 30 takes index 12
    f.step();
    f.draw();
    EXPECT_TRUE(same(f.at_world(at_of(*brick)), to_rgba(h->colors.at(12))));
}

// --- what is not drawn ----------------------------------------------------------------------

TEST(RenderVisibility, InactiveBrickAndItsNumberLeaveTheEmptyCellBehind) {
    render_fixture f;
    ASSERT_TRUE(f.start_level(keys::mode_level, 3, map_text("STARS 10/20\n", {{first_cell, 1}, {first_cell + 2, 1}}),
                              health_text([](int) { return 5; })));
    game_object* off = brick_at_cell(f, first_cell);
    game_object* kept = brick_at_cell(f, first_cell + 2);
    ASSERT_TRUE(off && kept);
    const vec2 empty_cell = at_of(*off) + vec2{0.55f, 0};  // same row, nothing placed there
    f.draw();
    const rgba before = f.at_world(at_of(*off));
    ASSERT_FALSE(same(before, f.at_world(empty_cell)));  // the brick (or its number) shows

    // Switching the brick off hides it with everything under it, its number included.
    off->set_active(false);
    f.step();
    f.draw();
    EXPECT_TRUE(same(f.at_world(at_of(*off)), f.at_world(empty_cell)));
    // A child switched off by itself goes too, while its brick stays.
    game_object* number = kept->get_behaviour<brick_health_manager>()->brick_health_text;
    number->set_active(false);
    f.draw();
    EXPECT_TRUE(same(f.at_world(at_of(*kept)), to_rgba(kept->sprite().tint)));
}

// --- letterbox ------------------------------------------------------------------------------

// Only an output wider than 9:16 loses its sides to bars; a taller one is drawn whole (the scenes
// fit it themselves), and so is the one tablet screen the scenes carry a canvas for.
TEST(RenderLetterbox, BarsOnlyBesideAnOutputWiderThanNineBySixteen) {
    struct size_case {
        int w, h;
        SDL_Rect picture;
    };
    const size_case cases[] = {
        {1000, 600, {331, 0, 338, 600}},     // wide: bars left and right
        {1440, 1920, {180, 0, 1080, 1920}},  // 3:4: bars left and right
        {500, 1200, {0, 0, 500, 1200}},      // tall: whole, no bars above and below
        {1080, 2340, {0, 0, 1080, 2340}},    // 19.5:9: whole
        {540, 960, {0, 0, 540, 960}},        // the design size: no bars
        {1536, 2048, {0, 0, 1536, 2048}},    // the tablet: whole
    };
    // A brick in the fifth column: at the tallest ratios the camera's size leaves the outer
    // columns partly outside the screen.
    constexpr int cell = first_cell + 4;
    const rgba bar = to_rgba(renderer::bar_color);
    for (const size_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const SDL_Rect vp = renderer::letterbox(c.w, c.h);
        EXPECT_EQ(vp.x, c.picture.x);
        EXPECT_EQ(vp.y, c.picture.y);
        EXPECT_EQ(vp.w, c.picture.w);
        EXPECT_EQ(vp.h, c.picture.h);
        if (vp.w != c.w) {
            EXPECT_NEAR(static_cast<double>(vp.w) / vp.h, 9.0 / 16.0, 1.0 / vp.h);
        }

        render_fixture f(c.w, c.h);
        ASSERT_TRUE(f.start_level(keys::mode_level, 3, map_text("STARS 10/20\n", {{cell, 1}}),
                                  health_text([](int) { return 5; })));
        f.draw();
        // Just outside the picture on each side: bar; just inside: never bar.
        const int mid_x = vp.x + vp.w / 2, mid_y = vp.y + vp.h / 2;
        const struct {
            int x, y;
            bool inside;
        } probes[] = {
            {vp.x - 1, mid_y, false}, {vp.x + vp.w, mid_y, false},
            {mid_x, vp.y - 1, false}, {mid_x, vp.y + vp.h, false},
            {vp.x, mid_y, true},      {vp.x + vp.w - 1, mid_y, true},
            {mid_x, vp.y, true},      {mid_x, vp.y + vp.h - 1, true},
            {mid_x, mid_y, true},
        };
        for (const auto& p : probes) {
            if (p.x < 0 || p.y < 0 || p.x >= c.w || p.y >= c.h) continue;  // no bar on that side
            SCOPED_TRACE("probe " + std::to_string(p.x) + "," + std::to_string(p.y));
            EXPECT_EQ(same(f.target.pixel(p.x, p.y), bar), !p.inside);
        }
        // The picture is the same board scaled: the brick's face shows where the brick stands.
        game_object* brick = brick_at_cell(f, cell);
        ASSERT_NE(brick, nullptr);
        brick->get_behaviour<brick_health_manager>()->brick_health_text->set_active(false);
        f.draw();
        EXPECT_TRUE(same(f.at_world(at_of(*brick)), to_rgba(brick->sprite().tint)));
    }
}

// --- textures -------------------------------------------------------------------------------

// A new text makes the textures of one label: on the software renderer a light label and its
// shadow are copied in two modulation states, each from a texture of its own (texture_states.h).
TEST(RenderTextures, AnUnchangedLabelMakesNoTextureAndANewTextMakesItsOwn) {
    render_fixture f;
    ASSERT_TRUE(f.start_level(keys::mode_level, 3, map_text("STARS 10/20\n", {{first_cell, 1}}),
                              health_text([](int) { return 5; })));
    game_object& canvas = ui_kit::make_canvas(*f.e, "probe_canvas", 50);
    game_object& probe = ui_kit::label(*f.e, "probe", &canvas, {0, 300}, "Tap to aim", 60);
    f.step();
    f.draw();
    const uint64_t settled = f.view.textures_created();
    struct {
        const char* text;  // what the label holds on the next frame
        uint64_t new_textures;
    } frames[] = {{"Tap to aim", 0}, {"Tap to aim", 0}, {"Aim again", 2}, {"Aim again", 0}};
    uint64_t before = settled;
    for (const auto& fr : frames) {
        SCOPED_TRACE(fr.text);
        probe.ui().text->text = fr.text;
        f.step();
        f.draw();
        EXPECT_EQ(f.view.textures_created() - before, fr.new_textures);
        before = f.view.textures_created();
    }
}

TEST(RenderTextures, ChangingBrickNumbersMakeNoTexture) {
    render_fixture f;
    ASSERT_TRUE(f.start_level(keys::mode_level, 3, map_text("STARS 10/20\n", {{first_cell, 1}}),
                              health_text([](int) { return 90; })));
    game_object* brick = brick_at_cell(f, first_cell);
    ASSERT_NE(brick, nullptr);
    f.draw();
    const uint64_t settled = f.view.textures_created();
    const size_t pictures = f.view.cached_sprites();
    auto* h = brick->get_behaviour<brick_health_manager>();
    for (int i = 0; i < 12; ++i) {  // 90 down to 79: every digit comes by
        h->take_damage(1, nullptr);
        f.step();
        f.draw();
    }
    // The brick's face may take a new colour band, which is one new cached picture; the numbers
    // themselves make nothing.
    EXPECT_EQ(f.view.textures_created() - settled, f.view.cached_sprites() - pictures);
}

// A play frame seen once is in the sprite cache: the frames after it, with the volley flying,
// bricks flashing under hits and numbers counting down, make no texture. Animated art (pick-ups
// breathe, the coin turns) has one picture per step of its turn, so that board is warmed for a
// whole turn first: while aiming, then into the volley. The frames checked stay under 5 s of
// flight, when the fast-forward button appears (a new element, not a steady frame).
TEST(RenderTextures, ASteadyPlayFrameMakesNoTextureOnceSeen) {
    std::map<int, int> bricks, with_pickups;
    for (int k = 0; k < 60; ++k) bricks[k] = k % 5 == 4 ? 6 + (k / 5) % 4 : 1;  // squares and the four triangles
    with_pickups = bricks;
    for (int k : {62, 65, 68, 71}) with_pickups[k] = k == 62 ? 3 : k == 65 ? 4 : k == 68 ? 10 : 13;
    const struct {
        const char* board;
        const std::map<int, int>& cells;
        double aim_warm_seconds;  // of game time before the shot, drawing every frame
        double warm_seconds;      // of game time after it; at least one frame
    } cases[] = {{"bricks", bricks, 0, 0}, {"bricks and pick-ups", with_pickups, 4.0, 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        render_fixture f;
        ASSERT_TRUE(f.start_level(keys::mode_level, 3, map_text("STARS 10/20\n", c.cells),
                                  health_text([](int k) { return 200 + 37 * (k % 9); })));
        for (const double a0 = f.e->time().time; f.e->time().time - a0 < c.aim_warm_seconds;) {
            f.step();
            f.draw();
        }
        f.shoot({3.9f, -5.3f});
        f.view.observe(*f.e);
        const double t0 = f.e->time().time;
        for (int i = 0; i < 1 || (f.e->time().time - t0 < c.warm_seconds && i < 1200); ++i) {
            f.step();
            f.draw();
        }
        ASSERT_GE(f.e->time().time - t0, c.warm_seconds);
        const uint64_t seen = f.view.textures_created();
        ASSERT_GT(f.view.cached_sprites(), 0u);
        for (int i = 0; i < 60; ++i) {
            f.step();
            f.draw();
            ASSERT_EQ(f.view.textures_created(), seen) << "frame " << i + 1 << " after the cache was warm";
        }
    }
}

}  // namespace
}  // namespace vb::testing
