#pragma once
// The shop panel: ten ball skins for coins (skin 1 owned from the start, skin 2 for a watched
// video), and free coins for a watched video. The same controller serves the home scene and the
// play scene; ownership, selection and the balance live only in the preference store
// ("button_N", "ball_manager", "clicked_btn", "coin") and are re-read at every refresh.
//
// Contract:
// - The first time the panel is shown in a scene (its start) it prepares itself: coin tab,
//   dialogs hidden, and the time scale set to 0. Later displays leave the tab and the clock as
//   they are; the play scene's opener pauses the game itself.
// - shop_panel_close() plays the leaving animation and hides the panel 0.5 s later; close(panel)
//   hides one inner panel (or, given the shop panel, the whole shop) at once. Both stop the
//   connection check and the waiting loop.
// - The ad service starts the two reward routines under its own object when a watched video
//   closes; they pay even when the shop is closed meanwhile.
//
// Layout the code relies on (the scene builds it, see scenes/wire_shop.h):
// - A skin button: child 0 the skin picture; child 1 holds the price badge (child 0) and the
//   selected tick (child 1). Its own image shows the frame check_ball / uncheck_ball.
// - The panel's animated parts ("is_play"): A = child 1; B = children 2 to 5; C = the first five
//   children of child 6 -> child 0 -> child 0; D = the first four of child 7 -> child 0 -> child 0.
// - Each tab's scrolling content is the first child of the tab panel's first child.
// - video_panel_text's first child is the waiting line.
//
// Traps:
// - The routines of the offer poll with next_frame, not wait_seconds, wherever the clock may
//   stand at 0: the first display stops game time and a frozen wait would never end.
// - A reward routine may outlive this panel (it runs under the ad service's object): after its
//   wait it touches the panel only if the panel still exists.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vb {

class RewardVideoAdv;

class shop_panel_script : public behaviour {
public:
    static shop_panel_script* instance;

    game_object* coin_btn_enable = nullptr;
    game_object* coin_btn_disable = nullptr;
    game_object* ball_btn_enable = nullptr;
    game_object* ball_btn_disable = nullptr;
    game_object* ball_panel = nullptr;
    game_object* coin_panel = nullptr;
    game_object* purchase_panel = nullptr;
    game_object* notify_panel = nullptr;
    std::vector<game_object*> button_list;  // element i is skin i + 1
    std::string check_ball;                 // frame sprite of the selected skin's button
    std::string uncheck_ball;
    game_object* display_image = nullptr;     // image: the skin shown in the buy dialog
    game_object* discription_img = nullptr;   // image: the price badge in the buy dialog
    game_object* discription_text = nullptr;  // text: the price in the buy dialog
    game_object* buy_btn = nullptr;
    game_object* video_panel = nullptr;
    game_object* video_panel_text = nullptr;  // text; child 0 is the waiting line
    game_object* video_btn = nullptr;
    bool ball_panel_flag = false;
    bool coin_panel_flag = false;
    bool is_panel_true = false;

    ~shop_panel_script() override;
    void awake() override;
    void start() override;
    void on_destroy() override;

    // --- Buttons (each plays the click first) ------------------------------------------------
    void ball_btn(int btn_uum);
    void buy_button();
    void coin_disable();
    void ball_disable();
    void close(game_object* panel);
    void shop_panel_close();
    void watch_video();
    void TryAgain();

    // --- Started by the ad service when a fully watched video closes ------------------------
    routine get_reward_watch_video_ball_panel();
    routine get_reward_watch_video_coin_panel();

    // Skin prices in coins, and the buy dialog's text, for skins 2 to 10 (0 / "" otherwise).
    static int skin_price(int skin);
    static const char* skin_dialog_text(int skin);
    static constexpr int video_coin_reward = 30;
    static constexpr int video_skin = 2;
    // video_on, for the state dump: a free-coins offer is waiting for its video.
    bool offer_running() const { return video_on; }

private:
    void change_ball();
    void set_data(int btn_num);
    routine call_after_sec_coin_disabled();
    routine call_after_sec_ball_disabled();
    routine call_after_sec(bool check);
    routine check_internet_connection();
    routine wait_for_video();

    void switch_tab_parts();
    void set_parts_playing(bool include_a_as);
    void apply_skin_in_play();
    void start_connection_check();
    void stop_offer_routines();
    void show_ready_offer();
    void show_waiting_line(bool on);
    void set_message(const std::string& text);
    void set_waiting_line(const std::string& text);
    static RewardVideoAdv* reward_video();

    bool video_on = false;
    routine_handle check_routine_{};
    routine_handle wait_routine_{};
    // Shared with the reward routines, which may run on after this panel is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vb
