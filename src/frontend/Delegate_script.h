#pragma once
// A behaviour with nothing to do: scenes place it where an object needs a behaviour slot and no
// logic. Its start and per-frame steps are empty on purpose.
#include "engine/engine.h"

namespace vb {

class Delegate_script : public behaviour {
public:
    void start() override;
    void update() override;
};

}  // namespace vb
