// The shop, driven through its buttons as a player would: skins for coins, the free-coins offer
// with its connectivity check against loopback stand-ins, and the two video rewards as the ad
// service starts them.
#include "shop/shop_panel_script.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/curl_web.h"
#include "device/loopback_http.h"
#include "engine/engine.h"
#include "engine/web_request.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "scenes/play_fixture.h"
#include "scenes/scenes.h"
#include "scenes/wire_shop.h"

namespace vb {
namespace {

// A bare scene with one canvas and the shop built by the scenes' own builder, no ad service.
struct shop_scene {
    engine e;
    game_object* panel = nullptr;
    shop_panel_script* shop = nullptr;
    const connectivity_setting saved_setting = connectivity();

    shop_scene() {
        log().clear();
        e.set_web(curl_web_transport());
        game_object& c = e.create("Canvas");
        canvas& cv = c.ui().make_canvas();
        cv.reference_size = {1080, 1920};
        cv.match = 1.f;
        panel = &e.create("shop_panel", &c);
        panel->ui().make_rect({4000, 4000});
        panel->ui().make_image("", {0, 0, 0, 0.6f});
        game_object& card = e.create("card", panel);
        card.ui().make_rect({960, 1500});
        card.ui().make_image("rounded", {0.13f, 0.15f, 0.22f, 1});
        shop = &build_shop_ui(e, *panel);
        e.prefs().set_int(skin_key(1), 1);
        e.prefs().set_int(keys::ball_manager, 1);
    }
    ~shop_scene() { connectivity() = saved_setting; }

    void frame() { e.frame(1.f / 60.f); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Presses and lifts on the middle of a shown element.
    void click(std::string_view name) {
        game_object* o = e.find(name);
        screen_rect r;
        ASSERT_TRUE(o && e.ui().rect_of(*o, r)) << name;
        e.push_input({input_event::pointer_down, r.center_px});
        e.push_input({input_event::pointer_up, r.center_px});
        frame();
    }
    // The first display, then the ball tab (its switch waits half a second of game time).
    void open_ball_tab() {
        frame();
        click("ball_btn_disable");
        frames(40);
        ASSERT_TRUE(shop->ball_panel_flag);
        ASSERT_TRUE(shown(shop->ball_panel));
    }
    // Frames until `done`, with a pause per frame so a loopback request can finish; the bound
    // is a safety net past the request's own time limit.
    bool run_until(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    game_object* badge(int skin) const { return shop->button_list[skin - 1]->child(1)->child(0); }
    game_object* tick(int skin) const { return shop->button_list[skin - 1]->child(1)->child(1); }
    game_object* waiting_line() const { return shop->video_panel_text->child(0); }
};

TEST(shop, first_display_opens_the_coin_tab_and_stops_the_clock) {
    shop_scene s;
    s.shop->ball_panel_flag = true;  // as another scene's shop might have left it
    s.frame();
    EXPECT_TRUE(shown(s.shop->coin_panel));
    EXPECT_FALSE(shown(s.shop->ball_panel));
    EXPECT_TRUE(s.shop->coin_panel_flag);
    EXPECT_FALSE(s.shop->ball_panel_flag);
    EXPECT_FALSE(shown(s.shop->purchase_panel) || shown(s.shop->notify_panel) || shown(s.shop->video_panel));
    EXPECT_EQ(s.e.time_scale(), 0.f);
    // The skin buttons are refreshed while their tab is hidden.
    EXPECT_TRUE(s.tick(1)->active_self());
    EXPECT_FALSE(s.badge(1)->active_self());
    EXPECT_TRUE(s.badge(3)->active_self());
}

TEST(shop, a_skin_is_bought_only_with_enough_coins_and_an_owned_one_is_just_selected) {
    struct buy_case {
        const char* what;
        int coins;
        std::vector<int> owned;
        int skin;
        bool dialog;  // the buy dialog opens for a skin not owned
        int coins_after;
        bool notice;
        int selected_after;
        int clicked_after;
    };
    const buy_case cases[] = {
        {"skin 4 costs 30: 25 coins are too few", 25, {}, 4, true, 25, true, 1, 4},
        {"skin 3 costs 10", 25, {}, 3, true, 15, false, 3, 3},
        {"skin 10 for exactly 500", 500, {}, 10, true, 0, false, 10, 10},
        {"an owned skin costs nothing", 40, {6}, 6, false, 40, false, 6, 0},
    };
    for (const buy_case& c : cases) {
        SCOPED_TRACE(c.what);
        shop_scene s;
        pref_store& p = s.e.prefs();
        p.set_int(keys::coin, c.coins);
        for (int n : c.owned) p.set_int(skin_key(n), 1);
        s.open_ball_tab();

        s.click("skin_btn_" + std::to_string(c.skin));
        EXPECT_EQ(shown(s.shop->purchase_panel), c.dialog);
        if (c.dialog) {
            EXPECT_EQ(label_text(s.shop->discription_text), shop_panel_script::skin_dialog_text(c.skin));
            s.click("buy_btn");
        }
        EXPECT_FALSE(shown(s.shop->purchase_panel));
        EXPECT_EQ(shown(s.shop->notify_panel), c.notice);
        EXPECT_EQ(p.get_int(keys::coin), c.coins_after);
        EXPECT_EQ(p.get_int(keys::ball_manager), c.selected_after);
        EXPECT_EQ(p.get_int(keys::clicked_btn), c.clicked_after);
        const bool owned = c.selected_after == c.skin;
        EXPECT_EQ(p.get_int(skin_key(c.skin)), owned ? 1 : 0);
        EXPECT_EQ(shown(s.badge(c.skin)), !owned);
        EXPECT_EQ(shown(s.tick(c.skin)), owned);
        EXPECT_EQ(shown(s.tick(1)), !owned);
        if (c.notice) {
            s.click("notify_close_btn");
            EXPECT_FALSE(shown(s.shop->notify_panel));
        }
    }
}

TEST(shop, each_scenes_shop_sells_through_its_own_dialog_and_in_play_the_ball_changes_at_once) {
    // The scenes lay their own dialogs into the shop; the buy button must still be the one hit.
    for (const bool in_play : {true, false}) {
        SCOPED_TRACE(in_play ? "play scene" : "home scene");
        testing::play_fixture f;
        f.e->prefs().set_int(keys::coin, 100);
        if (in_play) {
            f.start("no");
            ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
            // As a booster short of coins opens it.
            show(f.gm().shop_panel, true);
        } else {
            f.e->load_scene_now(home_scene_index);
            f.frames(2);
            f.click("shop_btn");
        }
        f.frames(2);
        f.click("ball_btn_disable");
        f.frames(40);
        f.click("skin_btn_5");
        f.click("buy_btn");
        EXPECT_EQ(f.e->prefs().get_int(keys::coin), 50);
        EXPECT_EQ(f.e->prefs().get_int(keys::ball_manager), 5);
        ASSERT_NE(shop_panel_script::instance, nullptr);
        EXPECT_FALSE(shown(shop_panel_script::instance->purchase_panel));
        if (!in_play) continue;
        const sprite_renderer& ball = f.gm().ball->sprite();
        EXPECT_EQ(ball.sprite, "ball_5");
        EXPECT_EQ(ball.tint, f.gm().colors[2]);
    }
}

TEST(shop, the_free_coins_offer_checks_the_connection_first) {
    testing::loopback_http_server server(200);
    testing::closed_loopback_port closed;
    ASSERT_TRUE(server.running());
    struct offer_case {
        const char* what;
        std::string url;
        const char* message;
        bool waiting;
        const char* log_text;
    };
    const offer_case cases[] = {
        {"reachable, but no video yet", server.url(), "Video ads not available right now!", true,
         "available net............flag_Rewarded_ads...else"},
        {"unreachable", closed.url(), "Check internet connection and try again.\n", false, "no net............"},
    };
    for (const offer_case& c : cases) {
        SCOPED_TRACE(c.what);
        shop_scene s;
        connectivity() = {c.url, false};
        s.frame();
        s.click("free_coins_btn");
        ASSERT_TRUE(s.run_until([&] { return shown(s.shop->video_panel); }));
        EXPECT_EQ(label_text(s.shop->video_panel_text), c.message);
        EXPECT_EQ(shown(s.waiting_line()), c.waiting);
        EXPECT_FALSE(shown(s.shop->video_btn));
        EXPECT_TRUE(log().contains(c.log_text));
        if (!c.waiting) continue;

        // The dots count up every half second while the offer waits.
        for (const char* line : {"please wait", "please wait.", "please wait..", "please wait..."}) {
            EXPECT_EQ(label_text(s.waiting_line()), line);
            s.frames(30);
        }
        // Closing the panel ends the wait: nothing comes back.
        s.click("video_close_btn");
        EXPECT_FALSE(shown(s.shop->video_panel));
        s.frames(300);
        EXPECT_FALSE(shown(s.shop->video_panel));
        EXPECT_EQ(s.e.routine_count(), 0u);
    }
}

TEST(shop, a_video_reward_pays_even_when_the_shop_is_gone_before_it_lands) {
    struct reward_case {
        const char* what;
        bool coins;  // else the video skin
        bool destroy_shop;
    };
    const reward_case cases[] = {
        {"30 coins", true, false},
        {"the video skin", false, false},
        {"30 coins, shop gone", true, true},
        {"the video skin, shop gone", false, true},
    };
    for (const reward_case& c : cases) {
        SCOPED_TRACE(c.what);
        shop_scene s;
        pref_store& p = s.e.prefs();
        p.set_int(keys::coin, 7);
        s.open_ball_tab();
        s.click("skin_btn_2");  // the buy dialog of the video skin is up when the video closes
        ASSERT_TRUE(shown(s.shop->purchase_panel));

        // The ad service runs the reward under its own object.
        behaviour* ads = s.e.create("ad service").add_behaviour<behaviour>();
        ads->start_routine(c.coins ? s.shop->get_reward_watch_video_coin_panel()
                                   : s.shop->get_reward_watch_video_ball_panel());
        if (c.destroy_shop) s.e.destroy(*s.panel);
        s.frames(10);

        EXPECT_EQ(s.e.time_scale(), 1.f);
        EXPECT_EQ(p.get_int(keys::coin), c.coins ? 37 : 7);
        EXPECT_EQ(p.get_int(skin_key(2)), c.coins ? 0 : 1);
        EXPECT_EQ(p.get_int(keys::ball_manager), c.coins ? 1 : 2);
        if (c.destroy_shop || c.coins) continue;
        EXPECT_FALSE(shown(s.shop->purchase_panel));
        EXPECT_TRUE(shown(s.tick(2)));
        EXPECT_FALSE(shown(s.badge(2)));
    }
}

}  // namespace
}  // namespace vb
