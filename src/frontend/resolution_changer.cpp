#include "frontend/resolution_changer.h"

#include <string>

namespace vb {

void resolution_changer::start() {
    // The one shown is switched on before the other goes off, so a canvas is always up.
    const bool tablet = tablet_screen(eng().screen_w(), eng().screen_h());
    game_object* shown = tablet ? mi_canvas : canvas;
    game_object* hidden = tablet ? canvas : mi_canvas;
    if (shown) shown->set_active(true);
    if (hidden) hidden->set_active(false);
    log_line(std::to_string(eng().screen_w()));
}

}  // namespace vb
