#pragma once
// The coin task bar. Points gathered at the end of every game ("coin_slider") fill the slider on
// this behaviour's own object; passing half-way pays the task's half reward once per task
// number, reaching the maximum pays the full reward and draws the next task (1 to 5).
//
// Contract:
// - It acts each time its object is switched on (a panel holding it opens), and once at its
//   first start, which creates the "<task>_counter_" key as "false" when it is absent. The
//   first start follows the first showing, so a task whose key was absent pays no half reward
//   at the first showing in a play scene.
// - The slider's maximum, set in the scene, is the number of points a task needs. Points beyond
//   it are lost: a finished task sets "coin_slider" to 0.
// - A task number's half-way key is never set back to "false".
// - A task number outside 1..6 shows the bar's value and does nothing else.
//
// Traps: a showing pays, so the panels that hold a bar must start switched off; a bar whose
// panel is still on when the scene's build ends would pay at scene load.
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vb {

class coin_slider : public behaviour {
public:
    // Reward icons by kind.
    enum icon : int { icon_coins = 0, icon_brick_score_reducer = 1, icon_ten_balls = 2 };

    game_object* half_score = nullptr;     // an image; a text label on its first child
    game_object* full_score = nullptr;     // built the same way
    std::vector<std::string> task_images;  // sprites, indexed by icon

    void on_enable() override;
    void start() override;

private:
    void show_task();
    void set_marker(game_object* marker, int icon_index, const char* text);
};

}  // namespace vb
