#include "frontend/resolution_changer.h"

#include <string>

namespace vb {

void resolution_changer::start() {
    // The one shown is switched on before the other goes off, so a canvas is always up.
    const bool tablet = eng().screen_w() == 1536 && eng().screen_h() == 2048;
    game_object* shown = tablet ? mi_canvas : canvas;
    game_object* hidden = tablet ? canvas : mi_canvas;
    if (shown) shown->set_active(true);
    if (hidden) hidden->set_active(false);
    log_line(std::to_string(eng().screen_w()));
}

}  // namespace vb
