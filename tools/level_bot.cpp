// The level bot: plays level files headless through the real play scene with seeded player
// models, for the level calibration (tools/calibrate.py drives it). It has its own main.
//
//   level_bot [--levels DIR] [--skill casual|good|noiseless] [--candidates K] [--spread A]
//             [--sigma DEG] [--runs N] [--seed S] [--first-run I] [--jobs N]
//             [--lookahead fork|replay] [--eval-frames F] [--summary] [--quiet] LEVEL...
//
// A player model looks ahead before every volley: it tries K candidate aims (A of them spread
// angles with a random offset, the rest aimed at bricks picked at random; A is half of K, rounded
// up, unless the skill or --spread sets it), plays each candidate's volley without noise, keeps
// the best by its evaluation (a clear first; then health removed, bricks broken, points and rows
// of room kept), and then fires that aim with Gaussian aiming noise of sigma degrees: only the
// fired shot is noisy. Skills:
// - casual: K 3, 3 degrees, each aim judged by its first 3 s of flight (a sixth less work than
//   4 s, for a clear rate that moves a point or two);
// - good: K 10, all spread angles, 1 degree (spread angles win two turns in three, and ten of
//   them part the good player from the casual one about as far as twenty mixed aims did, at
//   58 % of the cost);
// - noiseless: K 20, 0 degrees.
//
// Run r of level L plays from its own seed, mixed from (S, L, r): the candidates, the noise and
// the game's random generator all draw from it, so the same --seed gives the same runs on any
// board, which is what makes a clear rate a smooth function of the board's health (common random
// numbers). --first-run I numbers the runs from I, so more runs extend earlier ones.
//
// Look-ahead: "fork" (the default) forks the process at the aim and plays the candidate in the
// child, which sends its evaluation back through a pipe; the child is an exact snapshot of the
// whole engine, so one candidate costs one volley. The play scene's only threads are the serial
// workers of the simulated services, which run their jobs inline in a forked child; should any
// other thread appear the bot falls back to "replay".
// "replay" rebuilds the scene and replays every volley fired so far for each candidate (the
// engine is deterministic bit for bit), which costs O(turns^2) volleys; fork is about three
// times faster on a mid level. --eval-frames F (240, 4 s of game time, unless the skill sets it:
// a volley takes 5 to 6 s on average) stops a candidate's evaluation after F frames and judges
// the board as it is then, as a player judges an aim by its first seconds; 0 plays it to its end.
//
// Output on stdout, one line per run unless --summary, of key=value fields:
//   level skill run seed result (clear / lost / stuck) turns score stars (against the file's
//   STARS marks; 0 when lost) rows_left (the fewest rows of room between the lowest brick and
//   the bottom line before any volley; 0 when lost) bricks_left health_left bricks health (at the start) star2 star3
//   (the marks) volleys (the bricks each volley broke, in order, joined by "/"; "-" before the first).
// Hundred-balls levels (51 and up) have a single volley: result is always clear and the score is
// that one shot's. With --summary, one line per level instead: runs clear_rate star2_rate
// star3_rate (shares of clears), score_p25/p50/p75/p90 (of clears, or of every shot in hundred
// balls), turns_p50, rows_left_p50, and the board's bricks, health and marks.
// A progress line goes to stderr unless --quiet.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <box2d/b2_timer.h>

#include "bricks/brick_health_manager.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"
#include "shooting/ball_controller.h"

// Box2D's step profiler reads the wall clock a dozen times a step, a fifth of the bot's time;
// nothing reads the profile, and the simulation never depends on it. This binary's own timer,
// exported to the library (CMakeLists.txt), takes the place of the library's.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.f; }

namespace {

constexpr float frame_seconds = 1.f / 60.f;
constexpr double pi = 3.14159265358979323846;
constexpr float row_height = 0.55f;  // one advance of the board
// A volley that is still running after this much game time has a ball circling between walls:
// the bot drops the balls as a player would with the free fall-down booster.
constexpr int stuck_frames = 60 * 90;
constexpr int give_up_frames = 60 * 150;
constexpr int max_turns = 40;
// Aims flatter than this fire nothing (the aim point would lie in the launch area).
constexpr double min_angle_deg = 12, max_angle_deg = 168;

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
    float rows_left = 0;  // rows of room under the lowest brick; large when no brick is left
};

// splitmix64: a small, well-mixed generator whose stream is the same on every machine.
struct rng {
    uint64_t s;
    explicit rng(uint64_t seed) : s(seed) {}
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    int below(int n) { return static_cast<int>(uniform() * n); }
    double gaussian() {  // Box-Muller
        double u1 = uniform(), u2 = uniform();
        if (u1 < 1e-300) u1 = 1e-300;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * pi * u2);
    }
};

uint64_t run_seed(uint64_t seed, int level, int run) {
    rng r(seed * 1000003ull + static_cast<uint64_t>(level) * 7919ull + static_cast<uint64_t>(run) * 104729ull);
    r.next();
    return r.next();
}

struct model {
    std::string name = "casual";
    int candidates = 3;
    int spread = -1;  // how many of the candidates are spread angles, the rest aimed at bricks; -1: half, rounded up
    double sigma_deg = 3;
    int eval_frames = 240;  // 0: a candidate's volley is played to its end
};

class session {
public:
    session(const std::string& levels_dir, int level, uint64_t seed) : level_(level) {
        vb::log().clear();
        vb::engine::config cfg;
        cfg.seed = seed;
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
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    bool hundred() const { return level_ >= 51; }
    vb::game_manager& gm() const { return *vb::game_manager::instance; }
    vb::ball_controller& shot() const { return *vb::ball_controller::Instance; }
    int star2() const { return gm().star2_counter; }
    int star3() const { return gm().star3_counter; }

    board_state state() const {
        board_state s;
        s.score = gm().level_score_counter;
        float lowest = 1e9f;
        for (vb::game_object* o : gm().bricks_in_scene) {
            if (!o->active_self() || !vb::game_manager::is_brick_kind(o->tag)) continue;
            ++s.bricks;
            if (auto* h = o->get_behaviour<vb::brick_health_manager>()) s.health += std::max(0, h->brick_health);
            lowest = std::min(lowest, o->position().y);
        }
        s.rows_left = s.bricks ? (lowest - gm().Game_over_border->position().y) / row_height : 99.f;
        if (shot().current_ball_state == vb::ball_state::endGame)
            s.r = hundred() ? result::clear : result::lost;
        else if (gm().game_play && gm().game_over())
            s.r = result::clear;
        else
            s.r = result_;
        return s;
    }

    // The bricks a player could aim at: their centres.
    std::vector<vb::vec2> brick_centres() const {
        std::vector<vb::vec2> out;
        for (vb::game_object* o : gm().bricks_in_scene)
            if (o->active_self() && vb::game_manager::is_brick_kind(o->tag))
                out.push_back({o->position().x, o->position().y});
        return out;
    }
    // The board's advance at the end of the last volley moved every brick; the physics world
    // takes the moves at its next step. Taken now, before the look-ahead forks, every candidate
    // inherits them (and the pages they write) instead of making them again.
    void settle() { e_->physics().sync(); }
    vb::vec2 launch_point() const {
        vb::vec3 p = gm().ball->position();
        return {p.x, p.y};
    }

    // One volley at `angle_deg`; false when the shot was not taken. With frame_cap > 0 the
    // volley is left in flight after that many frames (a look-ahead that judges early).
    bool volley(double angle_deg, int frame_cap = 0) {
        const vb::vec2 from = launch_point();
        const double t = angle_deg * pi / 180.0;
        press_and_release(
            {from.x + 3.f * static_cast<float>(std::cos(t)), from.y + 3.f * static_cast<float>(std::sin(t))});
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
            if (frame_cap > 0 && frames >= frame_cap) break;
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

// How much a player likes the board after a volley. A clear beats everything, a loss nothing.
double value_of(const board_state& before, const board_state& after, bool hundred) {
    if (hundred) return after.score;
    if (after.r == result::clear) return 1e9 + after.score;
    if (after.r != result::playing) return -1e9;
    const double removed = static_cast<double>(before.health - after.health);
    const double broken = before.bricks - after.bricks;
    const double points = after.score - before.score;
    // Room matters only near the bottom line, where the next advances could end the game.
    const double room = std::min(static_cast<double>(after.rows_left), 6.0);
    return 2.0 * removed + 10.0 * broken + 0.25 * points + 60.0 * room;
}

int thread_count() {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// The threads the process keeps. A thread that was just joined (the last session's workers, say)
// can stay listed for a moment while it exits: the count is the one that holds across a short
// wait.
int settled_thread_count() {
    int n = thread_count();
    for (int i = 0; i < 20; ++i) {
        usleep(1000);
        const int again = thread_count();
        if (again == n) break;
        n = again;
    }
    return n;
}

// Whether a thread beyond the `own` ones is running now (one that is only exiting is given a
// few milliseconds to go).
bool extra_thread(int own) {
    for (int i = 0; i < 20; ++i) {
        if (thread_count() <= own) return false;
        usleep(1000);
    }
    return true;
}

struct options {
    std::string dir = VB_SOURCE_DIR "/data/levels";
    model m;
    int runs = 1;
    int first_run = 0;
    uint64_t seed = 1;
    int jobs = 1;
    bool fork_lookahead = true;
    bool summary = false;
    bool quiet = false;
};

struct run_record {
    int level = 0, run = 0;
    uint64_t seed = 0;
    result r = result::playing;
    int turns = 0, score = 0, stars = 0;
    float rows_left = 0;
    int bricks_left = 0;
    long health_left = 0;
    int bricks = 0;
    long health = 0;
    int star2 = 0, star3 = 0;
    int16_t broken[max_turns] = {};  // bricks broken by each volley fired, turns of them
};

// Plays one candidate from the live session in a forked child; the child's evaluation comes
// back through a pipe. A child that dies or sends nothing counts as the worst aim.
double evaluate_forked(session& s, double angle, const board_state& before, int eval_frames) {
    int fd[2];
    if (pipe(fd) != 0) return -1e18;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fd[0]);
        close(fd[1]);
        return -1e18;
    }
    if (pid == 0) {
        close(fd[0]);
        // A child that cannot finish (a lock held by a thread it does not have) dies instead of
        // holding the run for ever; its aim then counts as the worst.
        alarm(300);
        double v = -1e18;
        if (s.volley(angle, eval_frames)) v = value_of(before, s.state(), s.hundred());
        ssize_t w = write(fd[1], &v, sizeof v);
        (void)w;
        _exit(0);  // no destructors, no stdio flush: the parent owns both
    }
    close(fd[1]);
    double v = -1e18;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&v);
    while (got < sizeof v) {
        ssize_t n = read(fd[0], bytes + got, sizeof v - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == sizeof v ? v : -1e18;
}

std::vector<double> candidate_aims(session& s, const model& m, rng& g) {
    std::vector<double> aims;
    const int n_angles = m.spread < 0 ? m.candidates - m.candidates / 2 : std::min(m.spread, m.candidates);
    const int n_bricks = m.candidates - n_angles;
    const double offset = g.uniform();
    for (int i = 0; i < n_angles; ++i)
        aims.push_back(min_angle_deg + (i + offset) * (max_angle_deg - min_angle_deg) / n_angles);
    std::vector<vb::vec2> bricks = s.brick_centres();
    const vb::vec2 from = s.launch_point();
    for (int i = 0; i < n_bricks && !bricks.empty(); ++i) {
        const int k = g.below(static_cast<int>(bricks.size()));
        const vb::vec2 b = bricks[static_cast<size_t>(k)];
        bricks.erase(bricks.begin() + k);
        double a = std::atan2(b.y - from.y, b.x - from.x) * 180.0 / pi;
        aims.push_back(std::clamp(a, min_angle_deg, max_angle_deg));
    }
    if (aims.empty()) aims.push_back(90.0);  // all aimed at bricks and none left: straight up
    return aims;
}

// Replays the fired volleys in a fresh scene; null when a shot is refused on the way.
std::unique_ptr<session> replayed(const options& o, int level, uint64_t seed, const std::vector<double>& fired) {
    auto s = std::make_unique<session>(o.dir, level, seed);
    for (double a : fired)
        if (!s->volley(a)) return nullptr;
    return s;
}

run_record play_run(const options& o, int level, int run_index) {
    run_record rec;
    rec.level = level;
    rec.run = run_index;
    rec.seed = run_seed(o.seed, level, run_index);
    rng g(rec.seed);
    auto s = std::make_unique<session>(o.dir, level, rec.seed);
    const board_state start = s->state();
    rec.bricks = start.bricks;
    rec.health = start.health;
    rec.star2 = s->star2();
    rec.star3 = s->star3();
    // The play scene's own threads (the serial workers of the simulated services) are fork-safe;
    // any thread beyond them would not be in the child.
    const int own_threads = settled_thread_count();
    bool can_fork = o.fork_lookahead;
    std::vector<double> fired;
    rec.rows_left = start.rows_left;
    while (s->state().r == result::playing && rec.turns < max_turns) {
        const board_state before = s->state();
        rec.rows_left = std::min(rec.rows_left, before.rows_left);
        const std::vector<double> aims = candidate_aims(*s, o.m, g);
        if (can_fork && extra_thread(own_threads)) {
            std::fprintf(stderr, "level_bot: a thread was started during play; looking ahead by replay\n");
            can_fork = false;
        }
        if (can_fork) s->settle();
        // Only one engine may live at a time: replays run with the live scene gone.
        if (!can_fork) s.reset();
        double best = aims.front(), best_value = -1e300;
        for (double a : aims) {
            double v = -1e18;
            if (can_fork) {
                v = evaluate_forked(*s, a, before, o.m.eval_frames);
            } else if (auto r = replayed(o, level, rec.seed, fired); r && r->volley(a, o.m.eval_frames)) {
                v = value_of(before, r->state(), r->hundred());
            }
            if (v > best_value) {
                best_value = v;
                best = a;
            }
        }
        if (!s) s = replayed(o, level, rec.seed, fired);
        if (!s) break;
        double shot = std::clamp(best + o.m.sigma_deg * g.gaussian(), min_angle_deg, max_angle_deg);
        // A shot that the launch area refuses is aimed again, a little steeper.
        bool taken = s->volley(shot);
        for (int tries = 0; !taken && tries < 8; ++tries) {
            shot += shot < 90 ? 5 : -5;
            taken = s->volley(shot);
        }
        if (!taken) break;
        fired.push_back(shot);
        rec.broken[rec.turns] = static_cast<int16_t>(before.bricks - s->state().bricks);
        ++rec.turns;
    }
    const board_state end = s->state();
    rec.r = end.r == result::playing ? result::stuck : end.r;
    rec.score = end.score;
    if (rec.r == result::clear) rec.stars = 1 + (end.score >= rec.star2) + (end.score >= rec.star3);
    if (end.r == result::lost) rec.rows_left = 0;
    rec.bricks_left = end.bricks;
    rec.health_left = end.health;
    return rec;
}

std::string line_of(const options& o, const run_record& r) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "level=%d skill=%s run=%d seed=%llu result=%s turns=%d score=%d stars=%d rows_left=%.1f "
                  "bricks_left=%d health_left=%ld bricks=%d health=%ld star2=%d star3=%d volleys=",
                  r.level, o.m.name.c_str(), r.run, static_cast<unsigned long long>(r.seed), name_of(r.r), r.turns,
                  r.score, r.stars, r.rows_left, r.bricks_left, r.health_left, r.bricks, r.health, r.star2, r.star3);
    std::string out = buf;
    for (int t = 0; t < std::min(r.turns, max_turns); ++t) {
        if (t) out += '/';
        out += std::to_string(r.broken[t]);
    }
    if (r.turns == 0) out += '-';
    return out;
}

template <typename T>
double percentile(std::vector<T> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = p * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at)), hi = static_cast<size_t>(std::ceil(at));
    return static_cast<double>(v[lo]) +
           (static_cast<double>(v[hi]) - static_cast<double>(v[lo])) * (at - static_cast<double>(lo));
}

std::string summary_of(const options& o, const std::vector<run_record>& runs) {
    int clears = 0, s2 = 0, s3 = 0;
    std::vector<int> scores, turns;
    std::vector<float> rows;
    for (const run_record& r : runs) {
        turns.push_back(r.turns);
        rows.push_back(r.rows_left);
        if (r.r != result::clear) continue;
        ++clears;
        s2 += r.score >= r.star2;
        s3 += r.score >= r.star3;
        scores.push_back(r.score);
    }
    const run_record& f = runs.front();
    const double c = std::max(1, clears);
    char buf[640];
    std::snprintf(buf, sizeof buf,
                  "level=%d skill=%s summary=1 runs=%zu clear_rate=%.3f star2_rate=%.3f star3_rate=%.3f "
                  "score_p25=%.0f score_p50=%.0f score_p75=%.0f score_p90=%.0f turns_p50=%.1f rows_left_p50=%.1f "
                  "bricks=%d health=%ld star2=%d star3=%d",
                  f.level, o.m.name.c_str(), runs.size(),
                  static_cast<double>(clears) / static_cast<double>(runs.size()), s2 / c, s3 / c,
                  percentile(scores, 0.25), percentile(scores, 0.5), percentile(scores, 0.75), percentile(scores, 0.9),
                  percentile(turns, 0.5), percentile(rows, 0.5), f.bricks, f.health, f.star2, f.star3);
    return buf;
}

// A run goes through the pipe as its fixed-size record.
static_assert(std::is_trivially_copyable_v<run_record>);

int usage() {
    std::fprintf(stderr,
                 "usage: level_bot [--levels DIR] [--skill casual|good|noiseless] [--candidates K] [--sigma DEG]\n"
                 "                 [--runs N] [--seed S] [--first-run I] [--jobs N] [--lookahead fork|replay]\n"
                 "                 [--spread A] [--eval-frames F] [--summary] [--quiet] LEVEL...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    std::vector<int> levels;
    int k_override = 0, spread_override = -1, frames_override = -1;
    double sigma_override = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has = i + 1 < argc;
        if (a == "--levels" && has) {
            o.dir = argv[++i];
        } else if (a == "--skill" && has) {
            o.m.name = argv[++i];
            if (o.m.name == "casual")
                o.m.candidates = 3, o.m.sigma_deg = 3, o.m.eval_frames = 180;
            else if (o.m.name == "good")
                o.m.candidates = 10, o.m.spread = 10, o.m.sigma_deg = 1;
            else if (o.m.name == "noiseless")
                o.m.candidates = 20, o.m.sigma_deg = 0;
            else
                return usage();
        } else if (a == "--candidates" && has) {
            k_override = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--sigma" && has) {
            sigma_override = std::max(0.0, std::atof(argv[++i]));
        } else if (a == "--runs" && has) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--first-run" && has) {
            o.first_run = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--seed" && has) {
            o.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--jobs" && has) {
            o.jobs = std::clamp(std::atoi(argv[++i]), 1, 64);
        } else if (a == "--lookahead" && has) {
            const std::string v = argv[++i];
            if (v != "fork" && v != "replay") return usage();
            o.fork_lookahead = v == "fork";
        } else if (a == "--eval-frames" && has) {
            frames_override = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--spread" && has) {
            spread_override = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--summary") {
            o.summary = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (!a.empty() && a[0] != '-' && std::atoi(a.c_str()) > 0) {
            levels.push_back(std::atoi(a.c_str()));
        } else {
            return usage();
        }
    }
    if (levels.empty()) return usage();
    if (k_override) o.m.candidates = k_override;
    if (sigma_override >= 0) o.m.sigma_deg = sigma_override;
    if (spread_override >= 0) o.m.spread = spread_override;
    if (frames_override >= 0) o.m.eval_frames = frames_override;
    for (int level : levels) {
        const auto n = std::to_string(level);
        if (!std::filesystem::is_regular_file(o.dir + "/" + n) ||
            !std::filesystem::is_regular_file(o.dir + "/" + n + "-" + n)) {
            std::fprintf(stderr, "level_bot: no files for level %d in %s\n", level, o.dir.c_str());
            return 2;
        }
    }

    // Work items are (level, run); workers take the next one from a shared counter.
    const int total = static_cast<int>(levels.size()) * o.runs;
    auto* next = static_cast<std::atomic<int>*>(
        mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (next == MAP_FAILED) return 1;
    new (next) std::atomic<int>(0);
    const int workers = std::min(o.jobs, total);
    std::vector<int> fds;
    std::vector<pid_t> pids;
    std::fflush(stdout);
    for (int w = 0; w < workers; ++w) {
        int fd[2];
        if (pipe(fd) != 0) return 1;
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            close(fd[0]);
            for (int item; (item = next->fetch_add(1)) < total;) {
                const run_record r =
                    play_run(o, levels[static_cast<size_t>(item / o.runs)], o.first_run + item % o.runs);
                if (write(fd[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
            }
            _exit(0);
        }
        close(fd[1]);
        fds.push_back(fd[0]);
        pids.push_back(pid);
    }

    std::map<std::pair<int, int>, run_record> done;
    const auto t0 = std::chrono::steady_clock::now();
    const bool tty = isatty(2);
    std::vector<pollfd> pf;
    for (int fd : fds) pf.push_back({fd, POLLIN, 0});
    std::vector<std::string> partial(fds.size());
    size_t open_pipes = fds.size();
    int last_reported = -1;
    while (open_pipes > 0) {
        if (poll(pf.data(), pf.size(), -1) < 0) break;
        for (size_t i = 0; i < pf.size(); ++i) {
            if (pf[i].fd < 0 || !(pf[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = read(pf[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(pf[i].fd);
                pf[i].fd = -1;
                --open_pipes;
                continue;
            }
            partial[i].append(buf, static_cast<size_t>(n));
            while (partial[i].size() >= sizeof(run_record)) {
                run_record r;
                std::memcpy(&r, partial[i].data(), sizeof r);
                partial[i].erase(0, sizeof r);
                done[{r.level, r.run}] = r;
            }
        }
        const int count = static_cast<int>(done.size());
        if (!o.quiet && count != last_reported && (tty || count == total || count % std::max(1, total / 10) == 0)) {
            const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::fprintf(stderr, "%slevel_bot: %s %d/%d runs, %.1f s%s", tty ? "\r" : "", o.m.name.c_str(), count,
                         total, secs, tty && count != total ? "" : "\n");
            last_reported = count;
        }
    }
    int failed = 0;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    if (failed || static_cast<int>(done.size()) != total) {
        std::fprintf(stderr, "level_bot: %d worker(s) failed, %zu of %d runs done\n", failed, done.size(), total);
        return 1;
    }
    for (int level : levels) {
        std::vector<run_record> runs;
        for (int r = 0; r < o.runs; ++r) runs.push_back(done.at({level, o.first_run + r}));
        if (o.summary) {
            std::printf("%s\n", summary_of(o, runs).c_str());
        } else {
            for (const run_record& r : runs) std::printf("%s\n", line_of(o, r).c_str());
        }
    }
    return 0;
}
