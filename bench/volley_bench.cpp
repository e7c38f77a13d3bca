// A whole hundred-balls volley on level 51, headless: from the release to the end of the game.
//
// Box2D's profile timers: Box2D 2.4.1 times every island of every step with b2Timer
// (gettimeofday), a profile this game never reads, and each ball is an island of its own. With
// b2Timer's three members made no-ops (preloaded over the system libbox2d), this volley ran
// 342-350x -> 422-427x real time (34.3-36.6 -> 28.3-28.6 ms, pinned, interleaved). Not adopted:
// replacing a library's own symbols works only through dynamic symbol interposition of a shared
// Box2D (an ODR violation that a -Bsymbolic or LTO build of the library silently ignores), and a
// static phone build would not link two b2Timers at all; a patched Box2D is the sound way.
// Reports simulated seconds per wall second (the counter "sim_x_realtime").
#include <benchmark/benchmark.h>

#include <chrono>

#include "endgame/End_Game_manager.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"
#include "shooting/ball_controller.h"

namespace {

constexpr float frame_seconds = 1.f / 60.f;

void BM_hundred_balls_volley(benchmark::State& state) {
    double simulated = 0, wall = 0;
    int64_t frames_total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vb::log().clear();
        vb::engine e;
        e.res().levels_dir = VB_SOURCE_DIR "/data/levels";
        vb::register_scenes(e);
        e.prefs().set_string(vb::keys::level, vb::keys::mode_hundred);
        e.prefs().set_int(vb::keys::level_number, 51);
        e.load_scene_now(vb::play_scene_index);
        while (!vb::game_manager::instance->tap_to_start_game) e.frame(frame_seconds);
        vb::vec2 aim = e.main_camera()->world_to_screen({0.7f, 2.f, 90}, e.screen_w(), e.screen_h());
        e.push_input({vb::input_event::pointer_down, aim});
        e.frame(frame_seconds);
        e.push_input({vb::input_event::pointer_up, aim});
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        const double start_time = e.time().time;
        int frames = 0;
        while (!vb::shown(vb::End_Game_manager::instance->game_over_panel_arcade) && frames < 60 * 600) {
            e.frame(frame_seconds);
            ++frames;
        }
        auto t1 = std::chrono::steady_clock::now();
        simulated += e.time().time - start_time;
        wall += std::chrono::duration<double>(t1 - t0).count();
        frames_total += frames;
        state.PauseTiming();
        if (frames >= 60 * 600) state.SkipWithError("the volley never ended");
        vb::log().clear();
        state.ResumeTiming();
    }
    state.counters["sim_x_realtime"] = wall > 0 ? simulated / wall : 0;
    state.counters["frames_per_volley"] = static_cast<double>(frames_total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_hundred_balls_volley)->Unit(benchmark::kMillisecond)->Iterations(5);

// One physics step of the play scene at rest, between volleys: the board, the walls and the
// launch ball in the world, the pools (balls; in arcade the bricks and pick-ups too) switched
// off. Arg 0: an arcade game at its first aim; 1: hundred balls on level 51 before the volley.
void BM_idle_step(benchmark::State& state) {
    vb::log().clear();
    vb::engine e;
    e.res().levels_dir = VB_SOURCE_DIR "/data/levels";
    vb::register_scenes(e);
    const bool arcade = state.range(0) == 0;
    e.prefs().set_string(vb::keys::level, arcade ? vb::keys::mode_arcade : vb::keys::mode_hundred);
    e.prefs().set_int(vb::keys::level_number, 51);
    e.load_scene_now(vb::play_scene_index);
    while (!vb::game_manager::instance->tap_to_start_game) e.frame(frame_seconds);
    for (int i = 0; i < 10; ++i) e.frame(frame_seconds);
    for (auto _ : state) e.physics().step();
    int objects_with_bodies = 0;
    e.for_each_object([&](const vb::game_object& o) {
        objects_with_bodies += !o.destroyed() && (o.body() || o.collider_count() > 0);
    });
    state.counters["objects_with_bodies"] = objects_with_bodies;
    vb::log().clear();
}
BENCHMARK(BM_idle_step)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
