#pragma once
// The game's one contact with the game-services client: sign-in, the star achievements, the
// arcade leaderboard and the service's two screens. Every call is fire-and-forget: no result of
// the service changes the game, and a failed or missing sign-in leaves the game fully playable.
//
// Contract:
// - The first PlayGameScript to wake becomes `instance` and survives every scene change; a later
//   one (from a scene entered again) removes its own object and does nothing more.
// - When the kept one starts it builds the client from `settings`, initialises it with the
//   default configuration, activates it as the platform's social provider and signs in. Until
//   then (the first frame after its scene was built) every call is dropped.
// - The screens need a signed-in player; while signed out a screen request starts a sign-in and
//   opens nothing. Reports are sent without a sign-in test (the client drops them while nobody
//   is signed in, and nobody repeats them).
// - The sign-in answer, success or not, writes "login successfull" to the log; nothing else is
//   logged except "shoe achievement- - -- - > > " when the achievements screen is asked for.
//
// Traps:
// - `settings` is read when the service starts: fill it before the first scene that holds the
//   service is built.
// - The identifiers are configuration of the service: game code names them through
//   game_service_ids, never by their values.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "standins/simulated_game_services.h"

namespace vb {

// The game-services configuration. The names in comments are the keys of services.conf.
struct game_services_settings {
    sign_in_outcome signin = sign_in_outcome::ok;                      // signin = ok | fail | signed-out
    std::string achievement_10_stars = "vb.achievement.10_stars";      // achievement_10_stars
    std::string achievement_50_stars = "vb.achievement.50_stars";      // achievement_50_stars
    std::string achievement_75_stars = "vb.achievement.75_stars";      // achievement_75_stars
    std::string achievement_100_stars = "vb.achievement.100_stars";    // achievement_100_stars
    std::string achievement_150_stars = "vb.achievement.150_stars";    // achievement_150_stars
    std::string leaderboard_arcade_ranking = "vb.leaderboard.arcade";  // leaderboard_arcade_ranking
    std::string leaderboard_stars_ranking = "vb.leaderboard.stars";    // leaderboard_stars_ranking
    // Not a key of the file: where the stand-in client keeps its records (the app's data dir);
    // "" keeps them in memory.
    std::string database_dir;
};

// Sets one setting by its services.conf key. False, with a message naming the key, when the
// key is unknown or the value does not fit (an empty id, a sign-in other than the three).
bool set_services_setting(game_services_settings& s, std::string_view key, std::string_view value, std::string& error);
// Reads services.conf: "key = value" lines; blank lines and lines starting with '#' are
// skipped. On failure the message starts with "line N: ".
bool read_services_settings(std::string_view text, game_services_settings& s, std::string& error);

class PlayGameScript : public behaviour, private game_services_screens {
public:
    static PlayGameScript* instance;
    static game_services_settings settings;

    void awake() override;
    void start() override;
    void on_destroy() override;

    void SignIn();
    void UnlockAchievement(std::string_view id);
    void IncrementAchievement(std::string_view id, int32_t stepsToIncrement);
    void AddScoreToLeaderboard(std::string_view leaderboardId, int32_t score);
    void ShowAchievementsUI();
    void ShowLeaderboardsUI();

    // The stand-in client; null until the service has started, and on a discarded duplicate.
    simulated_game_services* client() const { return client_.get(); }

    // The service: the existing one, or a new object "PlayGameScript" (it wakes now, or when
    // the scene build ends, and starts with the next frame).
    static PlayGameScript& ensure(engine& e);

private:
    void show_achievements(const std::vector<achievement_state>& achievements) override;
    void show_leaderboards(const std::vector<leaderboard_state>& leaderboards) override;

    std::unique_ptr<simulated_game_services> client_;
};

// The identifiers the game service gave the game's achievements and leaderboards, as set in
// PlayGameScript::settings.
namespace game_service_ids {
inline const std::string& achievement_10_stars = PlayGameScript::settings.achievement_10_stars;
inline const std::string& achievement_50_stars = PlayGameScript::settings.achievement_50_stars;
inline const std::string& achievement_75_stars = PlayGameScript::settings.achievement_75_stars;
inline const std::string& achievement_100_stars = PlayGameScript::settings.achievement_100_stars;
inline const std::string& achievement_150_stars = PlayGameScript::settings.achievement_150_stars;
inline const std::string& leaderboard_arcade_ranking = PlayGameScript::settings.leaderboard_arcade_ranking;
inline const std::string& leaderboard_stars_ranking = PlayGameScript::settings.leaderboard_stars_ranking;
}  // namespace game_service_ids

}  // namespace vb
