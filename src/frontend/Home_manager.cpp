/*
 * Drives the home scene from button presses to the loading of the play scene. A press writes the
 * mode or level to the store, sets "is_play" on the parts that leave, and starts a routine that
 * waits half a second before it switches a panel or raises the loading screen. That last routine
 * also sets slider_on, which makes update() fill the bar and load the play scene once it is full.
 * The store is the only channel to that scene, so the keys must be written before the load.
 */
#include "frontend/Home_manager.h"

#include <algorithm>

#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"
#include "services/PlayGameScript.h"
#include "services/services_overlays.h"
#include "shop/shop_panel_script.h"
#include "sound/audio_manager.h"
#include "sound/setting_panel_script.h"

namespace vb {

namespace {

constexpr float transition_seconds = 0.5f;
constexpr float highlight_step_seconds = 1.4f;
constexpr float highlight_restart_seconds = 0.01f;
// The platform store's app-details page; the package identifier completes it.
constexpr const char* store_details_prefix = "market://details?id=";

// Null when the object, its UI part or the image is missing, so callers need a single test. The
// object keeps ownership of what is returned.
ui_image* image_of(game_object* o) { return o && o->ui_if() ? o->ui_if()->image.get() : nullptr; }
ui_button* button_of(game_object* o) { return o && o->ui_if() ? o->ui_if()->button.get() : nullptr; }

void set_is_play(game_object* o, bool v) {
    if (o) o->anim().set_bool("is_play", v);
}

}  // namespace

// Builds the address by appending the checked identifier to the prefix. "com.example.app" passes;
// "a&b" or an empty name gives an empty string, which emoji_btn() takes as the sign to open
// nothing.
std::string Home_manager::store_page_address(const std::string& package_identifier) {
    // Only a plain package name may complete the address: letters, digits, '.' and '_'.
    if (package_identifier.empty() || package_identifier.size() > 255) return {};
    for (char c : package_identifier) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok) return {};
    }
    return std::string(store_details_prefix) + package_identifier;
}

// Finds the parts by their place in the panel's hierarchy, so reordering children in the scene
// changes what gets animated. The list is empty without a panel and otherwise has three entries,
// any of which may be null; set_is_play skips those.
std::vector<game_object*> Home_manager::grid_animated_parts() const {
    // The grid panel's second child, then the first two children of its third child's first
    // child's first child.
    std::vector<game_object*> parts;
    if (!level_selection_panel) return parts;
    parts.push_back(level_selection_panel->child(1));
    game_object* inner = level_selection_panel->child(2);
    inner = inner ? inner->child(0) : nullptr;
    inner = inner ? inner->child(0) : nullptr;
    parts.push_back(inner ? inner->child(0) : nullptr);
    parts.push_back(inner ? inner->child(1) : nullptr);
    return parts;
}

void Home_manager::set_home_elements_leaving(bool leaving) {
    for (game_object* o : home_sceen) set_is_play(o, leaving);
}

void Home_manager::start() {
    show(tutorial_panel, false);
    eng().set_time_scale(1);
    show(setting_panel, false);
    show(level_selection_panel, false);
    show(shop_panel, false);
    show(exit_panel, false);
    slider_on = false;
    show(loading_screen, false);
    show(purchase_panel, false);
    show(notify_panel, false);
    show(emoji_img, false);
    show(thanks, false);

    set_home_elements_leaving(false);
    for (game_object* part : grid_animated_parts()) set_is_play(part, false);

    // Comes before lay_out_level_grid(), which reads its progress from the same store.
    write_home_defaults(prefs());

    // Lights button 0 at once, because animation_play1() waits a full step before its first
    // change, to button 1.
    highlight_top(0);
    start_routine(animation_play1());
    lay_out_level_grid();
}

// Sets the three star images under the button's third child. A filled value and an absent one each
// choose a sprite; any other stored value leaves the image as it is.
void Home_manager::set_stars(game_object* button, int level) {
    game_object* holder = button->child(2);
    if (!holder) return;
    for (int k = 1; k <= 3; ++k) {
        ui_image* img = image_of(holder->child(static_cast<size_t>(k - 1)));
        if (!img) continue;
        const std::string v = prefs().get_string(star_key(level, k));
        if (v == keys::star_filled)
            img->sprite = filled_star;
        else if (v.empty())
            img->sprite = blank_star;
    }
}

// Opens or locks each button by the stored counter of the level before it. Index 4 is level 5, so
// it reads the counter of level 4: "clear" opens it, an empty value locks it, and anything else
// leaves the button's state untouched.
void Home_manager::lay_out_level_grid() {
    for (size_t i = 0; i < buttons.size(); ++i) {
        game_object* b = buttons[i];
        if (!b) continue;
        const int n = static_cast<int>(i) + 1;
        ui_button* btn = button_of(b);
        ui_image* face = image_of(b);
        // Switches whether the button's rect takes part in hit tests, separately from
        // interactable, so a locked button is not a pointer target either.
        auto click_handling = [&](bool on) {
            if (b->ui_if() && b->ui_if()->rect) b->ui_if()->rect->raycast_target = on;
        };
        // Level 1 has no level before it, so it is opened without asking the store.
        if (i == 0) {
            if (btn) btn->interactable = true;
            if (face) face->sprite = unlock_img;
            show(b->child(1), false);
            set_stars(b, n);
            click_handling(true);
            continue;
        }
        const std::string before = prefs().get_string(level_counter_key(static_cast<int>(i)));
        if (before == keys::level_clear) {
            if (btn) btn->interactable = true;
            if (face) face->sprite = unlock_img;
            if (game_object* l = b->child(0); l && l->ui_if() && l->ui_if()->text) l->ui_if()->text->col = {0, 0, 0, 1};
            show(b->child(1), false);
            show(b->child(2), true);
            set_stars(b, n);
            click_handling(true);
        } else if (before.empty()) {
            if (btn) btn->interactable = false;
            if (face) face->sprite = lock_img;
            show(b->child(1), true);
            show(b->child(2), false);
            set_stars(b, n);
            click_handling(false);
        }
    }
}

// Triggers "play" on one button and "not_play" on all the others, so the previous highlight needs
// no record.
void Home_manager::highlight_top(size_t index) {
    for (size_t i = 0; i < buttons_top.size(); ++i)
        if (buttons_top[i]) buttons_top[i]->anim().set_trigger(i == index ? "play" : "not_play");
}

// One round lights buttons 1, 2, 3 and 0 at 1.4 second steps, about 5.6 seconds, then starts a
// fresh routine for the next round. It keeps itself going, so start it once per scene; a second
// start would run two rounds against each other.
routine Home_manager::animation_play1() {
    co_await wait_seconds{highlight_step_seconds};
    highlight_top(1);
    co_await wait_seconds{highlight_step_seconds};
    highlight_top(2);
    co_await wait_seconds{highlight_step_seconds};
    highlight_top(3);
    co_await wait_seconds{highlight_step_seconds};
    highlight_top(0);
    co_await wait_seconds{highlight_restart_seconds};
    start_routine(animation_play1());
}

void Home_manager::update() {
    if (slider_on) {
        eng().set_time_scale(1);
        if (ui_image* bar = image_of(loader_image)) {
            // The bar itself is the progress counter, so loader_image needs an image for the load
            // to happen. From empty it takes one second of summed frame time; 0.99 plus a 0.016
            // frame is capped at 1 and triggers the load.
            bar->fill_amount = std::min(1.f, bar->fill_amount + eng().delta_time());
            if (bar->fill_amount >= 1.f) {
                slider_on = false;  // one load is enough; the scene goes away at the end of the frame
                eng().load_scene(play_scene_index);
            }
        }
    }
    // Back is ignored once the loading screen is up, so no panel opens over a load that has begun.
    if (eng().input().back && !shown(loading_screen)) {
        // A game-service screen is above everything: the back key is its own and closes it.
        if (services_overlay_open(eng()))
            close_services_overlay(eng());
        else
            handle_back_key();
    }
}

// --- mode and level buttons ------------------------------------------------------------------

void Home_manager::level_btn() {
    play_click();
    prefs().set_string(keys::level, keys::mode_level);
    set_home_elements_leaving(true);
    start_routine(call_after_some_time(level_selection_panel, true));
}

// Stores only the level number; the mode was stored by level_btn() when it opened the grid.
// Writing it after the routines start is early enough, since the load comes only after their wait
// and the filling of the bar.
void Home_manager::levels(int level_num) {
    play_click();
    for (game_object* part : grid_animated_parts()) set_is_play(part, true);
    start_routine(call_after_some_time(level_selection_panel, false));
    start_routine(call_after_some_time_arcade());
    prefs().set_int(keys::level_number, level_num);
}

void Home_manager::arcade_btn() {
    play_click();
    prefs().set_string(keys::level, keys::mode_arcade);
    set_home_elements_leaving(true);
    start_routine(call_after_some_time_arcade());
}

// Draws a level and stores it under the same key that levels() uses, so the draw replaces the
// level picked last.
void Home_manager::level_100_btn() {
    play_click();
    const int n = eng().random().range(first_hundred_level, last_hundred_level + 1);
    log_line(std::to_string(n));
    prefs().set_string(keys::level, keys::mode_hundred);
    prefs().set_int(keys::level_number, n);
    set_home_elements_leaving(true);
    start_routine(call_after_some_time_arcade());
}

// Leaves the level grid, not the shop: it animates the grid's parts out, hides
// level_selection_panel after the transition and brings the home elements back.
void Home_manager::close_shop() {
    play_click();
    for (game_object* part : grid_animated_parts()) set_is_play(part, true);
    start_routine(call_after_some_time(level_selection_panel, false));
    set_home_elements_leaving(false);
}

void Home_manager::close(game_object* panel) {
    play_click();
    show(panel, false);
}

routine Home_manager::call_after_some_time(game_object* panel, bool fun) {
    co_await wait_seconds{transition_seconds};
    show(panel, fun);
}

// Shared last step of the three ways into play. slider_on is raised here and nowhere else in this
// class, which is what starts the bar in update().
routine Home_manager::call_after_some_time_arcade() {
    co_await wait_seconds{transition_seconds};
    show(loading_screen, true);
    slider_on = true;
}

// --- other home actions ----------------------------------------------------------------------

void Home_manager::emoji_btn(int count) {
    static const char* faces[] = {"TERRIBLE", "BAD", "OKAY", "GOOD", "GREAT"};
    // count indexes faces directly, so anything outside 0..4 must stop here.
    if (count < 0 || count > 4) return;
    if (ui_image* img = image_of(emoji_img)) img->sprite = faces[count];
    show(emoji_img, true);
    if (emoji_img && static_cast<size_t>(count) < emoji.size() && emoji[static_cast<size_t>(count)])
        emoji_img->set_position(emoji[static_cast<size_t>(count)]->position());
    show(thanks, true);
    // 3 (GOOD) and 4 (GREAT) go on to the store page; 0 to 2 get the thanks alone.
    if (count >= 3) {
        log_line("Rated Good Or Great");
        if (app_platform* p = eng().platform()) {
            const std::string address = store_page_address(p->package_identifier());
            if (address.empty())
                log_line("store page not opened: the package identifier is not a plain package name");
            else
                p->open_url(address);
        }
    }
    start_routine(call_after());
}

routine Home_manager::call_after() {
    co_await wait_seconds{1.f};
    show(thanks, false);
}

void Home_manager::exit_yes() {
    play_click();
    if (app_platform* p = eng().platform())
        p->quit();
    else
        eng().request_quit();
}

void Home_manager::exit_no() {
    play_click();
    show(exit_panel, false);
}

void Home_manager::help() {
    play_click();
    show(setting_panel, false);
    show(tutorial_panel, true);
}

void Home_manager::help_close() {
    play_click();
    // Walks the whole tutorial tree with an explicit stack and turns every scroll back to its
    // first page, so the next help() opens at the beginning.
    if (tutorial_panel) {
        std::vector<game_object*> stack{tutorial_panel};
        while (!stack.empty()) {
            game_object* o = stack.back();
            stack.pop_back();
            if (o->ui_if() && o->ui_if()->scroll) o->ui_if()->scroll->first_page();
            for (game_object* c : o->children()) stack.push_back(c);
        }
    }
    show(tutorial_panel, false);
}

void Home_manager::setting_btn() {
    play_click();
    show(setting_panel, true);
}

void Home_manager::shop_btn() {
    play_click();
    show(shop_panel, true);
    if (shop_panel)
        if (auto* s = shop_panel->get_behaviour<shop_panel_script>()) s->is_panel_true = true;
}

void Home_manager::Leader_board_btn() {
    play_click();
    if (PlayGameScript::instance) PlayGameScript::instance->ShowLeaderboardsUI();
}

void Home_manager::achivement_btn() {
    play_click();
    if (PlayGameScript::instance) PlayGameScript::instance->ShowAchievementsUI();
}

void Home_manager::more_games() { play_click(); }

// Acts on the exact set of open panels, not on whichever is on top. A combination with no branch
// below, such as settings together with the grid, does nothing.
void Home_manager::handle_back_key() {
    enum id { exit_p, settings, grid, shop, purchase, notify, count };
    // The order must match the enum, since the index is also the bit. Shop (3) with purchase (4)
    // gives 8 + 16 = 24, and only({shop, purchase}) builds the same 24 to compare.
    game_object* panels[count] = {exit_panel, setting_panel,  level_selection_panel,
                                  shop_panel, purchase_panel, notify_panel};
    unsigned open = 0;
    for (int i = 0; i < count; ++i)
        if (shown(panels[i])) open |= 1u << i;
    const bool help_shown = shown(tutorial_panel);
    auto only = [&](std::initializer_list<id> ids) {
        unsigned want = 0;
        for (id i : ids) want |= 1u << i;
        return open == want;
    };
    shop_panel_script* shop_script = shop_panel ? shop_panel->get_behaviour<shop_panel_script>() : nullptr;
    if (open == 0 && !help_shown) {
        play_click();
        show(emoji_img, false);
        show(exit_panel, true);
    } else if (only({exit_p}) && !help_shown) {
        exit_no();
    } else if (open == 0 && help_shown) {
        help_close();
    } else if (only({settings}) && !help_shown) {
        if (auto* sp = setting_panel->get_behaviour<setting_panel_script>()) sp->close();
    } else if (only({grid}) && !help_shown) {
        close_shop();
    } else if (only({shop}) && !help_shown) {
        if (shop_script) shop_script->close(shop_panel);
    } else if (only({shop, purchase}) && !help_shown) {
        // Passes just the panel above the shop, so the shop itself is left for a later press.
        if (shop_script) shop_script->close(purchase_panel);
    } else if (only({shop, notify}) && !help_shown) {
        if (shop_script) shop_script->close(notify_panel);
    }
}

}  // namespace vb
