#pragma once
// The interstitial wrapper, on the advert service's object (see Advertisment.h).
//
// Contract:
// - At start it takes `testID` as its unit id when the service is testing, then requests one
//   interstitial. Nothing else requests one except _show() finding none loaded, so one advert
//   is shown per run unless a caller shows without asking _isLoaded() first.
// - `interstitial_flag` is true once a request has gone out and false after it failed to load.
// - Every handler runs on the main thread: the SDK's events are handed over with
//   engine::post_to_main first, and events of an advert that a newer request replaced are
//   dropped there.
#include <memory>
#include <string>

#include "ads/Advertisment.h"  // the wrapper is reached through the service
#include "engine/engine.h"
#include "standins/ad_sdk.h"

namespace vb {

class InterstitialAdv : public behaviour {
public:
    std::unique_ptr<interstitial_ad> interstitial;
    std::string testID;
    std::string adUnitId;
    bool interstitial_flag = false;

    void start() override;

    bool _isLoaded() const;
    // Shows the loaded advert (true); otherwise sends a new request (false).
    bool _show();
    void RequestInterstitial();

    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted events run only while it lives
    uint64_t request_serial_ = 0;
};

}  // namespace vb
