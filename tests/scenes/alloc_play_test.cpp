// The real game in play does not touch the heap once steady: the play scene through the engine
// headless, driven by presses and releases as a player gives them, every frame counted on its
// own (operator new and malloc, replaced for this binary: engine/heap_count.h), on the thread
// that runs the frames; and the same scene drawn by the real renderer into memory.
//
// Steady, as counted here:
// - Warm-up first. The hundred-balls volley on level 51 (101 balls) is played once as a whole
//   game, then the scene is loaded again, as the restart button does, and the same volley is
//   counted; the arcade game plays its first 20 turns, then every later turn is counted until
//   the game is lost. By then the pools, the kept effect objects, the log's arena, the routine
//   frame lists, the engine's lists and Box2D's block allocator have reached their size.
// - Every frame from the release to the last ball home must allocate nothing, frames in which
//   bricks break and effects are made included. One kind of frame is reported, not asserted:
//   the frame in which the turn ends. It hands the score to the game-services worker (a job for
//   another thread, as the phone's SDK call is), may write keys the store never held (a first
//   best score) and opens the end panels; nothing of that repeats within a volley. The level-51
//   volley asserts that frame too.
// - Enough counted frames are asserted that the claim cannot pass on an empty volley.
// - Later arcade turns hold more balls than any before them (pick-ups add balls), so what grows
//   with the number of balls at once must have had its room made beforehand, not reached in the
//   warm-up: Box2D's broad-phase (made roomy while the world is empty), the frames of the bricks'
//   hit animations and of the catcher's glides (kept from the scene's start).
//
// Drawn, the frames are counted with observe() and draw() inside. SDL's software renderer keeps
// each texture's blit onto the output mapped, and maps it again, registering the map with the
// output on the heap, whenever a copy comes in other modulation or scaling flags than the copy
// before; so the renderer keeps a texture per state a picture is copied in (glyph sheets, labels
// and their shadows, fading or swelling pictures) and clips scaled copies to the output itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "art/game_art.h"
#include "engine/heap_count.h"
#include "play_fixture.h"
#include "render/renderer.h"

namespace vb::testing {
namespace {

struct tally {
    long steady = 0, turn_end = 0;
    long allocating = 0, allocations = 0;  // over the steady frames
    long other_allocations = 0;            // over the frames that are not steady
    std::string first_sites;               // where the first allocating steady frame allocated
};

bool volley_over(play_fixture& f) {
    const ball_state s = f.shot().current_ball_state;
    return s == ball_state::endGame || (s == ball_state::aim && f.gm().balls_in_scene.empty());
}

// One frame, counted and sorted into the tally; `draw` (when given) runs inside the count.
void counted_frame(play_fixture& f, tally& t, const std::function<void()>& draw = {}) {
    heap::forget_sites();
    heap::begin(true, true);
    f.frames(1);
    if (draw) draw();
    const long n = heap::end();
    if (volley_over(f)) {
        ++t.turn_end;
        t.other_allocations += n;
    } else {
        ++t.steady;
        if (n > 0 && t.allocating++ == 0) t.first_sites = heap::sites_report(6);
        t.allocations += n;
    }
}

void print(const char* what, const tally& t) {
    std::printf(
        "%s: %ld steady frames (%ld allocate, %ld allocations); not steady: %ld ending the turn, %ld "
        "allocations\n",
        what, t.steady, t.allocating, t.allocations, t.turn_end, t.other_allocations);
}

constexpr int volley_bound_frames = 60 * 180;

TEST(AllocPlay, AHundredBallVolleyOnLevel51AllocatesNothingOnceSteady) {
    if (!heap::replaced()) GTEST_SKIP() << "ASan owns operator new";
    play_fixture f(7);
    f.e->res().levels_dir = std::string(VB_SOURCE_DIR) + "/data/levels";
    const vec2 aim{1.2f, 1.f};
    auto start_and_fire = [&] {
        f.start(keys::mode_hundred, 51);
        ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 120));
        f.shoot(aim);
        ASSERT_EQ(f.shot().current_ball_state, ball_state::fire);
    };
    start_and_fire();
    ASSERT_TRUE(f.run_until([&] { return volley_over(f); }, volley_bound_frames));  // the warm-up game

    start_and_fire();
    tally t;
    size_t most_in_flight = 0;
    for (int i = 0; i < volley_bound_frames && !volley_over(f); ++i) {
        counted_frame(f, t);
        most_in_flight = std::max(most_in_flight, f.gm().balls_in_scene.size());
    }
    print("hundred balls, level 51", t);
    ASSERT_TRUE(volley_over(f));
    EXPECT_GE(most_in_flight, 50u);  // 101 are fired; the first are home before the last leave
    EXPECT_GE(t.steady, 100);
    EXPECT_EQ(t.allocations, 0) << t.allocating << " steady frames allocate; the first:\n" << t.first_sites;
    // Here even the frame that ends the volley allocates nothing: the warm-up game already wrote
    // every key and grew every list that the end of this game touches.
    EXPECT_EQ(t.turn_end, 1);
    EXPECT_EQ(t.other_allocations, 0);
}

TEST(AllocPlay, LaterArcadeTurnsWithPickupsAndDestroyersAllocateNothingOnceSteady) {
    if (!heap::replaced()) GTEST_SKIP() << "ASan owns operator new";
    play_fixture f(7);
    f.start(keys::mode_arcade);
    ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game && f.aiming(); }, 120));
    tally t;
    bool saw_pickup = false, saw_destroyer = false;
    int counted_turns = 0;
    for (int turn = 0; turn < 60; ++turn) {
        if (f.shot().current_ball_state == ball_state::endGame) break;
        const bool counted = turn >= 20;
        if (counted) {
            for (game_object* o : f.gm().bricks_in_scene) {
                if (!o || !o->active_self()) continue;
                saw_pickup = saw_pickup || o->tag == "Extra_ball_powerups";
                saw_destroyer = saw_destroyer || o->tag == "row_destroyer" || o->tag == "column_destroyer" ||
                                o->tag == "row_column_destroyer";
            }
        }
        // Aims sweep the field from turn to turn.
        const float angle = (25.f + static_cast<float>((turn * 37) % 131)) * 3.14159265f / 180.f;
        const vec3 from = f.gm().ball->position();
        f.shoot({from.x + 3.f * std::cos(angle), from.y + 3.f * std::sin(angle)});
        if (f.shot().current_ball_state != ball_state::fire) continue;
        counted_turns += counted ? 1 : 0;
        for (int n = 0; n < volley_bound_frames && !volley_over(f); ++n) {
            if (counted)
                counted_frame(f, t);
            else
                f.frames(1);
        }
        ASSERT_TRUE(volley_over(f)) << "turn " << turn;
    }
    print("arcade, seed 7, turns after the 20th", t);
    EXPECT_GE(counted_turns, 5);
    EXPECT_TRUE(saw_pickup);
    EXPECT_TRUE(saw_destroyer);
    EXPECT_GE(t.steady, 200);
    EXPECT_EQ(t.allocations, 0) << t.allocating << " steady frames allocate; the first:\n" << t.first_sites;
}

// The same volley drawn as the headless screenshot run draws it (software renderer), on a phone's
// screen and on one of twice its size, where every glyph sheet, tinted copy and picture holds four
// times the pixels and the caches' byte bounds are tested: the renderer watches every frame of the
// warm-up game and draws every one of the counted volley.
struct drawn_size {
    int w, h;
};
class AllocPlayDrawn : public ::testing::TestWithParam<drawn_size> {};

TEST_P(AllocPlayDrawn, AHundredBallVolleyOnLevel51DrawnByTheRendererAllocatesNothingOnceSteady) {
    if (!heap::replaced()) GTEST_SKIP() << "ASan owns operator new";
    play_fixture f(7);
    f.e->res().levels_dir = std::string(VB_SOURCE_DIR) + "/data/levels";
    software_target target(GetParam().w, GetParam().h);
    ASSERT_TRUE(target.ok());
    renderer view(target.sdl());
    register_game_art(view.painters());
    ASSERT_TRUE(view.text_ok()) << "without the font no text is drawn, and the count would leave it out";
    auto draw = [&] {
        view.observe(*f.e);
        view.draw(*f.e);
    };
    const vec2 aim{1.2f, 1.f};
    auto start_and_fire = [&] {
        f.start(keys::mode_hundred, 51);
        ASSERT_TRUE(f.run_until(
            [&] {
                draw();
                return f.gm().tap_to_start_game;
            },
            120));
        f.shoot(aim);
        ASSERT_EQ(f.shot().current_ball_state, ball_state::fire);
    };
    start_and_fire();
    ASSERT_TRUE(f.run_until(
        [&] {
            draw();
            return volley_over(f);
        },
        volley_bound_frames));

    start_and_fire();
    tally t;
    size_t most_in_flight = 0;
    for (int i = 0; i < volley_bound_frames && !volley_over(f); ++i) {
        counted_frame(f, t, draw);
        most_in_flight = std::max(most_in_flight, f.gm().balls_in_scene.size());
    }
    const std::string what =
        "hundred balls, level 51, drawn at " + std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h);
    print(what.c_str(), t);
    ASSERT_TRUE(volley_over(f));
    EXPECT_GE(most_in_flight, 50u);
    EXPECT_GE(t.steady, 100);
    EXPECT_EQ(t.allocations, 0) << t.allocating << " steady frames allocate; the first:\n" << t.first_sites;
}

INSTANTIATE_TEST_SUITE_P(AllocPlay, AllocPlayDrawn, ::testing::Values(drawn_size{540, 960}, drawn_size{1080, 1920}),
                         [](const ::testing::TestParamInfo<drawn_size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
}  // namespace vb::testing
