// While an advert is on screen it owns the back key: the key is ignored until the advert's close
// button shows (and, for a rewarded video, until its reward is earned) and then closes the advert,
// and the game under it (the shop at home, the continue offer in play) never sees it.
#include <gtest/gtest.h>

#include <string>

#include "ads/Advertisment.h"
#include "ads/RewardVideoAdv.h"
#include "endgame/End_Game_manager.h"
#include "gameplay/object_polling.h"
#include "scenes/play_fixture.h"
#include "shop/shop_panel_script.h"

namespace vb::testing {
namespace {

RewardVideoAdv* video() { return Advertisment::inst ? Advertisment::inst->_rewardVideoAdv : nullptr; }

struct advert_back_case {
    const char* name;
    bool play;           // the continue video in play, else the free-coins video in the home shop
    bool close_showing;  // the advert's close button is up when the back key comes
    bool video_over;     // the video has played to its end (the reward is earned) by then
};

class advert_back_key : public ::testing::TestWithParam<advert_back_case> {
protected:
    ad_settings saved_ = Advertisment::settings;
    void SetUp() override { Advertisment::settings.network = simulated_ad_settings{1.f, 0.1f, 1.f}; }
    void TearDown() override { Advertisment::settings = saved_; }
};

TEST_P(advert_back_key, only_the_advert_sees_it) {
    const advert_back_case c = GetParam();
    play_fixture f;
    f.e->prefs().set_int(keys::coin, 0);
    shop_panel_script* shop = nullptr;
    if (c.play) {
        f.start("no");
        ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
        // A brick just above the bottom line, then the advance that takes it across.
        game_object* b = f.gm().object_pool->get_pooled_object("brick");
        ASSERT_NE(b, nullptr);
        b->set_position({0.55f, f.gm().Game_over_border->position().y + 0.2f, play_layout::plane_z});
        b->set_active(true);
        f.gm().bricks_in_scene.push_back(b);
        f.gm().advance_board();
        ASSERT_TRUE(f.run_until(
            [&] { return shown(End_Game_manager::instance->revive_panel) && video() && video()->flag_Rewarded_ads; },
            120));
        f.click("watch_video_btn");
    } else {
        f.e->load_scene_now(home_scene_index);
        f.frames(2);
        f.click("shop_btn");
        shop = f.e->find_behaviour<shop_panel_script>();
        ASSERT_TRUE(shop && shop->is_panel_true);
        ASSERT_TRUE(f.run_until([] { return video() && video()->flag_Rewarded_ads; }, 120));
        ASSERT_TRUE(video()->UserChoseToWatchAd());
    }
    f.frames(2);
    game_object* close = f.e->find("ad_close_btn");
    ASSERT_NE(close, nullptr);
    if (!c.close_showing) close->set_active(false);  // an SDK that holds its close button back
    if (c.video_over) {
        ASSERT_TRUE(f.run_until([] { return video()->watch_full_video; }, 120));
    }
    const bool closes = c.close_showing && c.video_over;

    // Ignored, two presses (a pause and a resume, were they to pass) change nothing; taken, one
    // press closes the advert, and the next would reach the game.
    f.back();
    if (!closes) f.back();
    f.frames(1);
    // Nothing under the advert moved.
    if (c.play) {
        EXPECT_FALSE(shown(f.gm().pause_panel));
        EXPECT_EQ(f.shot().current_ball_state, ball_state::endGame);
    } else {
        EXPECT_TRUE(shop->is_panel_true);
    }
    EXPECT_EQ(f.e->find("ad_overlay") != nullptr, !closes) << "the back key is the close button";

    if (!closes) {
        // The video plays to its end, its close button shows, and the back key closes it.
        ASSERT_TRUE(f.run_until([] { return video()->watch_full_video; }, 120));
        close->set_active(true);
        f.back();
        f.frames(3);
        EXPECT_EQ(f.e->find("ad_overlay"), nullptr);
    }
    f.frames(60);
    // No back press costs the reward: the watched video continues the game or pays the coins.
    if (c.play) {
        EXPECT_EQ(f.shot().current_ball_state, ball_state::aim);
        EXPECT_FALSE(shown(End_Game_manager::instance->revive_panel));
    } else {
        EXPECT_EQ(f.e->prefs().get_int(keys::coin), 30);
        EXPECT_TRUE(shop->is_panel_true);
    }
}

INSTANTIATE_TEST_SUITE_P(ads, advert_back_key,
                         ::testing::Values(advert_back_case{"home_close_hidden", false, false, false},
                                           advert_back_case{"home_video_running", false, true, false},
                                           advert_back_case{"home_video_over", false, true, true},
                                           advert_back_case{"play_close_hidden", true, false, false},
                                           advert_back_case{"play_video_running", true, true, false},
                                           advert_back_case{"play_video_over", true, true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vb::testing
