/*
 * Parses advert settings into an ad_settings and runs the single service object that is built from
 * them. Text goes through read_ad_settings to set_ad_setting, one key at a time. ensure() copies
 * the static `settings` into a new object's behaviours; awake then claims `inst` and builds the
 * SDK, and start initialises it and looks up the two wrappers. That order matters, since awake
 * hands `network` to the SDK and each step reads what the one before it left.
 */
#include "ads/Advertisment.h"

#include <charconv>
#include <cmath>

#include "ads/InterstitialAdv.h"
#include "ads/RewardVideoAdv.h"
#include "engine/json.h"
#include "engine/settings_file.h"

namespace vb {

Advertisment* Advertisment::inst = nullptr;
ad_settings Advertisment::settings;

// --- settings ----------------------------------------------------------------------------------

namespace {

// The whole text must be one number: "0.5s" stops short of the end and fails. from_chars also
// accepts "inf" and "nan", hence isfinite; a NaN would slip through the callers' range tests, as
// each comparison with it is false.
bool parse_float(std::string_view s, float& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

// A rejected value leaves `s` untouched, because every check comes before its assignment.
bool set_ad_setting(ad_settings& s, std::string_view key, std::string_view value, std::string& error) {
    const std::string k(key), v(value);
    auto fail = [&](const char* wants) {
        error = "'" + k + "' takes " + wants + ", got '" + v + "'";
        return false;
    };
    float f = 0;
    if (k == "fill_probability") {
        if (!parse_float(value, f) || f < 0 || f > 1) return fail("a probability from 0 to 1");
        s.network.fill_probability = f;
    } else if (k == "load_delay_seconds") {
        if (!parse_float(value, f) || f < 0) return fail("seconds, 0 or more");
        s.network.load_delay_seconds = f;
    } else if (k == "video_seconds") {
        if (!parse_float(value, f) || f <= 0) return fail("seconds, more than 0");
        s.network.video_seconds = f;
    } else if (k == "isTesting") {
        if (v == "true" || v == "1")
            s.isTesting = true;
        else if (v == "false" || v == "0")
            s.isTesting = false;
        else
            return fail("true or false");
    } else {
        // The remaining keys are all plain strings, so the key only selects the member to fill;
        // null means no such key.
        std::string* id = k == "test_device_id"         ? &s.test_device_id
                          : k == "interstitial_test_id" ? &s.interstitial_test_id
                          : k == "interstitial_unit_id" ? &s.interstitial_unit_id
                          : k == "rewarded_test_id"     ? &s.rewarded_test_id
                          : k == "rewarded_unit_id"     ? &s.rewarded_unit_id
                                                        : nullptr;
        if (!id) {
            error = "unknown setting '" + k + "'";
            return false;
        }
        if (v.empty()) return fail("an id");
        *id = v;
    }
    return true;
}

bool read_ad_settings(std::string_view text, ad_settings& s, std::string& error) {
    return read_settings_lines(
        text,
        [&](std::string_view key, std::string_view value, std::string& why) {
            return set_ad_setting(s, key, value, why);
        },
        error);
}

// --- the service -------------------------------------------------------------------------------

void Advertisment::awake() {
    // A duplicate leaves before an SDK is made, so its sdk() stays null.
    if (inst && inst != this) {
        eng().destroy(object());
        return;
    }
    inst = this;
    eng().dont_destroy_on_load(object());
    sdk_ = std::make_unique<simulated_ad_network>(*this, network);
}

void Advertisment::start() {
    // A duplicate's start can still run before its object is removed.
    if (inst != this) return;
    sdk_->initialise([] {});
    _InterstitialAdv = object().get_behaviour<InterstitialAdv>();
    _rewardVideoAdv = object().get_behaviour<RewardVideoAdv>();
    // The section looks `inst` up at every dump instead of capturing this, so it writes false for
    // all three keys once the service is gone.
    eng().add_dump_section("ads", [](json_writer& w) {
        const Advertisment* a = inst;
        const RewardVideoAdv* video = a ? a->_rewardVideoAdv : nullptr;
        const InterstitialAdv* interstitial = a ? a->_InterstitialAdv : nullptr;
        w.begin_object();
        w.key("flag_Rewarded_ads").value(video && video->flag_Rewarded_ads);
        w.key("watch_full_video").value(video && video->watch_full_video);
        w.key("interstitial_flag").value(interstitial && interstitial->interstitial_flag);
        w.end_object();
    });
}

void Advertisment::on_destroy() {
    // A duplicate being destroyed must not clear the pointer to the live service.
    if (inst == this) inst = nullptr;
}

Advertisment& Advertisment::ensure(engine& e) {
    if (inst) return *inst;
    // The layout is laid in before anything wakes: awake builds the SDK from it.
    engine::build_scope scope(e);
    game_object& o = e.create("Advertisment");
    auto* ads = o.add_behaviour<Advertisment>();
    ads->testDevices = {settings.test_device_id};
    ads->isTesting = settings.isTesting;
    ads->network = settings.network;
    auto* interstitial = o.add_behaviour<InterstitialAdv>();
    interstitial->testID = settings.interstitial_test_id;
    interstitial->adUnitId = settings.interstitial_unit_id;
    auto* video = o.add_behaviour<RewardVideoAdv>();
    video->testID = settings.rewarded_test_id;
    video->adUnitId = settings.rewarded_unit_id;
    return *ads;
}

}  // namespace vb
