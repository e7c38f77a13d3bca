/*
 * Derives the marker's position afresh from `end`; without `end` it stays put.
 */
#include "endgame/extimation.h"

namespace vb {

void extimation::start() { follow(); }
void extimation::update() { follow(); }

void extimation::follow() {
    if (!end) return;
    object().set_position({0, end->position().y + height_above_end, 0});
}

}  // namespace vb
