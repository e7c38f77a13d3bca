#include "ads/InterstitialAdv.h"

namespace vb {

Advertisment* Advertisment::inst = nullptr;

void InterstitialAdv::_show() {}

void Advertisment::awake() {
    if (inst && inst != this) {
        eng().destroy(object());
        return;
    }
    inst = this;
    eng().dont_destroy_on_load(object());
}

void Advertisment::on_destroy() {
    if (inst == this) inst = nullptr;
}

Advertisment& Advertisment::ensure(engine& e) {
    if (inst) return *inst;
    return *e.create("Advertisment").add_behaviour<Advertisment>();
}

}  // namespace vb
