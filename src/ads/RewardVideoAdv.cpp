#include "ads/RewardVideoAdv.h"

#include "ads/Advertisment.h"
#include "endgame/End_Game_manager.h"
#include "gameplay/game_manager.h"
#include "shop/shop_panel_script.h"

namespace vb {

namespace {

bool serves_the_service(const behaviour& b) {
    return Advertisment::inst && &Advertisment::inst->object() == &b.object();
}

}  // namespace

void RewardVideoAdv::start() {
    // A wrapper on a duplicate service object may start before that object is swept.
    if (!serves_the_service(*this)) return;
    if (Advertisment::inst->isTesting) adUnitId = testID;
    RequestRewardVideoAdv();
}

bool RewardVideoAdv::UserChoseToWatchAd() {
    // One video on screen at a time: another show would be refused by the SDK and would lose
    // track of the one still playing.
    if (shown_serial_ == 0 && rewardedAd && rewardedAd->is_loaded()) {
        shown_serial_ = request_serial_;
        // An earlier video's reward must not ride on this one if its opening never comes.
        watch_full_video = false;
        rewardedAd->show();
        return true;
    }
    RequestRewardVideoAdv();
    return false;
}

void RewardVideoAdv::RequestRewardVideoAdv() {
    Advertisment* ads = Advertisment::inst;
    ad_sdk* sdk = ads ? ads->sdk() : nullptr;
    if (!sdk) return;
    // A new request replaces the pending one: asked again and again before the network can
    // answer (an SDK that takes longer than the waiting loop's pass), no video ever arrives.
    if (request_pending_) return;
    request_pending_ = true;
    if (shown_serial_ != 0 && shown_serial_ == request_serial_) on_screen_ = std::move(rewardedAd);
    rewardedAd = sdk->create_rewarded(adUnitId);
    const uint64_t serial = ++request_serial_;
    engine& e = eng();
    // Answers to a load count only for the latest request; what a video does on screen counts
    // only for the video on screen.
    auto requested = [this, serial] { return serial == request_serial_; };
    auto on_screen = [this, serial] { return serial == shown_serial_; };
    rewarded_ad::events ev;
    ev.loaded = main_thread_event<>(e, alive_, [this, requested] {
        if (requested()) HandleRewardedAdLoaded();
    });
    ev.failed_to_load = main_thread_event<std::string>(e, alive_, [this, requested](const std::string& message) {
        if (requested()) HandleRewardedAdFailedToLoad(message);
    });
    ev.opening = main_thread_event<>(e, alive_, [this, on_screen] {
        if (on_screen()) HandleRewardedAdOpening();
    });
    ev.failed_to_show = main_thread_event<std::string>(e, alive_, [this, on_screen](const std::string& message) {
        if (on_screen()) HandleRewardedAdFailedToShow(message);
    });
    ev.user_earned_reward = main_thread_event<ad_reward>(e, alive_, [this, on_screen](const ad_reward& reward) {
        if (on_screen()) HandleUserEarnedReward(reward);
    });
    ev.closed = main_thread_event<>(e, alive_, [this, on_screen] {
        if (on_screen()) HandleRewardedAdClosed();
    });
    rewardedAd->subscribe(std::move(ev));
    const std::string device = ads->testDevices.empty() ? std::string() : ads->testDevices.front();
    sdk->set_request_configuration(request_configuration{{device}});
    rewardedAd->load(ad_request_builder().add_test_device(device).build());
}

void RewardVideoAdv::HandleRewardedAdLoaded() {
    log_line("HandleRewardedAdLoaded event received");
    request_pending_ = false;
    flag_Rewarded_ads = true;
    watch_full_video = false;
}

void RewardVideoAdv::HandleRewardedAdFailedToLoad(const std::string& message) {
    log_line("HandleRewardedAdFailedToLoad event received with message: " + message);
    request_pending_ = false;
}

void RewardVideoAdv::HandleRewardedAdOpening() {
    log_line("HandleRewardedAdOpening event received");
    flag_Rewarded_ads = false;
    watch_full_video = false;
}

void RewardVideoAdv::HandleRewardedAdFailedToShow(const std::string& message) {
    log_line("HandleRewardedAdFailedToShow event received with message: " + message);
    // Nothing is on screen, so no close will follow.
    shown_serial_ = 0;
    on_screen_.reset();
}

void RewardVideoAdv::HandleUserEarnedReward(const ad_reward&) {
    log_line("After Watching Video");
    watch_full_video = true;
}

void RewardVideoAdv::HandleRewardedAdClosed() {
    if (shown_serial_ == 0) return;  // a second close of a video already paid for
    shown_serial_ = 0;
    on_screen_.reset();
    const reward_route route = route_of_closed_video();
    if (route != reward_route::none && reward_routine_for) {
        if (std::optional<routine> r = reward_routine_for(route)) {
            behaviour& runner = Advertisment::inst ? static_cast<behaviour&>(*Advertisment::inst) : *this;
            runner.start_routine(std::move(*r));
        }
    }
    RequestRewardVideoAdv();
}

RewardVideoAdv::reward_route RewardVideoAdv::route_of_closed_video() const {
    const game_manager* gm = game_manager::instance;
    const bool shop_opened_from_play = gm && gm->video_reward_add;
    if (eng().active_scene_name() == "main_scene" && !shop_opened_from_play) {
        // The game-over panel's continue: only while play is halted by it.
        if (!gm || !gm->game_play) return reward_route::none;
        return watch_full_video ? reward_route::video_reward : reward_route::close_video;
    }
    if (!watch_full_video) return reward_route::none;
    const shop_panel_script* shop = shop_panel_script::instance;
    if (!shop) return reward_route::none;
    if (shown(shop->ball_panel)) return reward_route::ball_panel;
    if (shown(shop->coin_panel)) return reward_route::coin_panel;
    return reward_route::none;
}

std::optional<routine> RewardVideoAdv::receivers_in_scene(reward_route route) {
    End_Game_manager* end = End_Game_manager::instance;
    shop_panel_script* shop = shop_panel_script::instance;
    switch (route) {
        case reward_route::video_reward:
            if (end) return end->video_reward();
            break;
        case reward_route::close_video:
            if (end) return end->close_video();
            break;
        case reward_route::ball_panel:
            if (shop) return shop->get_reward_watch_video_ball_panel();
            break;
        case reward_route::coin_panel:
            if (shop) return shop->get_reward_watch_video_coin_panel();
            break;
        case reward_route::none: break;
    }
    return std::nullopt;
}

}  // namespace vb
