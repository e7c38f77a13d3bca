/*
 * Links the game to a game-services client and turns the client's records into screens. The
 * setting functions parse key and value pairs; start() copies the shared settings into a new
 * client, activates it and signs in, so ids must be set before that. Game calls then go out
 * through social_provider() or client_. For a screen the client calls back into show_achievements
 * or show_leaderboards, which reshape its records into rows for the overlays.
 */
#include "services/PlayGameScript.h"

#include "engine/settings_file.h"
#include "services/services_overlays.h"

namespace vb {

PlayGameScript* PlayGameScript::instance = nullptr;
game_services_settings PlayGameScript::settings;

// --- settings ----------------------------------------------------------------------------------

namespace {

// The star achievements in the order of the screen, with the star total each stands for.
struct star_achievement {
    // Points into PlayGameScript::settings, so start() and show_achievements read the id as it is
    // set at that time, not a default copied at program start.
    const std::string* id;
    int stars;
};
const star_achievement star_achievements[] = {
    {&game_service_ids::achievement_10_stars, 10},   {&game_service_ids::achievement_50_stars, 50},
    {&game_service_ids::achievement_75_stars, 75},   {&game_service_ids::achievement_100_stars, 100},
    {&game_service_ids::achievement_150_stars, 150},
};

}  // namespace

// Leaves s unchanged on failure. In the failing returns the comma operator assigns error first,
// then yields the false that is returned.
bool set_services_setting(game_services_settings& s, std::string_view key, std::string_view value, std::string& error) {
    const std::string k(key), v(value);
    if (k == "signin") {
        if (v == "ok")
            s.signin = sign_in_outcome::ok;
        else if (v == "fail")
            s.signin = sign_in_outcome::fail;
        else if (v == "signed-out")
            s.signin = sign_in_outcome::signed_out;
        else
            return error = "'signin' takes ok, fail or signed-out, got '" + v + "'", false;
        return true;
    }
    std::string* id = k == "achievement_10_stars"         ? &s.achievement_10_stars
                      : k == "achievement_50_stars"       ? &s.achievement_50_stars
                      : k == "achievement_75_stars"       ? &s.achievement_75_stars
                      : k == "achievement_100_stars"      ? &s.achievement_100_stars
                      : k == "achievement_150_stars"      ? &s.achievement_150_stars
                      : k == "leaderboard_arcade_ranking" ? &s.leaderboard_arcade_ranking
                      : k == "leaderboard_stars_ranking"  ? &s.leaderboard_stars_ranking
                                                          : nullptr;
    // The key is tested before the value, so an unknown key with an empty value is reported as
    // unknown.
    if (!id) return error = "unknown setting '" + k + "'", false;
    if (v.empty()) return error = "'" + k + "' takes an id, got ''", false;
    *id = v;
    return true;
}

// Accepted lines are written straight into s, so those before a failing line stay applied.
bool read_services_settings(std::string_view text, game_services_settings& s, std::string& error) {
    return read_settings_lines(
        text,
        [&](std::string_view key, std::string_view value, std::string& why) {
            return set_services_setting(s, key, value, why);
        },
        error);
}

// --- the service -------------------------------------------------------------------------------

void PlayGameScript::awake() {
    eng().dont_destroy_on_load(object());
    if (!instance) instance = this;
    // True only for a later arrival, since the first has just claimed instance.
    if (instance != this) eng().destroy(object());
}

void PlayGameScript::start() {
    // A discarded duplicate must not build and activate a second client.
    if (instance != this) return;
    simulated_game_services_settings client_settings;
    client_settings.sign_in = settings.signin;
    client_settings.database_dir = settings.database_dir;
    for (const star_achievement& a : star_achievements) client_settings.achievements.push_back(*a.id);
    client_settings.leaderboards = {settings.leaderboard_arcade_ranking, settings.leaderboard_stars_ranking};
    // game_services_screens is a private base, so the conversion must be done here, inside a
    // member; make_unique has no access to it.
    client_ = std::make_unique<simulated_game_services>(eng(), std::move(client_settings),
                                                        static_cast<game_services_screens*>(this));

    client_->initialise(game_services_configuration::defaults());
    client_->activate();
    // Has to follow activate(), because SignIn() reaches the client through social_provider().
    SignIn();
}

void PlayGameScript::on_destroy() {
    if (instance == this) instance = nullptr;
    client_.reset();  // finishes its writes; answers still on their way are dropped
}

void PlayGameScript::SignIn() {
    if (game_services_client* c = social_provider()) c->authenticate([](bool) { log_line("login successfull"); });
}

void PlayGameScript::UnlockAchievement(std::string_view id) {
    if (game_services_client* c = social_provider()) c->report_progress(std::string(id), 100.0, [](bool) {});
}

// Asks client_ directly, not social_provider(), so the call is dropped while this object has no
// client of its own.
void PlayGameScript::IncrementAchievement(std::string_view id, int32_t stepsToIncrement) {
    if (client_) client_->increment_achievement(std::string(id), stepsToIncrement, [](bool) {});
}

void PlayGameScript::AddScoreToLeaderboard(std::string_view leaderboardId, int32_t score) {
    if (game_services_client* c = social_provider())
        c->report_score(std::string(leaderboardId), static_cast<int64_t>(score), [](bool) {});
}

void PlayGameScript::ShowAchievementsUI() {
    game_services_client* c = social_provider();
    if (c && c->authenticated()) {
        log_line("shoe achievement- - -- - > > ");
        c->show_achievements_ui();
    } else {
        // The request is not remembered: after signing in, the player has to ask for the screen
        // again.
        SignIn();
    }
}

void PlayGameScript::ShowLeaderboardsUI() {
    game_services_client* c = social_provider();
    if (c && c->authenticated())
        c->show_leaderboards_ui();
    else
        SignIn();
}

void PlayGameScript::show_achievements(const std::vector<achievement_state>& achievements) {
    std::vector<achievement_row> rows;
    for (const achievement_state& a : achievements) {
        achievement_row r;
        // The id set for achievement_75_stars gives a row of 75; an id missing from the table
        // leaves stars at the row's default.
        for (const star_achievement& s : star_achievements)
            if (*s.id == a.id) r.stars = s.stars;
        r.unlocked = a.unlocked;
        r.unlocked_at = a.unlocked_at;
        rows.push_back(r);
    }
    open_achievements_overlay(eng(), rows);
}

void PlayGameScript::show_leaderboards(const std::vector<leaderboard_state>& leaderboards) {
    std::vector<leaderboard_section> boards;
    for (const leaderboard_state& l : leaderboards) {
        const bool arcade = l.id == game_service_ids::leaderboard_arcade_ranking;
        boards.push_back({arcade ? "ARCADE" : "STARS", l.best});
    }
    open_leaderboards_overlay(eng(), boards);
}

// instance is set only in awake(). If waking waits for the end of a scene build, a second call
// before then makes another object, which awake() later discards.
PlayGameScript& PlayGameScript::ensure(engine& e) {
    if (instance) return *instance;
    return *e.create("PlayGameScript").add_behaviour<PlayGameScript>();
}

}  // namespace vb
