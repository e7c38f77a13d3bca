// A simple bot that plays level files headless through the real play scene, used to check that
// every level can be cleared and to calibrate its STARS thresholds (tools/make_levels.py
// --calibrate runs it on every level in parallel). Not a benchmark: it has its own main.
//
//   level_bot [--levels DIR] [--angles N] LEVEL...
//
// For every level it prints one line of "key=value" fields:
//   level, mode ("level" or "hundred"), bricks, health (their sum),
//   greedy_result (clear / lost / stuck), greedy_volleys, greedy_score,
//   naive_result, naive_volleys, naive_score.
// The greedy player tries N launch angles (spread from 15 to 165 degrees) before every volley,
// replaying the level from its start for each one (the scene runs bit for bit the same on the same
// seed), and keeps the angle that scores best, then removes most health. The naive player aims
// straight at the lowest brick on the board each turn, as a casual player would.
// Hundred-balls levels (51 and up) have a single volley: greedy is the best of the N angles,
// naive their median.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bricks/brick_health_manager.h"
#include "endgame/End_Game_manager.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"
#include "shooting/ball_controller.h"

namespace {

constexpr float frame_seconds = 1.f / 60.f;
constexpr float pi = 3.14159265f;
// A volley that is still running after this much game time has a ball circling between walls:
// the bot drops the balls like a player would with the free fall-down booster.
constexpr int stuck_frames = 60 * 90;
constexpr int give_up_frames = 60 * 150;
constexpr int max_volleys = 40;

enum class result { playing, clear, lost, stuck };

const char* name_of(result r) {
    switch (r) {
        case result::playing: return "playing";
        case result::clear: return "clear";
        case result::lost: return "lost";
        case result::stuck: return "stuck";
    }
    return "?";
}

struct board_state {
    result r = result::playing;
    int score = 0;
    int bricks = 0;
    long health = 0;
    float lowest_brick_y = 0;
    float lowest_brick_x = 0;
};

// An aim: the bot shoots at an angle, or at a world point.
struct aim {
    float angle_deg = 90;
    std::optional<vb::vec2> at;
};

class session {
public:
    session(const std::string& levels_dir, int level) : level_(level) {
        vb::log().clear();
        vb::engine::config cfg;
        cfg.seed = 7;
        e_ = std::make_unique<vb::engine>(cfg);
        e_->res().levels_dir = levels_dir;
        vb::register_scenes(*e_);
        e_->prefs().set_string(vb::keys::level, hundred() ? vb::keys::mode_hundred : vb::keys::mode_level);
        e_->prefs().set_int(vb::keys::level_number, level);
        e_->load_scene_now(vb::play_scene_index);
        for (int i = 0; i < 120 && !gm().tap_to_start_game; ++i) e_->frame(frame_seconds);
    }
    ~session() {
        e_.reset();
        vb::log().clear();
    }

    bool hundred() const { return level_ >= 51; }
    vb::game_manager& gm() const { return *vb::game_manager::instance; }
    vb::ball_controller& shot() const { return *vb::ball_controller::Instance; }

    board_state state() const {
        board_state s;
        s.score = gm().level_score_counter;
        s.lowest_brick_y = 1e9f;
        for (vb::game_object* o : gm().bricks_in_scene) {
            if (!o->active_self() || !vb::game_manager::is_brick_kind(o->tag)) continue;
            ++s.bricks;
            if (auto* h = o->get_behaviour<vb::brick_health_manager>()) s.health += std::max(0, h->brick_health);
            if (o->position().y < s.lowest_brick_y) {
                s.lowest_brick_y = o->position().y;
                s.lowest_brick_x = o->position().x;
            }
        }
        if (shot().current_ball_state == vb::ball_state::endGame)
            s.r = hundred() ? result::clear : result::lost;
        else if (gm().game_play && gm().game_over())
            s.r = result::clear;
        else
            s.r = result_;
        return s;
    }

    // One volley toward the aim; returns false when the shot was not taken.
    bool volley(const aim& a) {
        vb::vec3 from = gm().ball->position();
        vb::vec2 target;
        if (a.at) {
            target = *a.at;
        } else {
            const float t = a.angle_deg * pi / 180.f;
            target = {from.x + 3.f * std::cos(t), from.y + 3.f * std::sin(t)};
        }
        press_and_release(target);
        if (shot().current_ball_state != vb::ball_state::fire) return false;
        int frames = 0;
        bool dropped = false;
        while (true) {
            e_->frame(frame_seconds);
            ++frames;
            if (frames % 600 == 0) vb::log().clear();
            const vb::ball_state st = shot().current_ball_state;
            if (st == vb::ball_state::endGame) break;
            if (gm().game_play && gm().game_over()) break;
            if (st == vb::ball_state::aim && gm().balls_in_scene.empty()) break;
            if (frames == stuck_frames && !dropped) {
                gm().ball_fall_down();
                dropped = true;
            }
            if (frames >= give_up_frames) {
                result_ = result::stuck;
                break;
            }
        }
        return true;
    }

private:
    void press_and_release(vb::vec2 world) {
        vb::vec2 p = e_->main_camera()->world_to_screen({world.x, world.y, 90}, e_->screen_w(), e_->screen_h());
        e_->push_input({vb::input_event::pointer_down, p});
        e_->frame(frame_seconds);
        for (int i = 0; i < 3; ++i) {
            e_->push_input({vb::input_event::pointer_move, p});
            e_->frame(frame_seconds);
        }
        e_->push_input({vb::input_event::pointer_move, p});
        e_->push_input({vb::input_event::pointer_up, p});
        e_->frame(frame_seconds);
    }

    int level_;
    result result_ = result::playing;
    std::unique_ptr<vb::engine> e_;
};

struct run {
    board_state end;
    int volleys = 0;
};

// Replays `aims` from the start of the level; the state after the last one.
run replay(const std::string& dir, int level, const std::vector<aim>& aims, board_state* start = nullptr) {
    session s(dir, level);
    if (start) *start = s.state();
    run out;
    for (const aim& a : aims) {
        if (s.state().r != result::playing) break;
        if (!s.volley(a)) break;
        ++out.volleys;
    }
    out.end = s.state();
    return out;
}

std::vector<float> angles(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.push_back(n == 1 ? 90.f : 15.f + 150.f * static_cast<float>(i) / static_cast<float>(n - 1));
    return v;
}

double value_of(const run& r, const board_state& before) {
    if (r.end.r == result::clear) return 1e9 - r.volleys;
    if (r.end.r != result::playing) return -1e9;
    // Points now, then progress: removed health, and bricks kept away from the bottom.
    return (r.end.score - before.score) + 2.0 * static_cast<double>(before.health - r.end.health) +
           5.0 * r.end.lowest_brick_y;
}

run greedy(const std::string& dir, int level, int n_angles) {
    std::vector<aim> chosen;
    run best_run = replay(dir, level, chosen);
    while (best_run.end.r == result::playing && static_cast<int>(chosen.size()) < max_volleys) {
        const board_state before = best_run.end;
        std::optional<run> best;
        aim best_aim;
        double best_value = -1e18;
        for (float a : angles(n_angles)) {
            std::vector<aim> trial = chosen;
            trial.push_back({a, std::nullopt});
            run r = replay(dir, level, trial);
            if (r.volleys != static_cast<int>(trial.size())) continue;  // the shot was refused
            double v = value_of(r, before);
            if (v > best_value) {
                best_value = v;
                best = r;
                best_aim = trial.back();
            }
        }
        if (!best) break;
        chosen.push_back(best_aim);
        best_run = *best;
    }
    return best_run;
}

run naive(const std::string& dir, int level) {
    session s(dir, level);
    run out;
    while (s.state().r == result::playing && out.volleys < max_volleys) {
        board_state b = s.state();
        aim a;
        a.at = vb::vec2{b.lowest_brick_x, b.lowest_brick_y};
        if (!s.volley(a)) {
            a.at.reset();
            if (!s.volley(a)) break;
        }
        ++out.volleys;
    }
    out.end = s.state();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = VB_SOURCE_DIR "/data/levels";
    int n_angles = 13;
    std::vector<int> levels;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--levels" && i + 1 < argc)
            dir = argv[++i];
        else if (a == "--angles" && i + 1 < argc)
            n_angles = std::max(1, std::atoi(argv[++i]));
        else
            levels.push_back(std::atoi(a.c_str()));
    }
    if (levels.empty()) {
        std::fprintf(stderr, "usage: level_bot [--levels DIR] [--angles N] LEVEL...\n");
        return 2;
    }
    for (int level : levels) {
        board_state start;
        replay(dir, level, {}, &start);
        run g, nv;
        if (level >= 51) {
            std::vector<int> scores;
            for (float a : angles(n_angles)) {
                run r = replay(dir, level, {{a, std::nullopt}});
                scores.push_back(r.end.score);
                if (r.end.score >= g.end.score) g = r;
            }
            std::sort(scores.begin(), scores.end());
            nv = g;
            nv.end.score = scores[scores.size() / 2];
        } else {
            g = greedy(dir, level, n_angles);
            nv = naive(dir, level);
        }
        std::printf(
            "level=%d mode=%s bricks=%d health=%ld greedy_result=%s greedy_volleys=%d greedy_score=%d "
            "naive_result=%s naive_volleys=%d naive_score=%d\n",
            level, level >= 51 ? "hundred" : "level", start.bricks, start.health, name_of(g.end.r), g.volleys,
            g.end.score, name_of(nv.end.r), nv.volleys, nv.end.score);
        std::fflush(stdout);
    }
    return 0;
}
