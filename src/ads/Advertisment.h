#pragma once
// The advert service's bootstrap: one long-lived object "Advertisment" that carries this
// behaviour and the two wrappers, InterstitialAdv and RewardVideoAdv. Other code reaches the
// service only through `Advertisment::inst` and the wrappers held there.
//
// Contract:
// - The first Advertisment to wake becomes `inst`; its object survives every scene change.
//   A later one leaves `inst` as it is, removes its own object and is never used.
// - `_InterstitialAdv` and `_rewardVideoAdv` are set when the service starts (the first frame
//   after its scene was built); callers test them for null before that.
// - The service owns the SDK. On the desktop and in tests it is the simulated ad network.
// - When it starts it adds "flag_Rewarded_ads", "watch_full_video" and "interstitial_flag" as
//   top-level keys of the state dump.
//
// Traps:
// - `settings` is read when ensure() builds the service: fill it before the first scene that
//   holds the service is built. Changing it later changes nothing.
// - `testDevices` must hold at least one entry: every request names its first one.
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "standins/simulated_ad_network.h"

namespace vb {

class InterstitialAdv;
class RewardVideoAdv;

// Everything about adverts that is configuration rather than code. The names in comments are
// the keys of the settings file ads.conf.
struct ad_settings {
    bool isTesting = true;                                                // isTesting
    std::string test_device_id = "VB-DESKTOP-TEST-DEVICE";                // test_device_id
    std::string interstitial_test_id = "sim-test/interstitial";           // interstitial_test_id
    std::string interstitial_unit_id = "volleybricks/interstitial/main";  // interstitial_unit_id
    std::string rewarded_test_id = "sim-test/rewarded";                   // rewarded_test_id
    std::string rewarded_unit_id = "volleybricks/rewarded/main";          // rewarded_unit_id
    simulated_ad_settings network;  // fill_probability, load_delay_seconds, video_seconds
};

// Sets one setting by its ads.conf key. False, with a message naming the key, when the key is
// unknown or the value does not fit (a fill outside 0..1, a negative delay, a video of 0 s or
// less, a bool other than true/false/1/0, an empty id).
bool set_ad_setting(ad_settings& s, std::string_view key, std::string_view value, std::string& error);
// Reads ads.conf: "key = value" lines; blank lines and lines starting with '#' are skipped.
// On failure the message starts with "line N: ".
bool read_ad_settings(std::string_view text, ad_settings& s, std::string& error);

class Advertisment : public behaviour {
public:
    static Advertisment* inst;
    static ad_settings settings;

    std::vector<std::string> testDevices;
    bool isTesting = true;
    InterstitialAdv* _InterstitialAdv = nullptr;
    RewardVideoAdv* _rewardVideoAdv = nullptr;
    simulated_ad_settings network;  // how the stand-in network behaves (set by ensure)

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Null on an instance that is not `inst`.
    ad_sdk* sdk() const { return sdk_.get(); }

    // The service, built from `settings` when there is none yet. Inside a scene build it wakes
    // when the build ends.
    static Advertisment& ensure(engine& e);

private:
    std::unique_ptr<ad_sdk> sdk_;
};

// The arguments of SDK events as hand-off payloads (engine/hand_off.h).
inline void write_event_arg(payload_writer& w, const std::string& v) { w.add(v); }
inline void write_event_arg(payload_writer& w, const ad_reward& v) { w.add(v.type).add(v.amount); }
inline bool read_event_arg(payload_reader& r, std::string& v) { return r.read(v); }
inline bool read_event_arg(payload_reader& r, ad_reward& v) { return r.read(v.type) && r.read(v.amount); }

// An SDK event handler for the wrappers. Raised on the SDK's thread, it only writes its
// arguments into a hand-off to its own source ("ads#N"); on the main thread `handler` runs with
// them if `alive` still exists, since the wrapper that subscribed may have gone by the next
// frame. The source closes when the SDK lets go of the handler (the advert is dropped).
template <class... Args, class F>
std::function<void(const Args&...)> main_thread_event(engine& e, std::weak_ptr<void> alive, F handler) {
    auto port = std::make_shared<hand_off_port>(
        e.hand_offs().open("ads", [alive = std::move(alive), handler = std::move(handler)](const std::string& text) {
            payload_reader r(text);
            std::tuple<Args...> args;
            const bool ok = std::apply([&r](auto&... a) { return (read_event_arg(r, a) && ...); }, args);
            if (!ok || !r.finished() || alive.expired()) return;
            std::apply(handler, args);
        }));
    return [port](const Args&... args) {
        payload_writer w;
        (write_event_arg(w, args), ...);
        port->address().post(w.str());
    };
}

}  // namespace vb
