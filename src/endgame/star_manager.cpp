/*
 * Rebuilds the bar and stars from game_manager's counters on every update, choosing between a
 * blank state before counting starts and one derived from the score.
 */
#include "endgame/star_manager.h"

#include "gameplay/game_manager.h"

namespace vb {

namespace {

constexpr const char* filled_star = "filled_star";
constexpr const char* blank_star = "blank_star";

void set_star(game_object* star, bool filled) {
    if (!star) return;
    ui_parts& u = star->ui();
    if (!u.image) u.make_image();
    u.image->sprite = filled ? filled_star : blank_star;
}

// Unlike set_star, which makes a missing image, this only looks: an object without a slider gives
// null and the bar is skipped.
ui_slider* bar_of(game_object* o) { return o && o->ui_if() ? o->ui_if()->slider.get() : nullptr; }

}  // namespace

void star_manager::update() {
    game_manager* gm = manager ? manager : game_manager::instance;
    if (!gm) return;
    ui_slider* bar = bar_of(slider);
    if (!gm->game_count_start) {
        if (bar) bar->set_value(0);
        for (game_object* s : {star1, star2, star3}) set_star(s, false);
        return;
    }
    if (bar) {
        // The maximum first: the slider clamps the value to the range it has at that moment.
        bar->max_value = static_cast<float>(gm->star3_counter);
        bar->set_value(static_cast<float>(gm->level_score_counter));
    }
    set_star(star1, true);
    // Reaching a threshold exactly is enough: with star2_counter at 50, a score of 49 leaves the
    // star blank and 50 fills it.
    set_star(star2, gm->level_score_counter >= gm->star2_counter);
    set_star(star3, gm->level_score_counter >= gm->star3_counter);
}

}  // namespace vb
