// Waiting for a video in the real home shop: a network slower than the waiting loop's pass still
// delivers its video, and a video that arrives while a dialog waits for it is offered there, on
// the coin tab's free-coins offer and on the ball tab's video skin alike.
#include <gtest/gtest.h>

#include <string>

#include "ads/Advertisment.h"
#include "device/curl_web.h"
#include "device/loopback_http.h"
#include "scenes/play_fixture.h"
#include "shop/shop_panel_script.h"

namespace vb::testing {
namespace {

struct video_wait_case {
    const char* name;
    float load_seconds;  // the network's answer time
    bool skin;           // the video skin's buy dialog, else the free-coins offer
};

class video_wait : public ::testing::TestWithParam<video_wait_case> {
protected:
    ad_settings saved_ = Advertisment::settings;
    connectivity_setting saved_url_ = connectivity();
    void TearDown() override {
        Advertisment::settings = saved_;
        connectivity() = saved_url_;
    }
};

TEST_P(video_wait, the_video_is_offered_once_it_loads) {
    const video_wait_case c = GetParam();
    loopback_http_server server(200);
    ASSERT_TRUE(server.running());
    connectivity() = {server.url(), false};
    Advertisment::settings.network = simulated_ad_settings{1.f, c.load_seconds, 1.f};
    play_fixture f;
    f.e->set_web(curl_web_transport());
    f.e->load_scene_now(home_scene_index);
    f.frames(1);
    f.click("shop_btn");
    shop_panel_script* shop = shop_panel_script::instance;
    ASSERT_TRUE(shop && shop->is_panel_true);
    if (c.skin) {
        f.click("ball_btn_disable");
        ASSERT_TRUE(f.run_until([&] { return shown(shop->ball_panel); }, 120));
        f.frames(30);
        f.click("skin_btn_2");
        ASSERT_TRUE(shown(shop->purchase_panel));
        f.click("buy_btn");
    } else {
        f.click("free_coins_btn");
    }
    // Eighteen seconds: several passes of the waiting loop, and far more than one load.
    const bool offered = f.run_until(
        [&] {
            return shown(shop->video_panel) &&
                   label_text(shop->video_panel_text) == "watch full video to get 30 coins." && shown(shop->video_btn);
        },
        60 * 18);
    EXPECT_TRUE(offered) << label_text(shop->video_panel_text);
}

INSTANTIATE_TEST_SUITE_P(shop, video_wait,
                         ::testing::Values(video_wait_case{"coins_quick_network", 0.5f, false},
                                           video_wait_case{"coins_slow_network", 3.f, false},
                                           video_wait_case{"skin_slow_network", 3.f, true},
                                           video_wait_case{"skin_slower_network", 6.f, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vb::testing
