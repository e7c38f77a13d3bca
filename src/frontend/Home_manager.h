#pragma once
// The home screen: writes the defaults of every absent key on each visit, lays out the level
// grid from the saved progress (a level opens when the one before it is "clear"), runs the
// top-button highlight, hands the chosen mode and level to the play scene through the store and
// loads it when the loading bar is full. Also the exit panel with the rating faces, the help
// pages, the settings, shop and game-service buttons and the home back key.
//
// Traps: every wait is in game seconds, so the scene start sets the time scale to 1. Nothing
// locks the buttons during the half-second transitions: the last press wins.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vb {

class Home_manager : public behaviour {
public:
    game_object* setting_panel = nullptr;
    game_object* level_selection_panel = nullptr;
    game_object* shop_panel = nullptr;
    game_object* exit_panel = nullptr;
    game_object* purchase_panel = nullptr;
    game_object* notify_panel = nullptr;
    std::string lock_img = "level_locked";
    std::string unlock_img = "level_open";
    std::string blank_star = "star_blank";
    std::string filled_star = "star_filled";
    game_object* tutorial_panel = nullptr;
    game_object* loading_screen = nullptr;
    game_object* loader_image = nullptr;  // an image whose fill runs 0..1
    bool slider_on = false;
    std::vector<game_object*> buttons;      // level buttons: element i is level i + 1
    std::vector<game_object*> home_sceen;   // home elements, animated by "is_play"
    std::vector<game_object*> buttons_top;  // the four top buttons, "play" / "not_play"
    std::vector<game_object*> emoji;        // rating faces, worst to best
    game_object* emoji_img = nullptr;
    game_object* thanks = nullptr;

    void start() override;
    void update() override;

    // Mode and level buttons.
    void level_btn();
    void levels(int level_num);
    void arcade_btn();
    void level_100_btn();
    void close_shop();
    void close(game_object* panel);

    // Other home actions.
    void emoji_btn(int count);
    void exit_yes();
    void exit_no();
    void help();
    void help_close();
    void setting_btn();
    void shop_btn();
    void Leader_board_btn();
    void achivement_btn();
    void more_games();

    routine call_after_some_time(game_object* panel, bool fun);
    routine call_after_some_time_arcade();
    routine animation_play1();
    routine call_after();

    // The level grid from the saved progress (also run at scene start).
    void lay_out_level_grid();
    // The store page of the app: the store's details-page prefix and the package identifier.
    static std::string store_page_address(const std::string& package_identifier);

private:
    std::vector<game_object*> grid_animated_parts() const;
    void set_home_elements_leaving(bool leaving);
    void set_stars(game_object* button, int level);
    void highlight_top(size_t index);
    void handle_back_key();
};

}  // namespace vb
