// Rendering the play scene in memory at 540 x 960 (and BM_play_frame also at 1080 x 1920), as
// the headless --screenshot run does: a hundred-balls volley (101 balls) in flight over a full
// board of 180 bricks.
//
// Each iteration is one frame: the engine steps outside the timing, then observe() and draw()
// are timed. The board holds while the whole volley is up (a shallow shot takes seconds to climb
// to the board and back); should balls start to come home before the run ends, time is frozen
// the way a panel freezes it, so every timed frame shows the full volley.
//
// Counters: balls_in_flight and bricks (the smallest seen over the timed frames),
// textures_per_frame (textures made during the timed frames, per frame: 0 once steady),
// draw_calls (SDL draw calls: geometry batches and texture copies) and triangles per frame,
// frozen (1 if time had to be frozen to keep the volley up).
//
// BM_fast_forward_frame times the engine's frame too, at game speed 4.
//
// Run pinned to one core: taskset -c 2 build-<name>/render_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "../tests/scenes/play_fixture.h"
#include "art/game_art.h"
#include "render/renderer.h"

namespace {

using vb::testing::play_fixture;

constexpr int volley = 101;
constexpr int board_cells = 180;

// A full board: every cell a square brick. The bottom row takes the whole volley's hits and
// is made strong enough to stand; the rows above run through the colour bands.
void write_full_board(play_fixture& f, int level) {
    std::map<int, int> cells;
    std::string health;
    for (int k = 0; k < board_cells; ++k) {
        cells[k] = 1;
        const int row = k / 15, col = k % 15;
        health += std::to_string(row == 11 ? 900 : 1 + (row * 3 + col) % 32);
        health += col == 14 ? "\n" : " ";
    }
    f.write_level(level, vb::testing::map_text("MODE 2\nSIZE 15/12\nSTARS 100/200\n", cells), health);
}

size_t balls_in_flight(vb::engine& e) { return e.find_all_with_tag("Extra_Balls").size(); }

struct scene {
    play_fixture f;
    vb::software_target target;
    vb::renderer view{target.sdl()};

    explicit scene(int w = 540, int h = 960) : target(w, h) { vb::register_game_art(view.painters()); }

    void step() {
        f.e->frame(1.f / 60.f);
        view.observe(*f.e);
    }

    // Starts the level, fires a shallow volley and steps until all of it is in flight.
    bool prepare(std::string* why) {
        write_full_board(f, 51);
        f.start(vb::keys::mode_hundred, 51);
        for (int i = 0; i < 600 && !f.gm().tap_to_start_game; ++i) step();
        if (!f.gm().tap_to_start_game) return *why = "the board never became ready", false;
        // Low over the floor, toward the right wall: the balls zigzag up between the walls.
        const vb::vec2 aim = f.px({3.9f, -5.3f});
        f.e->push_input({vb::input_event::pointer_down, aim});
        step();
        for (int i = 0; i < 3; ++i) {
            f.e->push_input({vb::input_event::pointer_move, aim});
            step();
        }
        f.e->push_input({vb::input_event::pointer_up, aim});
        step();
        for (int i = 0; i < 600 && balls_in_flight(*f.e) < volley; ++i) step();
        if (balls_in_flight(*f.e) < volley) return *why = "the volley never was all in flight", false;
        return true;
    }
};

// The arguments are the picture's width and height.
void BM_play_frame(benchmark::State& state) {
    scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::string why;
    if (!s.target.ok() || !s.view.text_ok()) {
        state.SkipWithError("no software renderer or no font");
        return;
    }
    if (!s.prepare(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Two frames drawn before timing: the glyph atlases and labels of this picture are made.
    for (int i = 0; i < 2; ++i) {
        s.step();
        s.view.draw(*s.f.e);
    }
    size_t min_balls = balls_in_flight(*s.f.e), min_bricks = s.f.gm().bricks_in_scene.size();
    const uint64_t tex0 = s.view.textures_created(), calls0 = s.view.draw_calls(), tris0 = s.view.triangles();
    bool frozen = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (!frozen && balls_in_flight(*s.f.e) < volley + 0u) {
            s.f.e->set_time_scale(0);
            frozen = true;
        }
        s.f.e->frame(1.f / 60.f);
        min_balls = std::min(min_balls, balls_in_flight(*s.f.e));
        min_bricks = std::min(min_bricks, s.f.gm().bricks_in_scene.size());
        state.ResumeTiming();
        s.view.observe(*s.f.e);
        s.view.draw(*s.f.e);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["balls_in_flight"] = static_cast<double>(min_balls);
    state.counters["bricks"] = static_cast<double>(min_bricks);
    state.counters["textures_per_frame"] = static_cast<double>(s.view.textures_created() - tex0) / n;
    state.counters["draw_calls"] = static_cast<double>(s.view.draw_calls() - calls0) / n;
    state.counters["triangles"] = static_cast<double>(s.view.triangles() - tris0) / n;
    state.counters["frozen"] = frozen ? 1 : 0;
}
BENCHMARK(BM_play_frame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->Repetitions(5);

// The whole frame of a fast-forwarded volley: the engine's frame at game speed 4 (physics takes
// 4 fixed steps a frame at 120 Hz, 8 at 60 Hz) plus observe() and draw(), all timed. The
// argument is the display's rate in Hz. Nothing is frozen here (a frozen frame runs no physics):
// the first balls may come home during the run, balls_in_flight says how many stayed up.
void BM_fast_forward_frame(benchmark::State& state) {
    scene s;
    std::string why;
    if (!s.target.ok() || !s.view.text_ok()) {
        state.SkipWithError("no software renderer or no font");
        return;
    }
    if (!s.prepare(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (int i = 0; i < 2; ++i) {
        s.step();
        s.view.draw(*s.f.e);
    }
    const float dt = 1.f / static_cast<float>(state.range(0));
    s.f.e->set_game_speed(4);
    size_t min_balls = balls_in_flight(*s.f.e);
    for (auto _ : state) {
        s.f.e->frame(dt);
        s.view.observe(*s.f.e);
        s.view.draw(*s.f.e);
        min_balls = std::min(min_balls, balls_in_flight(*s.f.e));
    }
    state.counters["speed"] = s.f.e->game_speed();
    state.counters["balls_in_flight"] = static_cast<double>(min_balls);
}
BENCHMARK(BM_fast_forward_frame)->Arg(120)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
