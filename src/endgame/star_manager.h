#pragma once
// The star bar of level mode: how far the level score has come toward the level's third star,
// with the three star icons filled as their thresholds are reached. Reads game_manager every
// frame and keeps no state of its own.
//
// Until the first brick is damaged (game_manager::game_count_start) the bar is empty and all
// three stars are blank; from then on the first star is always filled.
#include "engine/engine.h"

namespace vb {

class game_manager;

class star_manager : public behaviour {
public:
    game_object* star1 = nullptr;  // each with an image
    game_object* star2 = nullptr;
    game_object* star3 = nullptr;
    game_manager* manager = nullptr;
    game_object* slider = nullptr;  // the progress bar (a UI slider)

    void update() override;
};

}  // namespace vb
