#pragma once
// The continue offer's visible countdown: a ring that empties and the whole seconds left, from
// the moment the offer panel shows until its window closes. Display only; the offer's own
// routine decides when it ends. Sits on the ring image; `seconds` is the label beside it.
#include "engine/engine.h"

namespace vb {

class offer_countdown : public behaviour {
public:
    // The offer shows the close button after 3 s and ends 7 s later.
    static constexpr float window_seconds = 10.f;

    game_object* seconds = nullptr;

    void on_enable() override;
    void update() override;

private:
    double shown_at_ = 0;
    int last_shown_ = -1;
};

}  // namespace vb
