/*
 * Requests an interstitial advert through the service's SDK and shows it on demand. start settles
 * the unit id and sends the first request; _show either shows the held advert or asks for another.
 * RequestInterstitial routes the SDK's events to the handlers, which log them, and a failed load
 * also lowers interstitial_flag.
 */
#include "ads/InterstitialAdv.h"

#include "ads/Advertisment.h"

namespace vb {

namespace {

bool serves_the_service(const behaviour& b) {
    return Advertisment::inst && &Advertisment::inst->object() == &b.object();
}

}  // namespace

void InterstitialAdv::start() {
    // A wrapper on a duplicate service object may start before that object is swept.
    if (!serves_the_service(*this)) return;
    // Has to precede the request, which reads adUnitId.
    if (Advertisment::inst->isTesting) adUnitId = testID;
    RequestInterstitial();
}

bool InterstitialAdv::_isLoaded() const { return interstitial && interstitial->is_loaded(); }

bool InterstitialAdv::_show() {
    if (_isLoaded()) {
        interstitial->show();
        return true;
    }
    // The new advert loads later, so the caller has to call again to show it.
    RequestInterstitial();
    return false;
}

void InterstitialAdv::RequestInterstitial() {
    Advertisment* ads = Advertisment::inst;
    ad_sdk* sdk = ads ? ads->sdk() : nullptr;
    if (!sdk) return;
    interstitial = sdk->create_interstitial(adUnitId);
    // Each request's handlers keep their own number: after a second request the counter is 2, so a
    // late event from the first, holding 1, is dropped.
    const uint64_t serial = ++request_serial_;
    engine& e = eng();
    auto current = [this, serial] { return serial == request_serial_; };
    interstitial_ad::events ev;
    ev.loaded = main_thread_event<>(e, alive_, [this, current] {
        if (current()) HandleOnAdLoaded();
    });
    ev.failed_to_load = main_thread_event<std::string>(e, alive_, [this, current](const std::string& message) {
        if (current()) HandleOnAdFailedToLoad(message);
    });
    ev.opening = main_thread_event<>(e, alive_, [this, current] {
        if (current()) HandleOnAdOpened();
    });
    ev.closed = main_thread_event<>(e, alive_, [this, current] {
        if (current()) HandleOnAdClosed();
    });
    ev.leaving_application = main_thread_event<>(e, alive_, [this, current] {
        if (current()) HandleOnAdLeavingApplication();
    });
    // Subscribed before load(), so the answer finds its handlers in place.
    interstitial->subscribe(std::move(ev));
    const std::string device = ads->testDevices.empty() ? std::string() : ads->testDevices.front();
    interstitial->load(ad_request_builder().add_test_device(device).build());
    interstitial_flag = true;
}

void InterstitialAdv::HandleOnAdLoaded() { log_line("HandleAdLoaded event received"); }

void InterstitialAdv::HandleOnAdFailedToLoad(const std::string& message) {
    log_line("HandleFailedToReceiveAd event received with message: " + message);
    // No retry happens here; the next request comes from a later _show().
    interstitial_flag = false;
}

void InterstitialAdv::HandleOnAdOpened() { log_line("HandleAdOpened event received"); }

// Closing neither requests a new advert nor changes interstitial_flag.
void InterstitialAdv::HandleOnAdClosed() { log_line("HandleAdClosed event received"); }

void InterstitialAdv::HandleOnAdLeavingApplication() { log_line("HandleAdLeavingApplication event received"); }

}  // namespace vb
