#pragma once
// The advertising SDK as the game sees it. The simulated ad network (simulated_ad_network.h)
// stands in for the phone's SDK on the desktop and in tests.
//
// Contract of every implementation:
// - Events are raised on the SDK's own thread, never on the main thread. A subscriber must not
//   touch the game from the event; it hands the event to the main thread (engine/hand_off.h)
//   and acts there.
// - An advert raises its events only to the handlers it was given by subscribe(), and none
//   after its handle is destroyed: dropping an advert is how it is unsubscribed. An event
//   handed to the main thread counts if the advert is still held when the main thread takes it
//   (the next input phase), so a replay, which gives it at that frame, sees the same.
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

}  // namespace vb
