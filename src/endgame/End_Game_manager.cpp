#include "endgame/End_Game_manager.h"

#include <algorithm>
#include <string>

#include "ads/Advertisment.h"
#include "ads/RewardVideoAdv.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "services/PlayGameScript.h"
#include "shooting/ball_controller.h"
#include "sound/audio_manager.h"

namespace vb {

End_Game_manager* End_Game_manager::instance = nullptr;

namespace {

constexpr float offer_open_seconds = 0.01f;
constexpr float close_button_seconds = 3.f;
constexpr float offer_rest_seconds = 7.f;
constexpr float video_settle_seconds = 0.1f;

// The rewarded-video wrapper as the offer sees it. The ad service builds the wrapper at its own
// start, so there may be none yet (or no service at all in a bare scene): then no video is ready
// and none can be shown.
struct video_offer {
    RewardVideoAdv* wrapper = Advertisment::inst ? Advertisment::inst->_rewardVideoAdv : nullptr;
    bool ready() const { return wrapper && wrapper->flag_Rewarded_ads; }
    void request() {
        if (wrapper) wrapper->RequestRewardVideoAdv();
    }
    bool show() { return wrapper && wrapper->UserChoseToWatchAd(); }
};

void set_interactable(game_object* o, bool on) {
    if (!o) return;
    ui_parts& u = o->ui();
    if (!u.button) u.make_button();
    u.button->interactable = on;
}

void halt_shot() {
    if (ball_controller* bc = ball_controller::Instance) {
        bc->current_ball_state = ball_state::endGame;
        bc->ball_fun();  // nothing happens in endGame; kept so the state machine sees the change
    }
}

bool hundred_mode() { return prefs().get_string(keys::level) == keys::mode_hundred; }

}  // namespace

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
    if (!hundred_mode()) {
        // The panel shows the number the loss stored as the best, not one row more.
        set_label(score, "Score : " + std::to_string(score_at_loss_ >= 0 ? score_at_loss_ : manager->level - 1));
        set_label(best, std::to_string(prefs().get_int(keys::level_best_score)));
    } else {
        set_label(score, "Score : " + std::to_string(manager->level_score_counter));
        set_label(best, "100 balls");
    }
}

void End_Game_manager::game_over_() {
    log_line("END_GAMEOVER");
    if (audio_manager::instance) audio_manager::instance->Bricks_bottom_touch_Sound();
    halt_shot();
    pref_store& store = prefs();
    // Level mode scores its level number here exactly as arcade mode scores its rows.
    const int level = manager ? manager->level : 0;
    store.set_int(keys::coin_slider, store.get_int(keys::coin_slider) + level * 100);
    if (manager) manager->game_play = true;
    score_at_loss_ = level - 1;
    if (score_at_loss_ > store.get_int(keys::level_best_score)) store.set_int(keys::level_best_score, score_at_loss_);

    video_offer video;
    if (video.ready()) {
        set_interactable(watch_video_btn, true);
        log_line("loaded................................................");
    } else {
        video.request();
        set_interactable(watch_video_btn, false);
        log_line("not...........loaded................................................");
    }
    set_interactable(coin_btn, store.get_int(keys::coin) >= continue_price_coins);

    // A new loss is a new offer: an offer taken after an earlier loss must not mute this one's
    // panel, and that earlier window (still running after a coin continue) must not close it.
    show_panel = false;
    answer_owed_ = true;
    stop_routine(offer_window);
    offer_window = start_routine(after_call_one_sec());

    if (PlayGameScript::instance)
        PlayGameScript::instance->AddScoreToLeaderboard(game_service_ids::leaderboard_arcade_ranking,
                                                        store.get_int(keys::level_best_score));
}

routine End_Game_manager::after_call_one_sec() {
    co_await wait_seconds{offer_open_seconds};
    show(revive_panel, true);
    show(close_button, false);
    co_await wait_seconds{close_button_seconds};
    show(close_button, true);
    co_await wait_seconds{offer_rest_seconds};
    show(revive_panel, false);
    if (show_panel) co_return;
    // Silent on purpose: a player who pressed close has heard the sound already.
    show(prefs().get_string(keys::level) == keys::mode_level ? game_over_panel_level : game_over_panel_arcade, true);
}

void End_Game_manager::game_over_another() {
    log_line("END_GAMEOVER");
    if (audio_manager::instance) audio_manager::instance->game_over_();
    halt_shot();
    if (manager) manager->game_play = true;
    answer_owed_ = false;  // no offer: nothing can continue this game
    pref_store& store = prefs();
    store.set_int(keys::coin_slider, store.get_int(keys::coin_slider) + (manager ? manager->level_score_counter : 0));
    show(game_over_panel_arcade, true);
    eng().set_time_scale(0);
}

void End_Game_manager::open_mode_panel_with_sound() {
    const std::string m = prefs().get_string(keys::level);
    game_object* panel = m == keys::mode_arcade  ? game_over_panel_arcade
                         : m == keys::mode_level ? game_over_panel_level
                                                 : nullptr;
    if (!panel) return;
    show(panel, true);
    if (audio_manager::instance) audio_manager::instance->game_over_();
}

void End_Game_manager::close() {
    play_click();
    show(revive_panel, false);
    settle();
    // The window goes on and opens the same panel again at its end.
    open_mode_panel_with_sound();
}

void End_Game_manager::watch_video() {
    play_click();
    show(revive_panel, false);
    show_panel = true;
    stop_routine(offer_window);
    offer_window = {};
    // The video may have gone since the offer opened (shown elsewhere, or expired): the wrapper
    // then only requests a new one, and with the window stopped nothing else would ever end
    // this game, so it ends here as an unwatched video would.
    video_offer video;
    if (!video.show() && settle()) open_mode_panel_with_sound();
}

void End_Game_manager::coin_to_continue() {
    play_click();
    show(revive_panel, false);
    show_panel = true;
    settle();
    clear_bottom();
    give_aim_back();
    eng().set_time_scale(1);
    // The button is interactable only with enough coins; the balance is not tested again.
    prefs().set_int(keys::coin, prefs().get_int(keys::coin) - continue_price_coins);
}

routine End_Game_manager::video_reward() {
    co_await wait_seconds{video_settle_seconds};
    // Started on the ad service's object: the scene may have been left meanwhile.
    // A second reward for the same loss (a repeated close, a stray video) pays nothing.
    if (instance != this || !settle()) co_return;
    eng().set_time_scale(1);
    log_line("call");
    clear_bottom();
    give_aim_back();
    // A clearing that took the last brick completes the level there and then.
    if (manager) manager->check_game_complete();
}

routine End_Game_manager::close_video() {
    log_line("callclose");
    co_await wait_seconds{video_settle_seconds};
    if (instance != this || !settle()) co_return;
    open_mode_panel_with_sound();
}

void End_Game_manager::clear_bottom() {
    if (!manager || !manager->estimate_object) return;
    const float limit = manager->estimate_object->position().y + clear_height;
    // Collected first: switching a brick off must not disturb the walk over the list.
    std::vector<game_object*> near_bottom;
    for (game_object* o : manager->bricks_in_scene)
        if (o && o->position().y < limit) near_bottom.push_back(o);
    for (game_object* o : near_bottom) {
        o->set_active(false);
        auto& list = manager->bricks_in_scene;
        list.erase(std::remove(list.begin(), list.end(), o), list.end());
    }
}

void End_Game_manager::give_aim_back() {
    if (!manager) return;
    ball_controller* bc = ball_controller::Instance;
    if (bc) bc->current_ball_state = ball_state::aim;
    manager->game_play = false;
    // The release of the touch that pressed the continue button must fire nothing.
    manager->game_pause = true;
    manager->alert_show = false;
    if (bc) bc->ball_fun();
    manager->update_slider();
}

}  // namespace vb
