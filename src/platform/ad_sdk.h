#pragma once
// The advertising SDK as the game sees it, and the simulated ad network that stands in for the
// phone's SDK on the desktop and in tests.
//
// Contract of every implementation:
// - Events are raised on the SDK's own thread, never on the main thread. A subscriber must not
//   touch the game from the event; it hands the event to the main thread (engine::post_to_main)
//   and acts there.
// - An advert raises its events only to the handlers it was given by subscribe(), and none
//   after its handle is destroyed: dropping an advert is how it is unsubscribed. An event that
//   was already handed to the main thread before the drop still arrives there.
// - Every other call (create, load, is_loaded, show, configuration) is made on the main thread.
//
// Traps:
// - subscribe() before load(): an event decided before the subscription is lost.
// - An advert is shown once; after show() it is no longer loaded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vb {

class behaviour;

// One advert request. Every request names the test device it comes from.
struct ad_request {
    std::vector<std::string> test_devices;
};

class ad_request_builder {
public:
    ad_request_builder& add_test_device(std::string device_id);
    ad_request build() const { return request_; }

private:
    ad_request request_;
};

// The SDK-wide settings applied to every later request.
struct request_configuration {
    std::vector<std::string> test_device_ids;
};

struct ad_reward {
    std::string type;
    double amount = 0;
};

class interstitial_ad {
public:
    struct events {
        std::function<void()> loaded;
        std::function<void(const std::string& message)> failed_to_load;
        std::function<void()> opening;
        std::function<void()> closed;
        std::function<void()> leaving_application;
    };
    virtual ~interstitial_ad() = default;
    virtual void subscribe(events handlers) = 0;
    virtual void load(const ad_request& request) = 0;
    virtual bool is_loaded() const = 0;
    // Does nothing when not loaded.
    virtual void show() = 0;
};

class rewarded_ad {
public:
    struct events {
        std::function<void()> loaded;
        std::function<void(const std::string& message)> failed_to_load;
        std::function<void()> opening;
        std::function<void(const std::string& message)> failed_to_show;
        std::function<void(const ad_reward& reward)> user_earned_reward;
        std::function<void()> closed;
    };
    virtual ~rewarded_ad() = default;
    virtual void subscribe(events handlers) = 0;
    virtual void load(const ad_request& request) = 0;
    virtual bool is_loaded() const = 0;
    // Raises failed_to_show when it cannot show (not loaded, already shown, another advert up).
    virtual void show() = 0;
};

class ad_sdk {
public:
    virtual ~ad_sdk() = default;
    // on_complete is raised on the SDK's thread, like every event.
    virtual void initialise(std::function<void()> on_complete) = 0;
    virtual std::unique_ptr<interstitial_ad> create_interstitial(const std::string& unit_id) = 0;
    virtual std::unique_ptr<rewarded_ad> create_rewarded(const std::string& unit_id) = 0;
    virtual void set_request_configuration(const request_configuration& configuration) = 0;
};

// --- The simulated network ------------------------------------------------------------------
//
// A load is answered after `load_delay_seconds`: filled with probability `fill_probability`
// (loaded), otherwise failed with the message "No fill". A shown advert is a full-screen
// overlay of our own: a canvas "ad_overlay" above every other canvas, with a dark backdrop
// "ad_backdrop", the title "Advert", a countdown label "ad_countdown" and the close button
// "ad_close_btn". A rewarded video raises user_earned_reward when its countdown of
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
