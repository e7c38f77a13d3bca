#pragma once
// Aiming with the slider on the play bar: dragging it moves an aim point along a fixed height,
// the aim line shows the path to it, and letting go fires the volley toward that point.
//
// The slider control's value is the world x of the aim point, its range comes with the scene;
// the height is the y of `game_over`. The scene subscribes the three handlers to the slider
// control's drag-begin, drag and drag-end events.
//
// Traps:
// - `drag_false` is raised by every drag event and lowered only when the drag ends. While it is
//   up the finger's trace of the aim line is off, and Line_manager::slider_projectile lays out
//   the path the previous event traced: during a drag the dots lag one event behind.
// - The release goes through ball_controller::Release_mouse_by_slider, which has no launch-area
//   check and a height floor of its own, so a flat slider aim still fires upward.
// - Letting go fires nothing before the board is ready (game_manager.tap_to_start_game) or once
//   the level is complete; the slider is on screen in both.
#include "engine/engine.h"

namespace vb {

class Line_manager;

class slider_script : public behaviour {
public:
    Line_manager* manager = nullptr;
    game_object* ball = nullptr;  // the launch ball: its ball_controller and its sprite
    bool drag_false = false;
    game_object* game_over = nullptr;  // its y is the height of the aim point

    void start() override;

    void on_begin_drag();
    void on_drag();
    void on_end_drag();

private:
    ui_slider* control() const;
};

}  // namespace vb
