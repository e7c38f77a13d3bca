#pragma once
// The game service's two screens as overlays of our own: a canvas "services_overlay" above
// every canvas of the game (below an advert), whose backdrop takes every touch, so nothing
// under it can be pressed while it is up. Closed by its button "services_close_btn" or, on the
// home screen, by the back key. Opening one closes the other.
//
// Names for tests and scripts: achievement rows "achievement_1".. with children "star"
// (sprite "filled" when unlocked, "unfilled" when locked), "name" and "state"; leaderboards
// "leaderboard_1".. with a "title" and rows "score_1".. holding "rank", "score" and "date",
// or the label "no_scores".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "standins/game_services.h"

namespace vb {

struct achievement_row {
    int stars = 0;  // the star total that earns it
    bool unlocked = false;
    int64_t unlocked_at = 0;  // seconds since 1970 (UTC)
};

struct leaderboard_section {
    std::string title;
    std::vector<leaderboard_score> best;  // best first
};

game_object& open_achievements_overlay(engine& e, const std::vector<achievement_row>& rows);
game_object& open_leaderboards_overlay(engine& e, const std::vector<leaderboard_section>& boards);
bool services_overlay_open(const engine& e);
void close_services_overlay(engine& e);

// "YYYY-MM-DD" of a moment, in the player's time zone.
std::string calendar_date(int64_t seconds_since_1970);

}  // namespace vb
