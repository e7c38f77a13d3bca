#pragma once
// Aiming with the slider. While `drag_false` is set the touch trace of the aim line is off.
#include "platform/engine.h"

namespace vb {

class slider_script : public behaviour {
public:
    bool drag_false = false;
};

}  // namespace vb
