#pragma once
// Ends a game. On Game_over_border, the bottom line of the play scene. A brick passing the line
// calls game_over_(); the single volley of hundred-balls mode ends in game_over_another().
#include "platform/engine.h"

namespace vb {

class game_manager;

class End_Game_manager : public behaviour {
public:
    static End_Game_manager* instance;

    game_object* game_over_panel_level = nullptr;
    game_object* game_over_panel_arcade = nullptr;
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
    void close();
};

}  // namespace vb
