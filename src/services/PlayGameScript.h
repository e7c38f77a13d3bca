#pragma once
// The game's one contact with the game-services client. Every call is fire-and-forget: no
// result of the service changes the game. Survives scene changes.
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace vb {

// Identifiers of achievements and the leaderboard: configuration of the game service.
namespace game_service_ids {
inline constexpr std::string_view achievement_10_stars = "achievement_10_stars";
inline constexpr std::string_view achievement_50_stars = "achievement_50_stars";
inline constexpr std::string_view achievement_75_stars = "achievement_75_stars";
inline constexpr std::string_view achievement_100_stars = "achievement_100_stars";
inline constexpr std::string_view achievement_150_stars = "achievement_150_stars";
inline constexpr std::string_view leaderboard_arcade_ranking = "leaderboard_arcade_ranking";
}  // namespace game_service_ids

class PlayGameScript : public behaviour {
public:
    static PlayGameScript* instance;

    void awake() override;
    void on_destroy() override;

    void UnlockAchievement(std::string_view id);
    void AddScoreToLeaderboard(std::string_view leaderboardId, int64_t score);
    void ShowLeaderboardsUI();
    void ShowAchievementsUI();

    static PlayGameScript& ensure(engine& e);
};

}  // namespace vb
