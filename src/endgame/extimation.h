#pragma once
// The estimate marker: keeps its own object at x = 0, z = 0 and a fixed height above `end`,
// from its start on and every frame. The play scene's estimate_object carries it; the board's
// start rows, the danger warning, the aim clamp and the continue's clearing all measure from
// that object's y, so whatever `end` is decides where the board sits.
#include "engine/engine.h"

namespace vb {

class extimation : public behaviour {
public:
    static constexpr float height_above_end = 0.13f;

    game_object* end = nullptr;

    void start() override;
    void update() override;

private:
    void follow();
};

}  // namespace vb
