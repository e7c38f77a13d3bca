#pragma once
// The interstitial wrapper and the advert service that holds it. Until the ad network is wired
// in, nothing is ever loaded, so show_interstitial() never shows anything.
#include "platform/engine.h"

namespace vb {

class InterstitialAdv {
public:
    bool interstitial_flag = false;
    bool _isLoaded() const { return loaded_; }
    void _show();

private:
    bool loaded_ = false;
};

class Advertisment : public behaviour {
public:
    static Advertisment* inst;
    InterstitialAdv interstitial;

    void awake() override;
    void on_destroy() override;

    static Advertisment& ensure(engine& e);
};

}  // namespace vb
