// One physics step of a volley among the 180 bricks: the engine's layer (step, event dispatch,
// speed keeping, write-back) against the same board built straight in Box2D, in one process so
// both run on the same machine state. The layer is meant to cost at most 1.25x the bare step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "../tests/engine/physics_world_fixture.h"

namespace {

using namespace vb;
namespace tw = vb::test_world;

constexpr int warm_up_steps = 240;    // let the volley spread into the board before timing
constexpr int measured_steps = 7200;  // a minute of play: every run times the same volley
constexpr int check_every = 600;      // steps between (untimed) checks that every ball still flies

// The board as the layer builds it: every body fixed-rotation and sleepless, every fixture with
// the layer's default material, the balls without gravity and in the never-colliding group.
class raw_board {
public:
    explicit raw_board(int ball_count) {
        b2FixtureDef fd;
        fd.density = 1.f;
        fd.friction = 0.f;
        fd.restitution = 1.f;
        fd.restitutionThreshold = 0.f;
        for (const tw::wall_box& w : tw::walls()) {
            b2PolygonShape box;
            box.SetAsBox(0.5f * w.size.x, 0.5f * w.size.y);
            fd.shape = &box;
            add_static(w.center)->CreateFixture(&fd);
        }
        for (const tw::brick_cell& c : tw::brick_cells()) {
            b2PolygonShape poly;
            if (c.dropped_corner < 0) {
                poly.SetAsBox(0.5f * tw::cell, 0.5f * tw::cell);
            } else {
                b2Vec2 pts[3];
                const auto outline = tw::unit_outline(c.dropped_corner);
                for (int i = 0; i < 3; ++i) pts[i] = {outline[i].x * tw::cell, outline[i].y * tw::cell};
                poly.Set(pts, 3);
            }
            fd.shape = &poly;
            add_static(c.center)->CreateFixture(&fd);
        }
        b2CircleShape circle;
        circle.m_radius = tw::ball_radius;
        fd.shape = &circle;
        fd.filter.groupIndex = tw::ball_group;
        for (int i = 0; i < ball_count; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = {tw::ball_start(i, ball_count).x, tw::ball_start(i, ball_count).y};
            bd.allowSleep = false;
            bd.fixedRotation = true;
            bd.gravityScale = 0.f;
            b2Body* b = world_.CreateBody(&bd);
            b->CreateFixture(&fd);
            const vec2 v = tw::ball_velocity(i);
            b->SetLinearVelocity({v.x, v.y});
            balls_.push_back(b);
        }
    }

    void step() {
        world_.Step(physics_world::fixed_step_seconds, physics_world::velocity_iterations,
                    physics_world::position_iterations);
    }

    // Bare Box2D lets seams change a ball's speed and angle, and nothing stops a ball running
    // flat between the walls; put such balls back on a fair course so the work per step stays
    // that of a live volley. Returns how many needed it.
    int relaunch_strays() {
        int n = 0;
        for (size_t i = 0; i < balls_.size(); ++i) {
            b2Body* b = balls_[i];
            const b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
            const bool lost = !tw::inside_field({p.x, p.y});
            const float speed = v.Length();
            if (!lost && std::fabs(speed - tw::ball_speed) < 0.05f * tw::ball_speed && std::fabs(v.y) > 0.07f * speed)
                continue;
            ++n;
            const vec2 nv = tw::ball_velocity(static_cast<int>(i) + n);
            if (lost) b->SetTransform({0.f, 1.f}, 0.f);
            b->SetLinearVelocity({nv.x, nv.y});
        }
        return n;
    }

private:
    b2Body* add_static(vec2 at) {
        b2BodyDef bd;
        bd.position = {at.x, at.y};
        bd.allowSleep = false;
        bd.fixedRotation = true;
        return world_.CreateBody(&bd);
    }

    b2World world_{b2Vec2(0.f, -9.81f)};
    std::vector<b2Body*> balls_;
};

void BM_raw_box2d_step(benchmark::State& state) {
    raw_board board(static_cast<int>(state.range(0)));
    for (int i = 0; i < warm_up_steps; ++i) board.step();
    int relaunched = board.relaunch_strays();
    int since_check = 0;
    for (auto _ : state) {
        board.step();
        if (++since_check == check_every) {
            state.PauseTiming();
            relaunched += board.relaunch_strays();
            since_check = 0;
            state.ResumeTiming();
        }
    }
    state.counters["relaunched"] = relaunched;
}

void BM_layer_step(benchmark::State& state) {
    engine e;
    const tw::board board = tw::build_board(e, static_cast<int>(state.range(0)));
    physics_world& physics = e.physics();
    for (int i = 0; i < warm_up_steps; ++i) physics.step();
    int lost = 0, since_check = 0;
    for (auto _ : state) {
        physics.step();
        if (++since_check == check_every) {
            state.PauseTiming();
            for (const game_object* b : board.balls) lost += !tw::inside_field(b->position().xy());
            since_check = 0;
            state.ResumeTiming();
        }
    }
    // The layer keeps every ball on course by itself; a lost one would be a bug, not a relaunch.
    state.counters["lost"] = lost;
    state.counters["seam_disabled_per_step"] = benchmark::Counter(
        static_cast<double>(physics.stats().seam_contacts_disabled) / static_cast<double>(physics.stats().steps));
}

// A fixed number of steps from a fresh board makes each run time the very same volley, so the
// spread between runs is the machine's alone; compare medians over repetitions, e.g.
//   physics_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
BENCHMARK(BM_raw_box2d_step)->Arg(101)->Arg(300)->Iterations(measured_steps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_layer_step)->Arg(101)->Arg(300)->Iterations(measured_steps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
