#pragma once
// Ends a game. On Game_over_border, the bottom line of the play scene. A brick passing the line
// calls game_over_(), which halts play and opens the continue offer for ten seconds: 30 coins
// (coin_to_continue) or a rewarded video (watch_video, then the ad service starts video_reward
// or close_video). A continue clears the board objects near the bottom and gives the aim back;
// a declined or expired offer opens the mode's game-over panel. The single volley of
// hundred-balls mode ends in game_over_another(), which has no offer.
//
// Contract:
// - show_panel means "an offer was taken": the end of the offer window then opens no panel.
//   Every game_over_() clears it and stops the window an earlier loss left running, so each
//   loss ends in its own panel unless that loss's offer is taken.
// - offer_window is the handle of the window routine started last; watch_video stops it.
// - A loss is answered once: the first coin continue, video continue, unwatched video or close
//   after a game_over_() settles it, and any later video_reward or close_video of that loss
//   does nothing, so a video pays at most one continue however its events arrive.
// - video_reward and close_video are started by the ad service on its own object, which
//   outlives this one; they do nothing if this behaviour is no longer `instance` by then.
// - The coin continue leaves the offer window running (show_panel mutes its end) and does not
//   test for a cleared board; the video continue does, at once.
//
// Traps: ball_controller::ball_fun() does nothing while game_manager::game_play is set, so a
// continue clears game_play before it asks for the aim.
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace vb {

class game_manager;

class End_Game_manager : public behaviour {
public:
    static End_Game_manager* instance;

    static constexpr int continue_price_coins = 30;
    // A continue clears what stands less than this above the estimate marker.
    static constexpr float clear_height = 1.65f;

    game_object* game_over_panel_level = nullptr;
    game_object* game_over_panel_arcade = nullptr;  // arcade and hundred-balls modes
    game_object* best = nullptr;
    game_object* score = nullptr;
    game_object* revive_panel = nullptr;
    game_manager* manager = nullptr;
    game_object* close_button = nullptr;
    game_object* watch_video_btn = nullptr;
    game_object* coin_btn = nullptr;
    bool show_panel = false;
    routine_handle offer_window;

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    void game_over_();
    void game_over_another();
    // Button handlers of the offer.
    void close();
    void watch_video();
    void coin_to_continue();

    // The offer window: the offer after 0.01 s, its close button 3 s later, the mode's panel
    // (unless an offer was taken) 7 s after that.
    routine after_call_one_sec();
    routine video_reward();
    routine close_video();

private:
    // The mode's game-over panel with the game-over sound; hundred-balls mode opens nothing.
    void open_mode_panel_with_sound();
    void clear_bottom();
    void give_aim_back();
    // True from game_over_() until the loss is answered; see the contract above.
    bool answer_owed_ = false;
    bool settle() { return std::exchange(answer_owed_, false); }
    // The score of the last loss (level - 1 when it happened); -1 before any. The advance that
    // loses still generates its row, so level - 1 read later is one more than the stored best.
    int score_at_loss_ = -1;
};

}  // namespace vb
