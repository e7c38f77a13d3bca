// The advert service against the simulated network: the network's events come from its worker
// thread and reach the handlers through the main thread's hand-off, as on the phone. Headless
// engines run the network in its deterministic mode, so every event is in by the next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ads/Advertisment.h"
#include "ads/InterstitialAdv.h"
#include "ads/RewardVideoAdv.h"
#include "engine/json.h"
#include "gameplay/game_manager.h"
#include "run_game.h"
#include "shop/shop_panel_script.h"

namespace vb {
namespace {

using route = RewardVideoAdv::reward_route;

constexpr int play_scene = 2;
constexpr int home_scene = 1;
// Upper bound for run_until: 600 frames of 1/60 s are 10 seconds, far more than the delays and
// videos used here, so a missing event ends in a failure and not in a hang.
constexpr int max_frames = 600;

// Stand-ins for End_Game_manager's and the shop's reward routines: they count their starts.
struct reward_stub : behaviour {
    // Indexed by the numeric value of the route.
    int started[5] = {};
    // The co_return makes this a coroutine, as the service expects a routine; it counts its start
    // and ends at once.
    routine run(route r) {
        ++started[static_cast<int>(r)];
        co_return;
    }
    // The sum over all routes lets a test see that no other routine ran besides the expected one.
    int total() const {
        int n = 0;
        for (int s : started) n += s;
        return n;
    }
};

// One engine with the advert service running on the simulated network. The advert settings and
// game_manager::instance are static, so the fixture puts them back for the next test.
struct ad_fixture {
    // Copied before the constructor body replaces the settings, and restored once the engine is
    // gone.
    ad_settings saved = Advertisment::settings;
    std::unique_ptr<engine> e;
    reward_stub* stub = nullptr;

    // The defaults fill every request after 0.1 s, about 6 frames, and play a video of 0.5 s,
    // about 30 frames.
    explicit ad_fixture(simulated_ad_settings network = {1.f, 0.1f, 0.5f}, uint64_t seed = 3, bool testing = true) {
        // The log is shared by all tests of the process; lines left by an earlier one could
        // satisfy logged().
        log().clear();
        Advertisment::settings = ad_settings{};
        // The settings must be in place before ensure starts the service below.
        Advertisment::settings.network = network;
        Advertisment::settings.isTesting = testing;
        engine::config cfg;
        cfg.seed = seed;
        e = std::make_unique<engine>(cfg);
        e->register_scene(home_scene, "home_scene", [](engine&) {});
        e->register_scene(play_scene, "main_scene", [](engine&) {});
        e->load_scene_now(play_scene);
        // Panels stop game time; adverts must not care.
        e->set_time_scale(0);
        Advertisment::ensure(*e);
        game_object& runner = e->create("reward_stub");
        // The stub has to outlive scene changes, because the hook set below keeps a plain pointer
        // to it and one test switches to the home scene.
        e->dont_destroy_on_load(runner);
        stub = runner.add_behaviour<reward_stub>();
        frames(1);  // the service starts
        // Sends the service's choice of route to the stub, so a test sees which routine would
        // start without the real game's reward code.
        video().reward_routine_for = [s = stub](route r) -> std::optional<routine> { return s->run(r); };
    }
    ~ad_fixture() {
        // The instance points at an object of this engine, so it is cleared before the engine is
        // destroyed.
        game_manager::instance = nullptr;
        e.reset();
        Advertisment::settings = saved;
    }

    RewardVideoAdv& video() const { return *Advertisment::inst->_rewardVideoAdv; }
    InterstitialAdv& interstitial() const { return *Advertisment::inst->_InterstitialAdv; }
    // The cast to a reference throws if the service runs on another network, so a wrong setup
    // cannot pass unnoticed.
    simulated_ad_network& network() const { return dynamic_cast<simulated_ad_network&>(*Advertisment::inst->sdk()); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.f / 60.f);
    }
    bool run_until(const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds costs no frame. It
        // is tested again at the end, which catches a change in the very last frame and means it
        // must have no side effects.
        for (int i = 0; i < max_frames && !done(); ++i) e->frame(1.f / 60.f);
        return done();
    }
    // A press and release on the centre of a UI element, as the player would.
    void tap(const char* name) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        game_object* o = e->find(name);
        ASSERT_NE(o, nullptr) << name;
        screen_rect r;
        ASSERT_TRUE(e->ui().rect_of(*o, r)) << name;
        e->push_input({input_event::pointer_down, r.center_px});
        // Press and release are both queued before the one frame that handles them.
        e->push_input({input_event::pointer_up, r.center_px});
        frames(1);
    }
    bool logged(const std::string& line) const {
        const auto& l = log().lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }
    // Interstitial requests share the same list, so only the rewarded ones are counted.
    size_t rewarded_loads() const {
        const auto& l = network().loads();
        return static_cast<size_t>(std::count_if(
            l.begin(), l.end(), [](const auto& r) { return r.format == simulated_ad_network::ad_format::rewarded; }));
    }
    // Plays the loaded video to its end (or closes it at once) and closes it.
    void watch_and_close(bool to_the_end) {
        // Shows the video only once its load event has come in.
        ASSERT_TRUE(run_until([&] { return video().flag_Rewarded_ads; }));
        ASSERT_TRUE(video().UserChoseToWatchAd());
        // Two frames are about 0.03 s, well short of the 0.5 s countdown, so the other branch
        // closes the video before the reward is earned.
        if (to_the_end)
            ASSERT_TRUE(run_until([&] { return video().watch_full_video; }));
        else
            frames(2);
        tap("ad_close_btn");
        // The closed event raised by the tap reaches the handlers at the start of the next frame.
        frames(1);
    }
};

TEST(ad_service, a_closed_video_starts_the_routine_its_situation_calls_for) {
    // One situation at the moment of closing: the scene, the fields of the game controller,
    // whether the video ran to its end and which shop panels are open.
    struct row {
        const char* scene;
        bool video_reward_add;
        bool watched;
        bool game_play;
        bool ball_panel, coin_panel;
        route expected;
    };
    // In the main scene without video_reward_add, game_play decides whether anything starts, and
    // watched picks video_reward or close_video. With video_reward_add, or in the home scene, only
    // a watched video with an open panel starts something, and the ball panel goes before the coin
    // panel.
    const row rows[] = {
        {"main_scene", false, true, true, false, false, route::video_reward},
        {"main_scene", false, true, false, false, false, route::none},
        {"main_scene", false, false, true, false, false, route::close_video},
        {"main_scene", false, false, false, false, false, route::none},
        {"main_scene", true, false, true, true, true, route::none},
        // The shop wins over an open game-over panel.
        {"main_scene", true, true, true, true, false, route::ball_panel},
        {"main_scene", true, true, true, false, true, route::coin_panel},
        {"main_scene", true, true, false, false, false, route::none},
        {"home_scene", false, false, false, false, true, route::none},
        {"home_scene", false, true, false, true, true, route::ball_panel},
        {"home_scene", false, true, false, false, true, route::coin_panel},
        {"home_scene", false, true, false, false, false, route::none},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.scene) + " add=" + std::to_string(r.video_reward_add) +
                     " watched=" + std::to_string(r.watched) + " play=" + std::to_string(r.game_play) +
                     " ball=" + std::to_string(r.ball_panel) + " coin=" + std::to_string(r.coin_panel));
        // A new fixture for each row, so that counts, requests and log lines start from nothing.
        ad_fixture f;
        // The fixture starts in the main scene, so only the home rows switch. The service was
        // started before that and has to survive the change.
        if (std::string(r.scene) != "main_scene") f.e->load_scene_now(home_scene);
        // The real controller and shop, never woken: only their fields are read.
        game_object& gm_object = f.e->create("game_manager");
        gm_object.set_active(false);
        game_manager* gm = gm_object.add_behaviour<game_manager>();
        gm->video_reward_add = r.video_reward_add;
        gm->game_play = r.game_play;
        game_manager::instance = gm;
        game_object& shop_object = f.e->create("shop_panel");
        shop_object.set_active(false);
        auto* shop = shop_object.add_behaviour<shop_panel_script>();
        shop->ball_panel = &f.e->create("ball_panel");
        shop->coin_panel = &f.e->create("coin_panel");
        shop->ball_panel->set_active(r.ball_panel);
        shop->coin_panel->set_active(r.coin_panel);
        shop_panel_script::instance = shop;

        // Taken after the service has made its own first request, so the difference below is what
        // the close added.
        const size_t loads_before = f.rewarded_loads();
        f.watch_and_close(r.watched);

        // The total shows that nothing else ran; the check after it shows that the right routine
        // did.
        EXPECT_EQ(f.stub->total(), r.expected == route::none ? 0 : 1);
        if (r.expected != route::none) {
            EXPECT_EQ(f.stub->started[static_cast<int>(r.expected)], 1);
        }
        EXPECT_EQ(f.rewarded_loads(), loads_before + 1) << "every close requests the next video";
        // The fixture clears only the controller's instance. The shop's has to be cleared here,
        // before this row's engine takes the shop object with it.
        shop_panel_script::instance = nullptr;
    }
}

TEST(ad_service, handlers_log_their_lines_and_set_their_flags) {
    ad_fixture f;
    // A section of the play state must survive the service's own.
    f.e->add_dump_section("", [](json_writer& w) { w.key("play_probe").value(1); });
    // Both formats load side by side; the rest of the test needs both to be ready.
    ASSERT_TRUE(f.run_until([&] { return f.video().flag_Rewarded_ads && f.interstitial()._isLoaded(); }));
    EXPECT_TRUE(f.logged("HandleAdLoaded event received"));
    EXPECT_TRUE(f.logged("HandleRewardedAdLoaded event received"));
    EXPECT_TRUE(f.interstitial().interstitial_flag);
    // The dump must hold the flags of the service next to the probe added above, so neither
    // section may replace the other.
    const std::string dump = f.e->dump_state();
    for (const char* part :
         {"\"flag_Rewarded_ads\":true", "\"watch_full_video\":false", "\"interstitial_flag\":true", "\"play_probe\":1"})
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;

    // Each step is followed by one frame, because the event it raises is logged only when the main
    // thread takes it in.
    ASSERT_TRUE(f.interstitial()._show());
    f.frames(1);
    EXPECT_TRUE(f.logged("HandleAdOpened event received"));
    // A second advert cannot open over the first.
    EXPECT_TRUE(f.video().UserChoseToWatchAd());
    f.frames(1);
    EXPECT_TRUE(f.logged("HandleRewardedAdFailedToShow event received with message: Another advert is on screen"));
    f.tap("ad_backdrop");
    f.frames(1);
    EXPECT_TRUE(f.logged("HandleAdLeavingApplication event received"));
    f.tap("ad_close_btn");
    f.frames(1);
    EXPECT_TRUE(f.logged("HandleAdClosed event received"));
    EXPECT_FALSE(f.interstitial()._isLoaded()) << "an interstitial shows once";

    // The show refused above did not use up the video: the same one can still be played once the
    // interstitial is closed.
    ASSERT_TRUE(f.video().UserChoseToWatchAd());
    f.frames(1);
    EXPECT_TRUE(f.logged("HandleRewardedAdOpening event received"));
    // The flag falls when the video opens, and watch_full_video stays false until the countdown
    // ends.
    EXPECT_FALSE(f.video().flag_Rewarded_ads);
    EXPECT_FALSE(f.video().watch_full_video);
    ASSERT_TRUE(f.run_until([&] { return f.video().watch_full_video; })) << "the countdown runs with time stopped";
    EXPECT_TRUE(f.logged("After Watching Video"));
}

TEST(ad_service, a_loaded_video_plays_once) {
    // The load delay of 0.5 s is about 30 frames, which leaves room to look at the state before
    // the replacement video arrives.
    ad_fixture f({1.f, 0.5f, 0.5f});
    ASSERT_TRUE(f.run_until([&] { return f.video().flag_Rewarded_ads; }));
    const size_t loads = f.rewarded_loads();
    EXPECT_TRUE(f.video().UserChoseToWatchAd());
    f.frames(1);
    // False means that no video was shown; the call has asked for a new one, which the next check
    // counts.
    EXPECT_FALSE(f.video().UserChoseToWatchAd());
    EXPECT_EQ(f.rewarded_loads(), loads + 1) << "instead of a second show, a new request";
    f.frames(10);  // less than the load delay
    EXPECT_FALSE(f.video().flag_Rewarded_ads);
    size_t overlays = 0;
    // Objects already destroyed may still be visited, so they are left out of the count.
    f.e->for_each_object([&](const game_object& o) { overlays += o.name == "ad_overlay" && !o.destroyed(); });
    EXPECT_EQ(overlays, 1u);
}

TEST(ad_service, testing_picks_the_test_unit_ids_from_the_first_request) {
    // Default settings, which the fixture also starts from, so the expected ids are the ones the
    // service was given.
    const ad_settings ids;
    struct row {
        bool testing;
        std::string interstitial, rewarded;
    };
    const row rows[] = {{true, ids.interstitial_test_id, ids.rewarded_test_id},
                        {false, ids.interstitial_unit_id, ids.rewarded_unit_id}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.testing);
        ad_fixture f({1.f, 0.1f, 0.5f}, 3, r.testing);
        const auto& loads = f.network().loads();
        // Exactly the two requests made at the start, interstitial first. The ASSERT also guards
        // the indexing below.
        ASSERT_EQ(loads.size(), 2u);
        EXPECT_EQ(loads[0].format, simulated_ad_network::ad_format::interstitial);
        EXPECT_EQ(loads[0].unit_id, r.interstitial);
        EXPECT_EQ(loads[1].unit_id, r.rewarded);
        for (const auto& l : loads) EXPECT_EQ(l.test_device, ids.test_device_id);
        EXPECT_EQ(f.network().configuration().test_device_ids, std::vector<std::string>{ids.test_device_id});
        EXPECT_TRUE(f.network().initialised());
    }
}

TEST(ad_service, no_fill_fails_both_loads_with_the_message_and_nothing_retries) {
    // A fill probability of 0 makes every load fail.
    ad_fixture f({0.f, 0.1f, 0.5f});
    // 20 frames are about 0.33 s, more than three times the load delay, so both failures are in.
    f.frames(20);
    EXPECT_TRUE(f.logged("HandleFailedToReceiveAd event received with message: No fill"));
    EXPECT_TRUE(f.logged("HandleRewardedAdFailedToLoad event received with message: No fill"));
    EXPECT_FALSE(f.interstitial().interstitial_flag);
    EXPECT_FALSE(f.video().flag_Rewarded_ads);
    const size_t loads = f.network().loads().size();
    // Another second is ten load delays, time enough for an automatic retry to show up in the
    // count.
    f.frames(60);
    EXPECT_EQ(f.network().loads().size(), loads);
    EXPECT_FALSE(f.video().UserChoseToWatchAd());
    EXPECT_FALSE(f.interstitial()._show());
    // Both refused shows asked for a new advert, one request each.
    EXPECT_EQ(f.network().loads().size(), loads + 2);
}

TEST(ad_service, a_video_closed_twice_pays_once) {
    ad_fixture f;
    game_object& gm_object = f.e->create("game_manager");
    gm_object.set_active(false);
    game_manager* gm = gm_object.add_behaviour<game_manager>();
    gm->game_play = true;
    game_manager::instance = gm;
    // Every close is now reported twice. Each handler run could start a routine and request a
    // video, so both counts are checked below.
    f.network().set_repeat_closed_events(true);
    const size_t loads = f.rewarded_loads();
    f.watch_and_close(true);
    // Gives the second closed event time to arrive; without it the test could pass too early.
    f.frames(2);
    EXPECT_EQ(f.stub->started[static_cast<int>(route::video_reward)], 1);
    EXPECT_EQ(f.stub->total(), 1);
    EXPECT_EQ(f.rewarded_loads(), loads + 1);
}

// Requests, fills, shows and closes, and the handlers' log lines in the order they ran.
std::vector<std::string> a_session(uint64_t seed) {
    // Half the loads fail. A load takes 0.05 s, about 3 frames, and a video 0.2 s, about 12
    // frames.
    ad_fixture f({0.5f, 0.05f, 0.2f}, seed);
    for (int round = 0; round < 12; ++round) {
        if (f.video().UserChoseToWatchAd()) {
            // Rounds 0, 3, 6 and 9 wait 20 frames and so outlast the video; the others close it
            // after 2 frames, before the reward.
            f.frames(round % 3 == 0 ? 20 : 2);
            f.tap("ad_close_btn");
        }
        // Eight frames are longer than the load delay, so the request of this round is answered
        // before the next one begins.
        f.frames(8);
    }
    const auto& kept = log().lines();
    // The lines are copied, because the fixture of the next session clears the log.
    return {kept.begin(), kept.end()};
}

TEST(ad_service, the_same_seed_gives_the_same_event_sequence) {
    // The seed must bring both a fill and a failure within the 12 rounds; the checks at the end
    // fail if a changed draw order no longer does.
    const std::vector<std::string> first = a_session(11);
    const std::vector<std::string> second = a_session(11);
    EXPECT_EQ(first, second);
    auto has = [&](const char* line) { return std::find(first.begin(), first.end(), line) != first.end(); };
    // Both outcomes took part, or the comparison proves little.
    EXPECT_TRUE(has("HandleRewardedAdLoaded event received"));
    EXPECT_TRUE(has("HandleRewardedAdFailedToLoad event received with message: No fill"));
    EXPECT_TRUE(has("After Watching Video"));
}

TEST(ad_settings_file, reads_known_keys_and_names_the_bad_line) {
    ad_settings s;
    std::string error;
    // The text mixes a comment, an empty line, a CRLF line end and keys with and without blanks
    // around the equals sign, all of which must be accepted.
    ASSERT_TRUE(
        read_ad_settings("# adverts\n\nfill_probability = 0.25\r\nisTesting=false\nrewarded_unit_id = r/1\n", s, error))
        << error;
    EXPECT_FLOAT_EQ(s.network.fill_probability, 0.25f);
    EXPECT_FALSE(s.isTesting);
    EXPECT_EQ(s.rewarded_unit_id, "r/1");

    // Covers values out of range, a word that is no boolean, an empty value, an unknown key, a
    // missing equals sign and nan, which a plain range comparison can let through.
    const char* bad[] = {"video_seconds = 0\n",    "fill_probability = 1.5\n", "load_delay_seconds = -1\n",
                         "isTesting = yes\n",      "test_device_id =\n",       "volume = 3\n",
                         "fill_probability 0.5\n", "fill_probability = nan\n"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        ad_settings t;
        // The leading comment puts the bad line second, so the error must count comment lines too.
        EXPECT_FALSE(read_ad_settings(std::string("# first\n") + text, t, error));
        // rfind with position 0 finds the text only at the very start, so this is a prefix test.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

// --- the built game ---------------------------------------------------------------------------

struct cli_fixture {
    // A temporary directory for each fixture; the game's data directory lies inside it and the
    // destructor removes both.
    std::filesystem::path root;
    cli_fixture() {
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vb_ads_XXXXXX";
        root = mkdtemp(pattern);
    }
    ~cli_fixture() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string data_dir() const { return (root / "data").string(); }
    void fresh_data_dir(const std::string& ads_conf = {}) const {
        // Removing a directory that does not exist is no error, so the first call needs no special
        // case.
        std::filesystem::remove_all(data_dir());
        std::filesystem::create_directory(data_dir());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the game starts. With an empty text no file is written.
        if (!ads_conf.empty()) std::ofstream(data_dir() + "/ads.conf") << ads_conf;
    }
    vb::testing::run_result run(std::vector<std::string> more) const {
        // The common options go in front of those of the test.
        more.insert(more.begin(), {"--headless", "--data-dir", data_dir()});
        return vb::testing::run_game(more);
    }
};

TEST(ad_command_line, bad_advert_settings_exit_2_naming_the_option_or_line) {
    cli_fixture c;
    struct row {
        std::vector<std::string> args;
        std::string ads_conf;
        const char* named;
    };
    const row rows[] = {
        {{"--ad-fill", "2"}, "", "'--ad-fill'"},
        {{"--ad-delay", "soon"}, "", "'--ad-delay'"},
        {{"--ad-video", "0"}, "", "'--ad-video'"},
        {{"--ad-video"}, "", "'--ad-video'"},
        {{}, "fill_probability = 0.5\nvideo_seconds = -3\n", "line 2"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.named);
        c.fresh_data_dir(r.ads_conf);
        // One frame is enough: if a bad value were accepted, the run would end at once with
        // another exit code.
        std::vector<std::string> args = {"--frames", "1"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const vb::testing::run_result res = c.run(args);
        EXPECT_EQ(res.exit_code, 2) << res.output;
        EXPECT_NE(res.output.find(r.named), std::string::npos) << res.output;
    }
}

TEST(ad_command_line, two_play_runs_with_adverts_dump_the_same) {
    cli_fixture c;
    // Lies outside the data directory, which is emptied before each run.
    const std::string dump = (c.root / "dump.json").string();
    std::vector<std::string> dumps;
    for (int run = 0; run < 2; ++run) {
        // The second run starts from the same empty directory, so nothing saved by the first can
        // make the dumps differ.
        c.fresh_data_dir("load_delay_seconds = 0.2\n");
        const vb::testing::run_result res = c.run({"--frames", "90", "--scene", "play", "--mode", "arcade", "--seed",
                                                   "5", "--ad-fill", "0.5", "--dump-state", dump});
        // Stops at a failed run, which could otherwise leave the first run's dump to be read a
        // second time.
        ASSERT_EQ(res.exit_code, 0) << res.output;
        std::ifstream in(dump, std::ios::binary);
        dumps.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Two dumps without advert state would be equal as well, so the advert section must be there
    // for the comparison to count.
    EXPECT_NE(dumps[0].find("\"interstitial_flag\":"), std::string::npos) << dumps[0];
    EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace
}  // namespace vb
