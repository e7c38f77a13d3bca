#pragma once
// Self-removal for short-lived effect objects (particles, score pop-ups): when the object
// starts, it is destroyed one second of game time later.
#include "engine/engine.h"

namespace vb {

class partical_life_script : public behaviour {
public:
    static constexpr float life_seconds = 1.f;
    void start() override;
};

}  // namespace vb
