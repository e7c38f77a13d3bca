#pragma once
// The local stand-in for the game-services client.
//
// Keeps what the online service would keep in an SQLite file of its own,
// "game_services.sqlite3" in `database_dir` (in memory when the dir is ""). The file is opened
// on the client's worker thread and every read and write happens there; answers are handed to
// the main thread as hand-offs (engine/hand_off.h); a replay gives the recorded answers instead. An unusable file is logged once and the client
// goes on in memory, so the game never notices.
//
// The service knows only the registered ids; a report to any other id fails. An achievement
// unlocks at 100 per cent and stays unlocked; increments are only summed (no achievement of
// the game is incremental). A leaderboard keeps each value once, with the date it was first
// reported, and shows its `leaderboard_rows` best.
//
// Sign-in: `ok` always succeeds; `fail` always fails (no service); `signed_out` fails the first
// sign-in (the player closes the dialog) and lets every later one succeed.
//
// The engine must outlive the client (the game's client lives on a survivor object).
//
// Determinism: in headless runs every call waits for the worker, so its answer reaches the
// main thread at the start of the next frame, every run alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "standins/game_services.h"

namespace vb {

class engine;

enum class sign_in_outcome { ok, fail, signed_out };

struct simulated_game_services_settings {
    sign_in_outcome sign_in = sign_in_outcome::ok;
    std::string database_dir;
    std::vector<std::string> achievements;  // registered ids, in the order of the screen
    std::vector<std::string> leaderboards;  // registered ids, in the order of the screen
    int leaderboard_rows = 8;
    std::function<int64_t()> clock;  // seconds since 1970 (UTC); the system clock when empty
};

class simulated_game_services final : public game_services_client {
public:
    // `screens` may be null (nothing is shown) and must outlive the client.
    simulated_game_services(engine& e, simulated_game_services_settings settings, game_services_screens* screens);
    ~simulated_game_services() override;  // finishes every write asked for
    simulated_game_services(const simulated_game_services&) = delete;
    simulated_game_services& operator=(const simulated_game_services&) = delete;

    void initialise(const game_services_configuration& configuration) override;
    void authenticate(done_fn done) override;
    bool authenticated() const override;
    void report_progress(const std::string& achievement_id, double percent, done_fn done) override;
    void increment_achievement(const std::string& achievement_id, int32_t steps, done_fn done) override;
    void report_score(const std::string& leaderboard_id, int64_t score, done_fn done) override;
    void show_achievements_ui() override;
    void show_leaderboards_ui() override;

    // What the service holds now, after every call made so far (waits for the worker).
    std::vector<achievement_state> achievements() const;
    std::vector<leaderboard_state> leaderboards() const;
    bool initialised() const;
    const std::string& database_path() const;  // "" in memory

    struct core;  // opaque outside game_services.cpp

private:
    std::shared_ptr<core> core_;
};

}  // namespace vb
