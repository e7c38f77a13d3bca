/*
 * Schedules the owning object's destruction once, through a delayed call at start.
 */
#include "bricks/partical_life_script.h"

namespace vb {

void partical_life_script::start() {
    invoke(
        "destroy", [this] { eng().destroy(object()); }, life_seconds);
}

}  // namespace vb
