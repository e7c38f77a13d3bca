#pragma once
// The shop panel's state as the play scene sees it. The shop itself (skins, buy dialog, free
// coins) is built on this.
#include "platform/engine.h"

namespace vb {

class shop_panel_script : public behaviour {
public:
    bool is_panel_true = false;
    game_object* purchase_panel = nullptr;
    game_object* notify_panel = nullptr;
    game_object* video_panel = nullptr;

    void shop_panel_close();
    void close(game_object* panel);
};

}  // namespace vb
