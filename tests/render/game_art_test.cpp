// The game's art on the renderer's registry: a fresh registry knows no game names, and
// register_game_art gives the sprites of the scenes their painters and the roles the renderer's
// game rules read.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "art/game_art.h"
#include "render/render_fixture.h"
#include "saved/saved_keys.h"

namespace vb::testing {
namespace {

bool any_role(const painter_registry::world_art& a) {
    return a.solid || a.takes_colour_of_what_broke || a.effect || a.covers_base || a.bakes_into_owner ||
           a.label_room != vec2{0.8f, 0.62f};
}

TEST(GameArt, AFreshRegistryKnowsNoGameNames) {
    const painter_registry fresh;
    const world_painter square = fresh.world("no such sprite");
    ASSERT_NE(square, nullptr);
    // Not even the round and glowing fallbacks: those are the game's too.
    for (const char* name : {"brick", "cell", "triangle1", "particles_square", "ball_1", "wall", "dot", "beam_row"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fresh.has_world(name));
        const painter_registry::world_art art = fresh.world_art_of(name);
        EXPECT_EQ(art.paint, square);
        EXPECT_FALSE(any_role(art));
    }
    const ui_painter card = fresh.ui("no such image");
    for (const char* name : {"rounded", "", "coin", "filled", "icon_settings", "ball_1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fresh.has_ui(name));
        EXPECT_EQ(fresh.ui(name), card);
    }
}

TEST(GameArt, BricksCellsAndShardsCarryTheRolesOfTheBoard) {
    painter_registry r;
    register_game_art(r);

    const painter_registry::world_art brick = r.world_art_of("brick");
    EXPECT_TRUE(brick.solid);
    EXPECT_TRUE(brick.covers_base);
    EXPECT_NE(brick.key, nullptr);

    // The cell is baked into a brick's cached picture: it must be cacheable itself.
    const painter_registry::world_art cell = r.world_art_of("cell");
    EXPECT_TRUE(cell.bakes_into_owner);
    EXPECT_NE(cell.key, nullptr);
    EXPECT_FALSE(cell.solid || cell.covers_base);

    for (const char* name : {"triangle1", "triangle2", "triangle3", "triangle4"}) {
        SCOPED_TRACE(name);
        const painter_registry::world_art t = r.world_art_of(name);
        EXPECT_TRUE(t.solid);
        EXPECT_FALSE(t.covers_base);  // a triangle leaves half of its cell showing
        EXPECT_LT(t.label_room.x, brick.label_room.x);
        EXPECT_LT(t.label_room.y, brick.label_room.y);
    }
    for (const char* name : {"particles_square", "particles_triangle"}) {
        SCOPED_TRACE(name);
        const painter_registry::world_art s = r.world_art_of(name);
        EXPECT_TRUE(s.takes_colour_of_what_broke);
        EXPECT_TRUE(s.effect);
        EXPECT_EQ(s.key, nullptr);  // drawn from its age
        EXPECT_FALSE(s.solid);
    }
    for (const char* name : {"wall", "dot", "ball_1", "ball_10", "powerball_ring", "pickup_star", "launch_area"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(any_role(r.world_art_of(name)));
    }
}

TEST(GameArt, NamesNobodyRegisteredFallBackByWhatTheyHold) {
    painter_registry r;
    register_game_art(r);
    const painter_registry fresh;
    const world_painter square = fresh.world("no such sprite");
    const painter_registry::world_art beam = r.world_art_of("beam_row");
    EXPECT_NE(beam.paint, square);
    EXPECT_EQ(beam.key, nullptr);  // it flickers
    EXPECT_EQ(r.world_art_of("laser_x").paint, beam.paint);
    const painter_registry::world_art round = r.world_art_of("some_ball");
    EXPECT_NE(round.paint, square);
    EXPECT_NE(round.paint, beam.paint);
    EXPECT_NE(round.key, nullptr);
    EXPECT_EQ(r.world_art_of("a_coin").paint, round.paint);
    EXPECT_EQ(r.world("crate"), square);
    EXPECT_EQ(r.ui("no such image"), fresh.ui("no such image"));
}

// Every world sprite the play scene shows, with each kind of brick and pick-up on the board, is
// drawn by the game's art: none falls through to the registry's plain square.
TEST(GameArt, NoSpriteOfThePlaySceneDrawsAsThePlainSquare) {
    std::map<int, int> cells;
    for (int code = 1; code <= 14; ++code) cells[code * 2] = code;
    render_fixture f;
    ASSERT_TRUE(
        f.start_level(keys::mode_level, 3, map_text("STARS 10/20\n", cells), health_text([](int) { return 3; })));
    f.draw();
    const painter_registry& r = f.view.painters();
    const world_painter square = painter_registry{}.world("no such sprite");
    std::set<std::string> seen, plain;
    f.e->for_each_object([&](game_object& o) {
        const sprite_renderer* s = o.sprite_if();
        if (!s || s->sprite.empty()) return;
        seen.insert(s->sprite);
        if (r.world(s->sprite) == square) plain.insert(s->sprite);
    });
    for (const char* name : {"brick", "cell", "triangle1", "triangle4", "wall", "ball_1", "pickup_star", "beam_row"})
        EXPECT_TRUE(seen.count(name)) << name << " is not in the scene";
    std::string names;
    for (const std::string& n : plain) names += " " + n;
    EXPECT_TRUE(plain.empty()) << names;
}

}  // namespace
}  // namespace vb::testing
