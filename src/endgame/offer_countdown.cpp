/*
 * Redraws the ring from the time elapsed since the panel was shown, and the label only when the
 * whole second changes.
 */
#include "endgame/offer_countdown.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vb {

void offer_countdown::on_enable() {
    shown_at_ = eng().time().time;
    last_shown_ = -1;
    update();
}

void offer_countdown::update() {
    const float left = std::max(0.f, window_seconds - static_cast<float>(eng().time().time - shown_at_));
    if (ui_parts* ui = object().ui_if(); ui && ui->image) ui->image->fill_amount = left / window_seconds;
    // Rounded up: 2.3 s left reads 3, and 0 appears only when the time is up.
    const int whole = static_cast<int>(std::ceil(left));
    if (whole == last_shown_ || !seconds) return;
    last_shown_ = whole;
    if (ui_parts* ui = seconds->ui_if(); ui && ui->text) ui->text->text = std::to_string(whole);
}

}  // namespace vb
