#pragma once
// The rewarded video wrapper, on the advert service's object (see Advertisment.h).
//
// Contract:
// - At start it takes `testID` as its unit id when the service is testing, then requests a
//   video. Afterwards a video is requested only by RequestRewardVideoAdv(): by callers, by
//   UserChoseToWatchAd() finding none loaded, and by the close of every shown video. It never
//   retries a failed load on its own. While a request waits for its answer (loaded or failed)
//   a further request does nothing.
// - `flag_Rewarded_ads`: a video has loaded and has not opened yet. `watch_full_video`: the
//   video that opened last earned its reward; cleared when the next one loads or opens.
// - UserChoseToWatchAd() plays the loaded video at once (true); it is not an availability test
//   (read flag_Rewarded_ads for that). A video plays once.
// - When a shown video closes, the wrapper picks who is paid (route_of_closed_video) and starts
//   that routine under the service's own object, so it outlives panels and scene changes; then
//   it requests the next video.
// - Every handler runs on the main thread; the SDK's events are handed over first.
//
// A shown video pays at most once however its events arrive: only the first close of the
// video on screen is routed, and reward or close events of any other video (a duplicate, a
// replaced request) are dropped. A video still on screen when a newer request replaces it is
// kept until it has closed, so its reward still reaches the player.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/Advertisment.h"  // the wrapper is reached through the service
#include "engine/engine.h"
#include "standins/ad_sdk.h"

namespace vb {

class RewardVideoAdv : public behaviour {
public:
    std::unique_ptr<rewarded_ad> rewardedAd;
    std::string testID;
    std::string adUnitId;
    bool flag_Rewarded_ads = false;
    bool watch_full_video = false;

    void start() override;

    bool UserChoseToWatchAd();
    void RequestRewardVideoAdv();

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward(const ad_reward& reward);
    void HandleRewardedAdClosed();

    // Who receives a closed video's reward.
    enum class reward_route { none, video_reward, close_video, ball_panel, coin_panel };
    // The routing table, read from the active scene, game_manager::instance (video_reward_add,
    // game_play), shop_panel_script::instance (ball_panel, coin_panel shown) and
    // watch_full_video.
    reward_route route_of_closed_video() const;
    // Makes the routine of a route: End_Game_manager's video_reward / close_video, the shop's
    // get_reward_watch_video_ball_panel / get_reward_watch_video_coin_panel; nothing when the
    // receiver is not there. Tests put stubs here.
    std::function<std::optional<routine>(reward_route)> reward_routine_for = receivers_in_scene;
    static std::optional<routine> receivers_in_scene(reward_route route);

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // posted events run only while it lives
    uint64_t request_serial_ = 0;
    uint64_t shown_serial_ = 0;               // the video on screen, until its first close; 0: none
    bool request_pending_ = false;            // the latest request has had no answer yet
    std::unique_ptr<rewarded_ad> on_screen_;  // that video, when a newer request replaced it
};

}  // namespace vb
