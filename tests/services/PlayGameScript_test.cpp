// The game-services wrapper on the real scenes, headless, against the local stand-in client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/Home_manager.h"
#include "run_game.h"
#include "scenes/play_fixture.h"
#include "services/PlayGameScript.h"
#include "services/services_overlays.h"

namespace vb::testing {
namespace {

namespace fs = std::filesystem;

// A play fixture whose game-service settings are restored afterwards.
struct services_fixture : play_fixture {
    // The settings are static and shared by every test in the program, so the copy is taken in the
    // member initialiser, before the constructor body overwrites them.
    game_services_settings saved = PlayGameScript::settings;
    // The settings are changed before the test loads a scene, so the service finds them when it
    // starts. A test that changes further ids does so before the load too.
    explicit services_fixture(sign_in_outcome signin = sign_in_outcome::ok, std::string database_dir = {}) {
        PlayGameScript::settings.signin = signin;
        PlayGameScript::settings.database_dir = std::move(database_dir);
    }
    // Runs before the base fixture's destructor, and also when an ASSERT leaves a test early, so
    // the next test sees the settings as they were.
    ~services_fixture() { PlayGameScript::settings = saved; }

    void open_home() {
        e->load_scene_now(home_scene_index);
        frames(2);  // the service starts in the first frame; its sign-in answers in the next
    }
    // Dereferences the static instance without a check: call it only after a scene with the
    // service has been loaded and run, as open_home() does.
    simulated_game_services& client() const { return *PlayGameScript::instance->client(); }
    // A missing or inactive object, or one without text, yields a marker holding the path, so a
    // failed lookup shows in the EXPECT_EQ message instead of as a null dereference.
    std::string text(const char* path) const {
        game_object* o = find_path(path);
        return o && o->ui_if() && o->ui_if()->text ? o->ui_if()->text->text : "<missing " + std::string(path) + ">";
    }
    // "a/b/c": the nearest descendant c of the nearest descendant b of the active object a.
    game_object* find_path(std::string_view path) const {
        size_t slash = path.find('/');
        // With no slash, substr(0, npos) is the whole path and the loop below does not run. For
        // "services_overlay/leaderboard_1/score_1/score" the engine finds the overlay and three
        // rounds walk down the rest; a missing segment ends the walk with null.
        game_object* o = e->find(path.substr(0, slash));
        while (o && slash != std::string_view::npos) {
            path = path.substr(slash + 1);
            slash = path.find('/');
            const std::string_view name = path.substr(0, slash);
            game_object* next = nullptr;
            // Breadth first: the nearest of that name wins.
            std::vector<game_object*> queue(o->children().begin(), o->children().end());
            // The index, and the pointer copied into c, stay good while push_back grows the queue;
            // iterators would not. An inactive match is passed over but its children are still
            // queued.
            for (size_t i = 0; i < queue.size() && !next; ++i) {
                game_object* c = queue[i];
                if (c->name == name && c->active_in_hierarchy()) next = c;
                for (game_object* g : c->children()) queue.push_back(g);
            }
            o = next;
        }
        return o;
    }
};

int count_lines(const std::string& line) {
    int n = 0;
    // Compares whole lines, so a longer line containing the text is not counted. Tests that expect
    // exactly 1 in each row depend on the log starting empty for each fixture.
    for (std::string_view l : log().lines()) n += l == line ? 1 : 0;
    return n;
}

// Matched as a whole line, trailing space included. It is logged when the achievements screen
// opens and not for the leaderboards.
const std::string shoe_line = "shoe achievement- - -- - > > ";

struct temp_dir {
    fs::path path;
    temp_dir() {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array rather than a pointer to a literal.
        char tmpl[] = "/tmp/vb_services_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~temp_dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TEST(GameServices, StartUpSignsInOnceAndLogsTheSameLineWhateverTheAnswer) {
    struct row {
        sign_in_outcome outcome;
        bool signed_in;
    };
    const row rows[] = {
        {sign_in_outcome::ok, true}, {sign_in_outcome::fail, false}, {sign_in_outcome::signed_out, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.outcome));
        services_fixture f(r.outcome);
        f.e->load_scene_now(home_scene_index);
        EXPECT_EQ(count_lines("login successfull"), 0);  // not before the service starts
        f.frames(2);
        // The line marks that an answer came, not that it was yes: it is logged once for all three
        // outcomes, and authenticated() is what tells them apart.
        EXPECT_EQ(count_lines("login successfull"), 1);
        EXPECT_EQ(f.client().authenticated(), r.signed_in);
        EXPECT_EQ(social_provider(), &f.client());
    }
}

TEST(GameServices, WhileSignedOutAScreenButtonSignsInAndOpensNothingUntilThePlayerIsIn) {
    struct row {
        const char* button;
        const char* title;
        int shoe_lines;
    };
    const row rows[] = {{"achievement_btn", "ACHIEVEMENTS", 1}, {"leaderboard_btn", "LEADERBOARDS", 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.button);
        // signed_out refuses the sign-in at start-up but grants the one a button press asks for,
        // whereas fail refuses both.
        services_fixture f(sign_in_outcome::signed_out);
        f.open_home();
        f.click(r.button);
        f.frames(2);
        EXPECT_FALSE(services_overlay_open(*f.e));
        EXPECT_EQ(count_lines(shoe_line), 0);
        // One line comes from start-up and one from the press. The second press finds the player
        // signed in, opens the screen and adds no third.
        EXPECT_EQ(count_lines("login successfull"), 2);
        ASSERT_TRUE(f.client().authenticated());

        f.click(r.button);
        f.frames(1);
        ASSERT_TRUE(services_overlay_open(*f.e));
        EXPECT_EQ(f.text("services_overlay/title"), r.title);
        EXPECT_EQ(count_lines(shoe_line), r.shoe_lines);
        EXPECT_EQ(count_lines("login successfull"), 2);
    }
}

TEST(GameServices, ReportsPersistAcrossRunsAndShowInTheScreens) {
    temp_dir dir;
    // Whole seconds, rounded down and taken before the unlock, so the stored time may equal this
    // value; hence the GE check below.
    const int64_t before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    {
        // The inner scope destroys the first fixture before the second one opens the same
        // directory, which makes them two separate runs.
        services_fixture f(sign_in_outcome::ok, dir.path.string());
        // The ids are the service's settings: the reports use whatever they are set to.
        PlayGameScript::settings.achievement_50_stars = "registered.fifty";
        f.open_home();
        PlayGameScript& s = *PlayGameScript::instance;
        s.UnlockAchievement(game_service_ids::achievement_50_stars);
        // An id that no setting holds must leave no trace: the second run still finds five
        // achievements with one unlocked.
        s.UnlockAchievement("not.registered");
        // 12 is reported twice, yet the screen later lists 30, then 12, and no third row: an equal
        // score adds no entry.
        for (int score : {12, 30, 12}) s.AddScoreToLeaderboard(game_service_ids::leaderboard_arcade_ranking, score);
        f.frames(1);
    }
    ASSERT_TRUE(fs::exists(dir.path / "game_services.sqlite3"));

    services_fixture f(sign_in_outcome::ok, dir.path.string());
    // Set again because the first fixture's destructor put the saved ids back.
    PlayGameScript::settings.achievement_50_stars = "registered.fifty";
    f.open_home();
    const std::vector<achievement_state> stored = f.client().achievements();
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_GE(stored[1].unlocked_at, before);

    f.click("achievement_btn");
    f.frames(1);
    ASSERT_TRUE(services_overlay_open(*f.e));
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const std::string row = "services_overlay/achievement_" + std::to_string(i);
        game_object* star = f.find_path(row + "/star");
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->ui_if()->image->sprite, i == 2 ? "filled" : "unfilled");
        const std::string state = f.text((row + "/state").c_str());
        if (i == 2)
            EXPECT_EQ(state, "Unlocked " + calendar_date(stored[1].unlocked_at));
        else
            EXPECT_EQ(state.rfind("Locked", 0), 0u) << state;
    }
    EXPECT_EQ(f.text("services_overlay/achievement_4/name"), "100 STARS");
    EXPECT_EQ(f.text("services_overlay/summary"), "1 of 5 unlocked");

    // The screen takes every touch, and the back key is its own.
    f.click("setting_btn");
    EXPECT_FALSE(shown(f.e->find_behaviour<Home_manager>()->setting_panel));
    f.back();
    EXPECT_FALSE(services_overlay_open(*f.e));
    EXPECT_FALSE(shown(f.e->find_behaviour<Home_manager>()->exit_panel));

    f.click("leaderboard_btn");
    f.frames(1);
    ASSERT_TRUE(services_overlay_open(*f.e));
    EXPECT_EQ(f.text("services_overlay/leaderboard_1/title"), "ARCADE");
    EXPECT_EQ(f.text("services_overlay/leaderboard_1/score_1/score"), "30");
    EXPECT_EQ(f.text("services_overlay/leaderboard_1/score_2/score"), "12");
    EXPECT_EQ(f.find_path("services_overlay/leaderboard_1/score_3"), nullptr);
    const int64_t first_twelve = f.client().leaderboards()[0].best[1].reported_at;
    EXPECT_EQ(f.text("services_overlay/leaderboard_1/score_2/date"), calendar_date(first_twelve));
    EXPECT_EQ(f.text("services_overlay/leaderboard_2/no_scores"), "No scores yet");
    f.click("services_close_btn");
    EXPECT_FALSE(services_overlay_open(*f.e));
}

TEST(GameServices, ALevelCompletionReportsItsAchievementOnlyToASignedInPlayerAndPlayGoesOnEitherWay) {
    struct row {
        sign_in_outcome outcome;
        bool unlocked;
    };
    for (const row& r : {row{sign_in_outcome::ok, true}, row{sign_in_outcome::fail, false}}) {
        SCOPED_TRACE(static_cast<int>(r.outcome));
        services_fixture f(r.outcome);
        f.write_level(1, map_text("STARS 10/10\n", {{7, 1}}), map_text("", {{7, 1}}));
        // With ten stars stored already, finishing the level is enough for the first achievement's
        // mark to be set.
        f.e->prefs().set_int(keys::total_stars, 10);
        f.start("yes", 1);
        ASSERT_TRUE(f.run_until([&] { return f.gm().tap_to_start_game; }, 60));
        f.shoot({0.f, 2.f});
        ASSERT_TRUE(f.run_until([&] { return shown(f.gm().level_complete_panel); }, 60 * 30));
        EXPECT_EQ(f.e->prefs().get_int(keys::achievements[0]), 1);  // marked whether or not it arrived
        EXPECT_EQ(f.client().achievements()[0].unlocked, r.unlocked);
        // A failed sign-in never shows a screen, however often the player asks.
        PlayGameScript::instance->ShowAchievementsUI();
        f.frames(1);
        EXPECT_EQ(services_overlay_open(*f.e), r.unlocked);
    }
}

TEST(GameServices, ASecondServiceInALaterSceneIsDiscarded) {
    services_fixture f;
    f.open_home();
    PlayGameScript* first = PlayGameScript::instance;
    f.e->load_scene(play_scene_index);
    f.frames(3);
    // The service outlives the scene change, and the copy the play scene brings must not replace
    // the static instance.
    EXPECT_EQ(PlayGameScript::instance, first);
    int copies = 0;
    // The walk may still visit a discarded object, so those marked destroyed are left out of the
    // count.
    f.e->for_each_object([&](const game_object& o) { copies += o.name == "PlayGameScript" && !o.destroyed() ? 1 : 0; });
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(count_lines("login successfull"), 1);
}

TEST(GameServices, SettingsFileLines) {
    struct row {
        const char* text;
        const char* error;  // "" when the file is good
    };
    const row rows[] = {
        {"# ids\n\nsignin = signed-out\nleaderboard_arcade_ranking = lb.arcade\n", ""},
        {"signin = maybe\n", "line 1: 'signin' takes ok, fail or signed-out, got 'maybe'"},
        {"\nachievement_10_stars =\n", "line 2: 'achievement_10_stars' takes an id, got ''"},
        {"leaderboard = x\n", "line 1: unknown setting 'leaderboard'"},
        {"signin ok\n", "line 1: expected 'key = value', got 'signin ok'"},
    };
    for (const row& r : rows) {
        game_services_settings s;
        std::string error;
        EXPECT_EQ(read_services_settings(r.text, s, error), *r.error == '\0') << r.text;
        EXPECT_EQ(error, r.error);
        if (!*r.error) {
            EXPECT_EQ(s.signin, sign_in_outcome::signed_out);
            EXPECT_EQ(s.leaderboard_arcade_ranking, "lb.arcade");
        }
    }
}

// The built game: the command line picks the sign-in, which wins over services.conf.
TEST(GameServices, CommandLineSignInOption) {
    temp_dir dir;
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the game is run.
    std::ofstream(dir.path / "services.conf") << "signin = ok\n";
    std::ofstream(dir.path / "clicks") << "10 click achievement_btn\n20 click achievement_btn\n";
    auto run = [&](const std::string& signin, std::string& output) {
        const run_result r = run_game({"--headless", "--frames", "40", "--scene", "home", "--data-dir",
                                       dir.path.string(), "--script", (dir.path / "clicks").string(),
                                       "--services-signin", signin, "--dump-state", (dir.path / "dump").string()});
        output = r.output;
        return r.exit_code;
    };
    std::string out;
    // Had the ok in services.conf won, start-up would log the only login and the first press would
    // open the achievements screen with its shoe line.
    ASSERT_EQ(run("fail", out), 0) << out;
    std::ifstream in(dir.path / "dump");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t logins = 0;
    for (size_t at = dump.find("login successfull"); at != std::string::npos;
         at = dump.find("login successfull", at + 1))
        ++logins;
    EXPECT_EQ(logins, 3u);  // start-up and both presses
    EXPECT_EQ(dump.find("shoe achievement"), std::string::npos);

    EXPECT_EQ(run("sometimes", out), 2);
    EXPECT_NE(out.find("--services-signin"), std::string::npos) << out;
}

}  // namespace
}  // namespace vb::testing
