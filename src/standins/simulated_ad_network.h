#pragma once
// The simulated ad network: the desktop's and the tests' stand-in for the phone's ad SDK.
//
// A load is answered after `load_delay_seconds`: filled with probability `fill_probability`
// (loaded), otherwise failed with the message "No fill". A shown advert is a full-screen
// overlay of our own: a canvas "ad_overlay" above every other canvas, with a dark backdrop
// "ad_backdrop", the title "Advert", a countdown label "ad_countdown" and the close button
// "ad_close_btn". While it is up it owns the back key (engine::claim_back_key): the key is
// ignored until the close button shows and then does what the close button does; the game
// under the advert never sees it. A rewarded video raises user_earned_reward when its countdown of
// `video_seconds` ends and closed when the player closes it; closed before the end it raises
// closed alone. An interstitial raises opening, then closed; a tap on its backdrop raises
// leaving_application (nothing is opened).
//
// Timing runs on the engine's unscaled clock, one step per frame, in a routine of the host
// behaviour, so it keeps going under panels that set the time scale to 0. The host must stay
// active for as long as the network is used (the ad service's own survivor object).
//
// Determinism: every outcome is decided on the main thread (fills come from a generator of
// the network's own, seeded from a copy of the engine's generator, so the game's own draws are
// left as they were); the worker thread only raises what was decided, in that order. In
// deterministic mode (headless runs) each call that raises an event also waits until the
// worker has raised it, so the event reaches the main thread at the start of the next frame,
// every run alike.
#include <memory>
#include <string>
#include <vector>

#include "standins/ad_sdk.h"

namespace vb {

class behaviour;

struct simulated_ad_settings {
    float fill_probability = 0.9f;
    float load_delay_seconds = 1.5f;
    float video_seconds = 5.f;
};

class simulated_ad_network final : public ad_sdk {
public:
    // Deterministic when the engine of `host` runs headless.
    simulated_ad_network(behaviour& host, simulated_ad_settings settings);
    ~simulated_ad_network() override;
    simulated_ad_network(const simulated_ad_network&) = delete;
    simulated_ad_network& operator=(const simulated_ad_network&) = delete;

    void initialise(std::function<void()> on_complete) override;
    std::unique_ptr<interstitial_ad> create_interstitial(const std::string& unit_id) override;
    std::unique_ptr<rewarded_ad> create_rewarded(const std::string& unit_id) override;
    void set_request_configuration(const request_configuration& configuration) override;

    // What was asked of the network, in order (main thread).
    enum class ad_format { interstitial, rewarded };
    struct load_record {
        ad_format format;
        std::string unit_id;
        std::string test_device;  // the request's first test device; "" when it named none
    };
    const std::vector<load_record>& loads() const;
    const request_configuration& configuration() const;
    bool initialised() const;
    bool overlay_shown() const;

    // A flaky SDK build reports a close twice; the game must still pay one reward.
    void set_repeat_closed_events(bool on);

    struct core;  // opaque outside ad_sdk.cpp; shared with the advert handles

private:
    std::shared_ptr<core> core_;
};

}  // namespace vb
