#pragma once
// The controller of the play scene: the state of the game in progress, the references to the
// scene's panels, buttons and labels, start-up by mode, the pause/settings/help panels and the
// back key, the turn cycle with the arcade row generator, level completion and stars, the
// touch test and the ball skins.
//
// Other behaviours read and write these fields directly, through `instance`. Every value that
// crosses a scene change goes through the preference store; nothing here survives the scene.
// Traps: `game_over()` is the test for a *cleared* board, not for a lost game.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vb {

class object_polling;

class game_manager : public behaviour {
public:
    static game_manager* instance;

    // --- Scene references and state, in declaration order ----------------------------------
    std::vector<game_object*> spwanpoints;  // arcade spawn points, left to right
    game_object* ball = nullptr;            // the launch ball (carries ball_controller)
    game_object* fall_down_btn = nullptr;
    game_object* brick_score_reducer_btn = nullptr;  // child 0: stock label; its child 0: coin icon
    game_object* slider = nullptr;
    game_object* extra_ball_add_btn_arcade = nullptr;
    game_object* extra_ball_add_btn_level = nullptr;
    game_object* level_complete_panel = nullptr;
    game_object* setting_panel = nullptr;
    game_object* shop_panel = nullptr;
    int level = 0;
    std::vector<game_object*> bricks_in_scene;
    std::vector<game_object*> balls_in_scene;
    object_polling* object_pool = nullptr;
    game_object* pause_panel = nullptr;
    game_object* step_text_arcade = nullptr;
    game_object* step_text_level = nullptr;
    game_object* best_step_text = nullptr;
    bool power_balls_activate = false;
    bool chance_balls_activate = false;
    game_object* alert_image = nullptr;
    bool alert_show = false;
    game_object* creator = nullptr;
    game_object* objects = nullptr;  // the board holder "objects"
    bool balls_fall_down_activate = false;
    int total_brick = 0;
    game_object* arcade_view = nullptr;
    game_object* level_view = nullptr;
    bool game_count_start = false;
    game_object* game_over_panel_level_text = nullptr;
    game_object* game_complete_panel_level_text = nullptr;
    game_object* level_complete_star1 = nullptr;
    game_object* level_complete_star2 = nullptr;
    game_object* level_complete_star3 = nullptr;
    int level_score_counter = 0;
    int touch_brick_counter = 0;
    std::vector<std::string> ball_list;  // skin pictures: entry k - 1 is skin k
    bool game_play = false;
    bool tap_to_start_game = false;
    int star2_counter = 0;
    int star3_counter = 0;
    game_object* score_text = nullptr;
    game_object* brick_text = nullptr;
    game_object* Game_over_border = nullptr;
    game_object* tutorial_panel = nullptr;
    game_object* star_counter_arcade = nullptr;
    game_object* star_counter_level = nullptr;
    int num_of_extraballs = 0;
    int num_of_extraballs_to_fire = 0;
    int num_of_extraballs_in_game_view = 0;
    game_object* total_balls = nullptr;
    std::vector<game_object*> extra_balls;
    vec3 store_velocity{};
    bool Add_balls = false;
    std::vector<color> colors;  // tints of skins 3, 4 and 5
    bool game_pause = false;
    bool gamestart = false;
    game_object* brick_score_reducerelement = nullptr;
    bool brick_score_reducer_flag = false;
    bool video_reward_add = false;
    game_object* estimate_object = nullptr;
    float estimate_value = 0;
    game_object* demo = nullptr;
    game_object* graphicsRaycasterResult = nullptr;
    game_object* CanvasGraphicsRaycaster_Instance = nullptr;

    // --- Lifecycle ---------------------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // --- Start-up and panels -----------------------------------------------------------------
    routine run_after_some_time();
    void pause_function();
    void resume();
    void setting();
    void setting_close();
    void help();
    void help_close();
    void handle_back_key();

    // --- Turn cycle --------------------------------------------------------------------------
    void brick_movement(game_object* temp);
    void place_bricks();
    void update_slider();
    void next();
    void Restart();
    void show_interstitial();
    routine late_next();
    routine late_restart();
    // The advance at the end of a volley: every listed object once, then a new arcade row.
    void advance_board();

    // --- Completion and stars ----------------------------------------------------------------
    bool game_over() const;
    // Completes the level once per board: later calls (a second reducer, a continue, the end of
    // a volley fired after a pause cleared game_play) do nothing.
    void check_game_complete();
    bool level_completed() const { return level_completed_; }
    void increase_star_score();
    void Achievement_Reward();
    routine after_call_one_sec(game_object* panel, bool status);

    // --- Skins and the touch test ------------------------------------------------------------
    void set_ball(game_object* target);
    bool Check_ui();
    // A panel that holds the game is open (pause, settings, help, shop, completion, game over,
    // continue offer): the window leaves the game alone when it goes to the background.
    bool any_panel_open() const;

    // --- In-play boosters --------------------------------------------------------------------
    // The three booster buttons' handlers. The reducer and +10 balls are paid from their stock,
    // else with 100 coins, else the shop opens; the fall-down booster is free. The effects end
    // in ball_controller's end of the shot (colliders back on, the 10 balls taken back).
    void ball_fall_down();
    void brick_score_reducer();
    void add_10_balls();
    // The double-ball split: one pooled ball beside `obj`, flying with store_velocity mirrored
    // in x. A dry pool adds nothing.
    void instatiate_instant_ball(game_object* obj);
    routine after_();      // ends brick_score_reducer_flag 1 s after a reducer
    routine after_call();  // hides brick_score_reducerelement 0.7 s after a reducer

    // Brick kinds: "brick" and "triangle_brick1" to "triangle_brick4".
    static bool is_brick_kind(const std::string& tag);
    // The four triangle kinds alone.
    static bool is_triangle_kind(const std::string& tag);
    // Takes `o` off bricks_in_scene (a brick or pick-up that a ball has finished).
    void forget_brick(const game_object* o);
    std::string mode() const;  // the value under "level", read afresh

private:
    void place_first_row();
    game_object* place_from_pool(const char* tag, size_t spawn_index, bool brick_kind);
    void refresh_booster_button(game_object* button, int stock);
    void open_shop_for_coins();
    // Every brick-kind entry listed when the reducer fires takes 5, once, even as broken ones
    // leave the live list.
    void reducer_damage_pass(bool log_entries);
    void finish_reducer();
    void grant_10_balls();
    bool any_panel_open_for_touch() const;
    bool game_over_reported_this_advance_ = false;
    std::vector<game_object*> advance_pass_;  // advance_board's copy of the board, kept for its buffer
    bool level_completed_ = false;
    friend class game_manager_test_access;
};

// Labels and images are scene objects with UI parts; these keep the handlers short.
void set_label(game_object* label, const std::string& text);
std::string label_text(const game_object* label);
void show(game_object* o, bool on);
bool shown(const game_object* o);

}  // namespace vb
