#include "endgame/End_Game_manager.h"

#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "services/PlayGameScript.h"
#include "shooting/ball_controller.h"
#include "sound/audio_manager.h"

namespace vb {

End_Game_manager* End_Game_manager::instance = nullptr;

void End_Game_manager::awake() {
    if (!instance) instance = this;
}

void End_Game_manager::on_destroy() {
    if (instance == this) instance = nullptr;
}

void End_Game_manager::start() {
    show(game_over_panel_level, false);
    show(game_over_panel_arcade, false);
    show(revive_panel, false);
    show(close_button, false);
}

void End_Game_manager::update() {
    if (!manager) return;
    if (prefs().get_string(keys::level) != keys::mode_hundred) {
        set_label(score, "Score : " + std::to_string(manager->level - 1));
        set_label(best, std::to_string(prefs().get_int(keys::level_best_score)));
    } else {
        set_label(score, "Score : " + std::to_string(manager->level_score_counter));
        set_label(best, "100 balls");
    }
}

void End_Game_manager::game_over_() {
    log_line("END_GAMEOVER");
    if (audio_manager::instance) audio_manager::instance->Bricks_bottom_touch_Sound();
    if (ball_controller* bc = ball_controller::Instance) {
        bc->current_ball_state = ball_state::endGame;
        bc->ball_fun();
    }
    pref_store& store = prefs();
    const int level = manager ? manager->level : 0;
    store.set_int(keys::coin_slider, store.get_int(keys::coin_slider) + level * 100);
    if (manager) manager->game_play = true;
    if (level - 1 > store.get_int(keys::level_best_score)) store.set_int(keys::level_best_score, level - 1);
    if (PlayGameScript::instance)
        PlayGameScript::instance->AddScoreToLeaderboard(game_service_ids::leaderboard_arcade_ranking,
                                                        store.get_int(keys::level_best_score));
}

void End_Game_manager::game_over_another() {
    log_line("END_GAMEOVER");
    if (audio_manager::instance) audio_manager::instance->game_over_();
    if (ball_controller* bc = ball_controller::Instance) {
        bc->current_ball_state = ball_state::endGame;
        bc->ball_fun();
    }
    if (manager) manager->game_play = true;
    pref_store& store = prefs();
    store.set_int(keys::coin_slider, store.get_int(keys::coin_slider) + (manager ? manager->level_score_counter : 0));
    show(game_over_panel_arcade, true);
    eng().set_time_scale(0);
}

void End_Game_manager::close() {
    play_click();
    show(revive_panel, false);
    const std::string m = prefs().get_string(keys::level);
    if (m == keys::mode_arcade) {
        show(game_over_panel_arcade, true);
        if (audio_manager::instance) audio_manager::instance->game_over_();
    } else if (m == keys::mode_level) {
        show(game_over_panel_level, true);
        if (audio_manager::instance) audio_manager::instance->game_over_();
    }
}

}  // namespace vb
