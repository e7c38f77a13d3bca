#include "services/PlayGameScript.h"

namespace vb {

PlayGameScript* PlayGameScript::instance = nullptr;

void PlayGameScript::awake() {
    if (instance && instance != this) {
        eng().destroy(object());
        return;
    }
    instance = this;
    eng().dont_destroy_on_load(object());
}

void PlayGameScript::on_destroy() {
    if (instance == this) instance = nullptr;
}

void PlayGameScript::UnlockAchievement(std::string_view id) { log_line("UnlockAchievement " + std::string(id)); }

void PlayGameScript::AddScoreToLeaderboard(std::string_view leaderboardId, int64_t score) {
    log_line("AddScoreToLeaderboard " + std::string(leaderboardId) + " " + std::to_string(score));
}

void PlayGameScript::ShowLeaderboardsUI() { log_line("ShowLeaderboardsUI"); }

void PlayGameScript::ShowAchievementsUI() { log_line("ShowAchievementsUI"); }

PlayGameScript& PlayGameScript::ensure(engine& e) {
    if (instance) return *instance;
    return *e.create("PlayGameScript").add_behaviour<PlayGameScript>();
}

}  // namespace vb
