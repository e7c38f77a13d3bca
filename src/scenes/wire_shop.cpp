#include "scenes/play_wiring.h"

#include "platform/engine.h"

namespace vb {

void wire_shop(engine& /*e*/) {}

}  // namespace vb
