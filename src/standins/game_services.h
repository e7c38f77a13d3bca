#pragma once
// The game-services client as the game sees it (sign-in, achievements, leaderboards and the
// service's two screens). The local stand-in (simulated_game_services.h) plays the online
// service on the desktop and in tests.
//
// Contract of every implementation:
// - Every call is made on the main thread and returns at once; the work happens later.
// - Completion callbacks run on the main thread, in a later frame, in the order of the calls.
//   A callback still pending when the client goes away is dropped, never run.
// - A client does nothing until it was initialised; activate() makes it social_provider(),
//   the one client the platform's social calls go to.
//
// Traps:
// - authenticated() changes only when a sign-in's answer is delivered, just before its callback.
// - A report made while nobody is signed in fails (callback with false) and is not kept for
//   later; the caller does not repeat it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vb {

class engine;

// The client configuration. Only the default settings exist.
struct game_services_configuration {
    static game_services_configuration defaults() { return {}; }
};

struct achievement_state {
    std::string id;
    double percent = 0;  // 0..100 as reported
    int32_t steps = 0;   // sum of the increments
    bool unlocked = false;
    int64_t unlocked_at = 0;  // seconds since 1970 (UTC), when unlocked
};

struct leaderboard_score {
    int64_t value = 0;
    int64_t reported_at = 0;  // seconds since 1970 (UTC) of the first report of this value
};

struct leaderboard_state {
    std::string id;
    std::vector<leaderboard_score> best;  // best first; equal values cannot occur
};

// Where a client shows its screens. Called on the main thread.
class game_services_screens {
public:
    virtual ~game_services_screens() = default;
    virtual void show_achievements(const std::vector<achievement_state>& achievements) = 0;
    virtual void show_leaderboards(const std::vector<leaderboard_state>& leaderboards) = 0;
};

class game_services_client {
public:
    using done_fn = std::function<void(bool success)>;

    virtual ~game_services_client();

    virtual void initialise(const game_services_configuration& configuration) = 0;
    // This client becomes social_provider() (until another is activated or this one goes).
    void activate();

    virtual void authenticate(done_fn done) = 0;
    virtual bool authenticated() const = 0;
    // percent 100 unlocks the achievement.
    virtual void report_progress(const std::string& achievement_id, double percent, done_fn done) = 0;
    virtual void increment_achievement(const std::string& achievement_id, int32_t steps, done_fn done) = 0;
    virtual void report_score(const std::string& leaderboard_id, int64_t score, done_fn done) = 0;
    // Do nothing while nobody is signed in.
    virtual void show_achievements_ui() = 0;
    virtual void show_leaderboards_ui() = 0;
};

// The active client of the platform's social interface; null when none was activated.
game_services_client* social_provider();

}  // namespace vb
