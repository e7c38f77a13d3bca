/*
 * Runs a single play scene: it sets up the board for the stored mode, steps the pieces down a row
 * each turn, detects a cleared board, and drives the HUD, panels and boosters. The shared state is
 * bricks_in_scene, the list of live pieces: placement appends to it, pieces leave it as they break
 * or pass the bottom, and the completion test, brick count and boosters all read it. Shots are
 * held back by tap_to_start_game until the opening coroutine has placed the first row. Coins,
 * stars, booster stock and the current level live in the preference store, so they outlast the
 * scene reloads that next and restart rely on. Code that can shrink the piece list while visiting
 * it must walk a copy.
 */
#include "gameplay/game_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ads/InterstitialAdv.h"
#include "board/Game_creator.h"
#include "board/play_layout.h"
#include "bricks/brick_health_manager.h"
#include "endgame/End_Game_manager.h"
#include "gameplay/object_polling.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"
#include "services/PlayGameScript.h"
#include "shooting/ball_common_script.h"
#include "shooting/ball_controller.h"
#include "shooting/fast_forward.h"
#include "shop/shop_panel_script.h"
#include "sound/audio_manager.h"
#include "sound/setting_panel_script.h"

namespace vb {

// Set by the first object to wake and cleared when that same object is destroyed, so readers must
// expect null outside a running scene.
game_manager* game_manager::instance = nullptr;

namespace {

// Distance in world units that a piece drops on each advance.
constexpr float row_step = 0.55f;
// Height of the warning band above estimate_object: with that object at y = -5.5, an active brick
// below -4.5 raises the alert.
constexpr float danger_margin = 1.0f;
// Price of one use of either booster once its stock is used up; the same number is printed on the
// button.
constexpr int booster_price_coins = 100;

// Floats in log lines read like the engine's own: shortest form, "5.5", "-5.5", "0".
std::string float_text(float v) {
    char buf[32];
    // Tries more digits until the text reads back as the same float. For 5.5 one digit gives "6",
    // which fails, and two give "5.5", which stops the loop. Nine significant digits are enough
    // for every finite float, so the last pass is exact at worst.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

// Null when the object, its UI parts or its image is missing; callers test the result before
// writing a sprite.
ui_image* image_of(game_object* o) { return o && o->ui_if() ? o->ui_if()->image.get() : nullptr; }

void fire(game_object* o, const char* trigger) {
    if (o) o->anim().set_trigger(trigger);
}

audio_manager* sound() { return audio_manager::instance; }

}  // namespace

// --- small UI helpers ----------------------------------------------------------------------

void set_label(game_object* label, const std::string& text) {
    // Called for many labels on each frame, so the text is written only when it differs and an
    // unchanged label is left alone. A label without a text part gets one on first use.
    if (!label) return;
    ui_parts& u = label->ui();
    if (!u.text)
        u.make_text(text);
    else if (u.text->text != text)
        u.text->text = text;
}

std::string label_text(const game_object* label) {
    // A missing label and a label with no text both give an empty string, so callers cannot tell
    // the two apart.
    if (!label || !label->ui_if() || !label->ui_if()->text) return {};
    return label->ui_if()->text->text;
}

void show(game_object* o, bool on) {
    if (o) o->set_active(on);
}

// Tests the state in the hierarchy, not the object's own switch, so a panel under a hidden parent
// counts as closed. Null counts as closed too.
bool shown(const game_object* o) { return o && o->active_in_hierarchy(); }

// --- lifecycle -----------------------------------------------------------------------------

bool game_manager::is_brick_kind(const std::string& tag) { return tag == "brick" || is_triangle_kind(tag); }

// Triangles are bricks in every count and damage pass, but they carry extra colliders on children
// 1 and 2, which is why ball_fall_down needs to tell them from the plain "brick" tag.
bool game_manager::is_triangle_kind(const std::string& tag) {
    return tag == "triangle_brick1" || tag == "triangle_brick2" || tag == "triangle_brick3" || tag == "triangle_brick4";
}

void game_manager::forget_brick(const game_object* o) {
    // Removes every entry equal to o and does nothing if there is none. It shifts the later
    // entries, so a loop over the live list must not reach this call.
    bricks_in_scene.erase(std::remove(bricks_in_scene.begin(), bricks_in_scene.end(), o), bricks_in_scene.end());
}

// Read from the store on each call, not cached. A value that matches none of the three mode keys
// takes no branch in start() and leaves the taps to the common path.
std::string game_manager::mode() const { return prefs().get_string(keys::level); }

void game_manager::awake() {
    if (!instance) instance = this;
}

void game_manager::on_destroy() {
    // The check matters when a second manager is destroyed: without it the surviving one would
    // lose its registration.
    if (instance == this) instance = nullptr;
}

// Expects the button's first child to be the label and the label's first child to be the coin
// icon. A stock of 3 shows "X3" with the icon hidden; a stock of 0 shows "100" with the icon.
void game_manager::refresh_booster_button(game_object* button, int stock) {
    if (!button) return;
    game_object* label = button->child(0);
    game_object* icon = label ? label->child(0) : nullptr;
    set_label(label, stock > 0 ? "X" + std::to_string(stock) : std::to_string(booster_price_coins));
    show(icon, stock <= 0);
}

void game_manager::start() {
    if (auto* s = sound()) s->game_Start_sound();
    // Pause, settings, help and the coin shop set the time scale to 0, and the scene can be left
    // from a panel, so a new scene has to restore it.
    eng().set_time_scale(1);
    // Stays false until run_after_some_time() finishes, so no shot can be taken at a board that is
    // still being set up.
    tap_to_start_game = false;
    show(tutorial_panel, false);
    set_ball(ball);
    alert_show = false;
    show(alert_image, false);
    show(shop_panel, false);
    show(pause_panel, false);
    show(level_complete_panel, false);
    show(setting_panel, false);
    for (game_object* star : {level_complete_star1, level_complete_star2, level_complete_star3})
        if (ui_image* img = image_of(star)) img->sprite = "unfilled";
    num_of_extraballs = 0;
    num_of_extraballs_to_fire = 0;
    show(total_balls, false);
    show(brick_score_reducerelement, false);
    // Every ball in flight, and every piece of an arcade board, is a pooled one: room for all of
    // them, so neither list grows in play (nor the copies taken of the board, which follow it).
    if (object_pool) {
        size_t balls = 0, pieces = 0;
        // Adds up the pool sizes, with "Extra_Balls" in one sum and all other tags in the other. A
        // negative amount is clamped to 0 first, since converting it to size_t would give a huge
        // reservation.
        for (const auto& e : object_pool->items_to_pool) {
            if (!e.pooled_object) continue;
            (e.pooled_object->tag == "Extra_Balls" ? balls : pieces) += static_cast<size_t>(std::max(0, e.pool_amount));
        }
        balls_in_scene.reserve(balls);
        bricks_in_scene.reserve(pieces);
        // Balls picked up in a volley wait here until it ends; the most at once is a volley's
        // luck, so the room is the pool's (and the +10 booster's) from the start.
        extra_balls.reserve(balls + 16);
    }

    const std::string m = mode();
    if (m == keys::mode_arcade) {
        show(arcade_view, true);
        show(level_view, false);
        level = 1;
        // The volley starts small in arcade, and the creator stays hidden because the rows come
        // from place_first_row() and place_bricks().
        num_of_extraballs = 4;
        show(creator, false);
        start_routine(run_after_some_time());
    } else if (m == keys::mode_level) {
        show(arcade_view, false);
        show(level_view, true);
        level = prefs().get_int(keys::level_number);
        start_routine(run_after_some_time());
        show(creator, true);
        // Creates only the keys that are missing, so stars already earned on this level survive a
        // replay.
        for (const std::string& key :
             {star_key(level, 1), star_key(level, 2), star_key(level, 3), level_counter_key(level)})
            if (!prefs().has_key(key)) prefs().set_string(key, "");
        num_of_extraballs = 50;
    } else if (m == keys::mode_hundred) {
        // This mode borrows the arcade view, hides two of its children, and shows the score in the
        // step label where arcade shows the rows passed.
        show(arcade_view, true);
        show(level_view, false);
        set_label(step_text_arcade, "0");
        if (arcade_view) {
            show(arcade_view->child(2), false);
            show(arcade_view->child(4), false);
        }
        level = prefs().get_int(keys::level_number);
        start_routine(run_after_some_time());
        show(creator, true);
        num_of_extraballs = 100;
    }

    refresh_booster_button(brick_score_reducer_btn, prefs().get_int(keys::brick_score_reducer));
    refresh_booster_button(extra_ball_add_btn_arcade, prefs().get_int(keys::ten_ball_add));
    refresh_booster_button(extra_ball_add_btn_level, prefs().get_int(keys::ten_ball_add));
    show(total_balls, true);
    set_label(total_balls, "x" + std::to_string(num_of_extraballs));
    log_line("10ball", prefs().get_int(keys::ten_ball_add));
}

routine game_manager::run_after_some_time() {
    co_await wait_seconds{0.3f};
    if (mode() == keys::mode_arcade) {
        // The spawn row is the mirror image of estimate_object about y = 0: an object at -5.5 puts
        // the row at 5.5. This has to be done before place_first_row(), which copies the spawn
        // points' positions.
        estimate_value = estimate_object ? -estimate_object->position().y : 0.f;
        log_line("estimate_value-----" + float_text(estimate_value));
        for (game_object* sp : spwanpoints) {
            vec3 p = sp->position();
            sp->set_position({p.x, estimate_value, p.z});
        }
        place_first_row();
    }
    // A level that could not be read offers no shot; the loader is on its way home.
    if (Game_creator::Instance && Game_creator::Instance->load_failed) co_return;
    // Set last, once the first arcade row is in place. The early return above leaves it false.
    tap_to_start_game = true;
}

// --- panels ---------------------------------------------------------------------------------

void game_manager::pause_function() {
    play_click();
    game_pause = true;
    // game_play reads the other way round from its name: it is true while a panel or the completed
    // level holds play, and false once play may go on.
    game_play = true;
    show(pause_panel, true);
    eng().set_time_scale(0);
}

void game_manager::resume() {
    play_click();
    show(pause_panel, false);
    game_play = false;
    eng().set_time_scale(1);
}

// Swaps the pause panel for the settings panel with time still stopped; game_play keeps the value
// that pausing gave it.
void game_manager::setting() {
    play_click();
    show(setting_panel, true);
    show(pause_panel, false);
    eng().set_time_scale(0);
}

// Releases play but does not hide setting_panel. In handle_back_key the panel script's own close()
// runs just before this.
void game_manager::setting_close() {
    play_click();
    game_play = false;
    eng().set_time_scale(1);
}

void game_manager::help() {
    play_click();
    show(setting_panel, false);
    game_play = true;
    eng().set_time_scale(0);
    show(tutorial_panel, true);
}

namespace {

// Walks the whole subtree depth first and rewinds each paged view it meets, so help opens at its
// first page next time.
void first_pages(game_object& o) {
    if (o.ui_if() && o.ui_if()->scroll) o.ui_if()->scroll->first_page();
    for (game_object* c : o.children()) first_pages(*c);
}

}  // namespace

void game_manager::help_close() {
    play_click();
    eng().set_time_scale(1);
    game_play = false;
    // The paged view may sit at any depth under the panel (it is under the panel's card).
    if (tutorial_panel) first_pages(*tutorial_panel);
    show(tutorial_panel, false);
}

// Turns the set of visible panels into a bit mask and acts only on exact combinations. A
// combination that is not listed makes the key do nothing, so a new panel needs its own entry and
// branch.
void game_manager::handle_back_key() {
    shop_panel_script* shop = shop_panel ? shop_panel->get_behaviour<shop_panel_script>() : nullptr;
    End_Game_manager* end = End_Game_manager::instance;
    // The order must match the panels array below, because each value is both an array index and a
    // bit number; count sizes the array.
    enum panel_id {
        pause,
        shop_p,
        purchase,
        notify,
        video,
        settings,
        complete,
        tutorial,
        over_level,
        over_arcade,
        revive,
        count
    };
    game_object* panels[count] = {pause_panel,
                                  shop_panel,
                                  shop ? shop->purchase_panel : nullptr,
                                  shop ? shop->notify_panel : nullptr,
                                  shop ? shop->video_panel : nullptr,
                                  setting_panel,
                                  level_complete_panel,
                                  tutorial_panel,
                                  end ? end->game_over_panel_level : nullptr,
                                  end ? end->game_over_panel_arcade : nullptr,
                                  end ? end->revive_panel : nullptr};
    unsigned open = 0;
    for (int i = 0; i < count; ++i)
        if (shown(panels[i])) open |= 1u << i;
    // Demands equality, not mere inclusion. Shop plus purchase gives bits 1 and 2, mask 6; the
    // shop alone is mask 2, so the key closes the inner panel first and the shop on the next
    // press.
    auto only = [&](std::initializer_list<panel_id> ids) {
        unsigned want = 0;
        for (panel_id id : ids) want |= 1u << id;
        return open == want;
    };
    auto go_home = [&] {
        play_click();
        eng().load_scene(home_scene_index);
    };
    if (open == 0) {
        pause_function();
    } else if (only({pause})) {
        resume();
    } else if (only({shop_p})) {
        if (shop) shop->shop_panel_close();
    } else if (only({shop_p, purchase})) {
        // No null test is needed here: the purchase bit can be set only when shop was found, since
        // its array entry is null otherwise. The next two branches rest on the same rule.
        shop->close(shop->purchase_panel);
    } else if (only({shop_p, notify})) {
        shop->close(shop->notify_panel);
    } else if (only({shop_p, video})) {
        shop->close(shop->video_panel);
    } else if (only({settings})) {
        if (auto* sp = setting_panel->get_behaviour<setting_panel_script>()) sp->close();
        setting_close();
    } else if (only({complete}) || only({over_level}) || only({over_arcade})) {
        go_home();
    } else if (only({tutorial})) {
        help_close();
    } else if (only({revive}) && end && shown(end->close_button)) {
        // While the revive panel is up without its close button showing, the back key is ignored.
        end->close();
    }
}

// --- per frame ------------------------------------------------------------------------------

void game_manager::update() {
    set_label(demo, true_false(balls_fall_down_activate));
    set_label(score_text, std::to_string(level_score_counter));
    set_label(brick_text, "x" + std::to_string(total_brick));
    const std::string coins = std::to_string(prefs().get_int(keys::coin));
    set_label(star_counter_arcade, coins);
    set_label(star_counter_level, coins);
    if (eng().input().back) handle_back_key();
    if (mode() != keys::mode_hundred) {
        // Arcade begins at level 1 and gains one per row, so level - 1 is the number of rows
        // survived and starts at 0.
        set_label(step_text_arcade, std::to_string(level - 1));
        set_label(step_text_level, std::to_string(level));
    } else {
        set_label(step_text_arcade, std::to_string(level_score_counter));
    }
    set_label(game_over_panel_level_text, "level " + std::to_string(level));
    set_label(game_complete_panel_level_text, "level " + std::to_string(level));
    const int best = prefs().get_int(keys::level_best_score);
    // A stored best of 0 means there is no record yet, and the current run's row count is shown in
    // its place.
    set_label(best_step_text, std::to_string(best != 0 ? best : level - 1));

    // The controls follow the ball's state: the reducer and slider belong to aiming, the fall-down
    // button to a volley in flight. The +10 buttons are disabled during the volley, but the aim
    // branch does not enable them again.
    if (ball_controller* bc = ball_controller::Instance) {
        switch (bc->current_ball_state) {
            case ball_state::aim:
                show(fall_down_btn, false);
                show(brick_score_reducer_btn, true);
                show(slider, true);
                break;
            case ball_state::fire:
            case ball_state::wait:
                show(fall_down_btn, true);
                show(brick_score_reducer_btn, false);
                show(slider, false);
                for (game_object* b : {extra_ball_add_btn_level, extra_ball_add_btn_arcade})
                    if (b && b->ui_if() && b->ui_if()->button) b->ui_if()->button->interactable = false;
                break;
            default: break;
        }
    }
}

// --- turn cycle -----------------------------------------------------------------------------

void game_manager::advance_board() {
    // Cleared once per advance, so the first brick to cross the border can report the loss and
    // later ones in the same pass stay silent.
    game_over_reported_this_advance_ = false;
    // A copy (a piece that passes the bottom line leaves the live list), in a kept buffer.
    std::vector<game_object*> board;
    // Borrows the member buffer for the pass and hands it back at the end, which keeps its
    // capacity and avoids an allocation on each turn.
    board.swap(advance_pass_);
    board.reserve(bricks_in_scene.capacity());  // grows only when the board list did
    board.assign(bricks_in_scene.begin(), bricks_in_scene.end());
    for (game_object* o : board) brick_movement(o);
    board.clear();
    advance_pass_.swap(board);
    // The new row comes after the old ones have moved. Placed earlier, it would land on the row
    // still standing at the spawn points; only arcade refills the board this way.
    if (mode() == keys::mode_arcade) place_bricks();
}

// Moves one piece down by row_step and then judges the new height: a brick below the border ends
// the game, any other piece there is retired, and an active brick near the bottom raises the
// alert.
void game_manager::brick_movement(game_object* temp) {
    if (!temp) return;
    vec3 p = temp->position();
    temp->set_position({p.x, p.y - row_step, play_layout::plane_z});
    const float y = temp->position().y;
    const bool brick = is_brick_kind(temp->tag);
    if (Game_over_border && y < Game_over_border->position().y && temp->active_in_hierarchy()) {
        if (brick) {
            // Several bricks crossing in one advance are one loss, paid once.
            if (!game_over_reported_this_advance_) {
                game_over_reported_this_advance_ = true;
                if (auto* end = Game_over_border->get_behaviour<End_Game_manager>()) end->game_over_();
            }
        } else {
            // A pick-up that slips past the border costs nothing: it leaves the list and is
            // switched off, ready for the pool. A brick in the same place stays in the list.
            bricks_in_scene.erase(std::remove(bricks_in_scene.begin(), bricks_in_scene.end(), temp),
                                  bricks_in_scene.end());
            temp->set_active(false);
        }
    }
    // The active state is tested again because the game-over call or the retirement above may have
    // switched the piece off.
    if (brick && temp->active_in_hierarchy() && estimate_object && y < estimate_object->position().y + danger_margin) {
        if (auto* s = sound()) s->alert();
        alert_show = true;
    }
}

// Takes a piece from the pool, resets what its last use may have left behind, and puts it on the
// board. Returns null, with the list unchanged, when the slot is out of range or the pool has
// nothing to give.
game_object* game_manager::place_from_pool(const char* tag, size_t spawn_index, bool brick_kind) {
    if (!object_pool || spawn_index >= spwanpoints.size()) return nullptr;
    game_object* o = object_pool->get_pooled_object(tag);
    if (!o) return nullptr;
    bricks_in_scene.push_back(o);
    o->set_position(spwanpoints[spawn_index]->position());
    // Undoes any scale left on the first child by the brick's earlier life.
    if (brick_kind && o->child(0)) o->child(0)->set_local_scale({1, 1, 1});
    // A special brick broken earlier comes back from the pool as an ordinary one; otherwise a
    // reused brick would show the special colour beside the newest special brick.
    if (brick_kind)
        if (auto* h = o->get_behaviour<brick_health_manager>()) h->special_brick = false;
    o->set_rotation_deg(0);
    o->set_active(true);
    if (brick_kind)
        if (auto* h = o->get_behaviour<brick_health_manager>()) h->color_change();
    return o;
}

// Fills the opening arcade row: one random slot gets the extra-ball pick-up, and each other slot
// draws for a triangle, a brick or nothing.
void game_manager::place_first_row() {
    random_gen& rnd = eng().random();
    const int p = rnd.range(0, 14);
    // With fewer spawn points than the drawn slot number the row has no pick-up, and then no slot
    // is skipped below either.
    game_object* pick = object_pool && static_cast<size_t>(p) < spwanpoints.size()
                            ? object_pool->get_pooled_object("Extra_ball_powerups")
                            : nullptr;
    if (pick) {
        bricks_in_scene.push_back(pick);
        pick->set_position(spwanpoints[static_cast<size_t>(p)]->position());
        pick->set_rotation_deg(0);
        pick->set_active(true);
    }
    static const char* triangles[] = {nullptr, "triangle_brick1", "triangle_brick2", "triangle_brick3",
                                      "triangle_brick4"};
    for (size_t i = 0; i < spwanpoints.size(); ++i) {
        // Drawn before the pick-up slot is skipped, so that slot uses up a random number as well.
        // Moving the draw would change the row that follows from a given random state.
        const int c = rnd.range(0, 5);
        if (static_cast<int>(i) == p) continue;
        const char* tag = nullptr;
        if (c == 1) {
            // Indexes the table directly, so k must stay within 0 to 4. A k of 0 maps to null and
            // leaves the slot empty, as c values of 0, 2 and 4 do.
            const int k = rnd.range(0, 5);
            tag = triangles[k];
        } else if (c == 3) {
            tag = "brick";
        }
        if (!tag || !object_pool) continue;
        // The first row is placed before the bricks first start, which sets their colour.
        if (game_object* o = object_pool->get_pooled_object(tag)) {
            bricks_in_scene.push_back(o);
            o->set_position(spwanpoints[i]->position());
            o->set_rotation_deg(0);
            o->set_active(true);
        }
    }
}

// Adds the next arcade row. The level goes up first, so the thresholds and the special brick's
// health below use the new value: the first call after start() works with level 2.
void game_manager::place_bricks() {
    ++level;
    fire(step_text_arcade, "is_play");
    random_gen& rnd = eng().random();
    const int p = rnd.range(0, 14);
    place_from_pool("Extra_ball_powerups", static_cast<size_t>(p), false);
    for (size_t i = 0; i < spwanpoints.size(); ++i) {
        const int e = rnd.range(0, 50);
        if (static_cast<int>(i) == p) continue;
        // A thresholded value gives a brick below its level, else k = 1 brick, 2 pick-up, 0 nothing.
        auto gated = [&](int threshold, const char* pickup) -> const char* {
            // For example, with a threshold of 20 a level 12 row gets a brick, while from level 20
            // on a second draw picks brick, pick-up or an empty slot. That extra draw happens only
            // at or past the threshold.
            if (level < threshold) return "brick";
            const int k = rnd.range(0, 3);
            return k == 1 ? "brick" : k == 2 ? pickup : nullptr;
        };
        const char* tag = nullptr;
        bool special = false;
        // Of the values 0 to 49, 17 give a plain brick, 4 a triangle, 1 the special brick and 7
        // depend on the level; the other 21 leave the slot empty. Editing a case therefore shifts
        // how dense the rows are.
        switch (e) {
            case 1:
            case 5:
            case 7:
            case 10:
            case 12:
            case 19:
            case 21:
            case 27:
            case 29:
            case 31:
            case 33:
            case 35:
            case 37:
            case 39:
            case 43:
            case 46:
            case 49: tag = "brick"; break;
            case 3: tag = "triangle_brick1"; break;
            case 9: tag = "triangle_brick2"; break;
            case 17: tag = "triangle_brick3"; break;
            case 23: tag = "triangle_brick4"; break;
            case 25:
                tag = "brick";
                special = true;
                break;
            case 18: tag = gated(15, "Chance"); break;
            case 28: tag = gated(20, "column_destroyer"); break;
            case 30: tag = gated(8, "powerball"); break;
            case 34: tag = gated(18, "row_destroyer"); break;
            case 41: tag = gated(25, "brick_score_reducer"); break;
            case 42: tag = gated(28, "row_column_destroyer"); break;
            case 45: tag = gated(30, "double_ball"); break;
            default: break;
        }
        if (!tag) continue;
        const bool brick = is_brick_kind(tag);
        game_object* placed = place_from_pool(tag, i, brick);
        if (!special || !placed) continue;
        // At most one special brick, the newest, stands on the board.
        for (game_object* o : bricks_in_scene) {
            if (o->tag != "brick") continue;
            auto* h = o->get_behaviour<brick_health_manager>();
            if (h && h->special_brick) {
                h->special_brick = false;
                h->color_change();
            }
        }
        // Marked after the sweep: the new brick is already in bricks_in_scene, so the sweep would
        // strip the mark if it were set earlier.
        if (auto* h = placed->get_behaviour<brick_health_manager>()) {
            h->special_brick = true;
            // Grows with the level: 27 on the first added row, where level is 2, and 45 at level
            // 20.
            h->brick_health = level + 25;
            h->color_change();
        }
    }
    fire(step_text_arcade, "not_play");
}

void game_manager::update_slider() {
    // Pick-ups share the list but are not counted, so this is the number of bricks still to break;
    // update() prints it.
    total_brick = static_cast<int>(std::count_if(bricks_in_scene.begin(), bricks_in_scene.end(),
                                                 [](game_object* o) { return is_brick_kind(o->tag); }));
}

void game_manager::next() {
    play_click();
    show_interstitial();
    start_routine(late_next());
}

// Time may still be stopped by a panel, so the scale goes back to 1 before the delayed reload is
// queued.
void game_manager::Restart() {
    play_click();
    show_interstitial();
    eng().set_time_scale(1);
    start_routine(late_restart());
}

routine game_manager::late_next() {
    co_await wait_seconds{0.1f};
    // Level 50 is the last one: it leads home and the stored number stays as it is. Otherwise
    // finishing level 12 stores 13 and reloads the play scene, whose start() reads that number.
    if (level == 50) {
        eng().load_scene(home_scene_index);
    } else {
        prefs().set_int(keys::level_number, level + 1);
        eng().load_scene(play_scene_index);
    }
}

routine game_manager::late_restart() {
    co_await wait_seconds{0.1f};
    // The stored level number is untouched, so start() sets up the same level again; an arcade run
    // begins again at level 1.
    eng().load_scene(play_scene_index);
}

void game_manager::show_interstitial() {
    InterstitialAdv* ad = Advertisment::inst ? Advertisment::inst->_InterstitialAdv : nullptr;
    // With no ad object, nothing loaded or the flag off, this does nothing, and the callers carry
    // on without waiting in either case.
    if (ad && ad->_isLoaded() && ad->interstitial_flag) ad->_show();
}

// --- completion and stars -------------------------------------------------------------------

bool game_manager::game_over() const {
    // True when no brick is left, which is the winning condition and not a loss. Leftover pick-ups
    // do not count, and an empty list is true as well.
    return std::none_of(bricks_in_scene.begin(), bricks_in_scene.end(),
                        [](game_object* o) { return is_brick_kind(o->tag); });
}

void game_manager::check_game_complete() {
    // The latch makes completion pay out once, however many times this is called after the last
    // brick goes.
    if (level_completed_ || !game_over()) return;
    level_completed_ = true;
    game_play = true;
    fast_forward::volley_over();  // balls still in flight finish at normal speed
    if (auto* s = sound()) s->game_complete();
    pref_store& store = prefs();
    auto earn = [&](int n, game_object* star_image) {
        const std::string key = star_key(level, n);
        // The total rises only if this star had no stored value, so replaying a level cannot earn
        // the same star twice. The test must come before the write below.
        if (store.get_string(key).empty()) store.set_int(keys::total_stars, store.get_int(keys::total_stars) + 1);
        store.set_string(key, keys::star_filled);
        if (ui_image* img = image_of(star_image)) img->sprite = "filled";
    };
    // Clearing the board is enough for the first star; the second and third also need the score to
    // reach their thresholds.
    earn(1, level_complete_star1);
    if (level_complete_star1) level_complete_star1->anim().set_bool("is_play", true);
    if (level_score_counter >= star2_counter) earn(2, level_complete_star2);
    // Tests the store and not this run's score, so a star won in an earlier play is animated too.
    if (store.get_string(star_key(level, 2)) == keys::star_filled && level_complete_star2)
        level_complete_star2->anim().set_bool("is_play", true);
    if (level_score_counter >= star3_counter) earn(3, level_complete_star3);
    if (store.get_string(star_key(level, 3)) == keys::star_filled && level_complete_star3)
        level_complete_star3->anim().set_bool("is_play", true);
    log_line("star2........." + store.get_string(star_key(level, 2)) + "............." +
             true_false(level_complete_star2 && level_complete_star2->anim().get_bool("is_play")));
    store.set_string(level_counter_key(level), keys::level_clear);
    store.set_int(keys::coin_slider, store.get_int(keys::coin_slider) + level_score_counter);
    // Called after the stars are stored, because it compares the saved total.
    Achievement_Reward();
    start_routine(after_call_one_sec(level_complete_panel, true));
    log_line("Total_Stars................................................>>>>>>>>>>" +
             std::to_string(store.get_int(keys::total_stars)));
}

void game_manager::Achievement_Reward() {
    struct row {
        int above;
        std::string_view key;
        std::string_view id;
    };
    // The ids are service settings, so they are read at each use.
    const row rows[] = {
        {10, keys::achievements[0], game_service_ids::achievement_10_stars},
        {50, keys::achievements[1], game_service_ids::achievement_50_stars},
        {75, keys::achievements[2], game_service_ids::achievement_75_stars},
        {100, keys::achievements[3], game_service_ids::achievement_100_stars},
        {150, keys::achievements[4], game_service_ids::achievement_150_stars},
    };
    const int stars = prefs().get_int(keys::total_stars);
    for (const row& r : rows) {
        if (stars > r.above && prefs().get_int(r.key) == 0) {
            if (PlayGameScript::instance) PlayGameScript::instance->UnlockAchievement(r.id);
            prefs().set_int(r.key, 1);
            // At most one row is granted per call. With 60 stars and no row marked, this
            // completion takes the first row and the next one takes the second.
            return;
        }
    }
}

void game_manager::increase_star_score() {
    // Adds to the coins, not to total_stars. The two labels are only animated here; update()
    // writes the new number.
    prefs().set_int(keys::coin, prefs().get_int(keys::coin) + 1);
    fire(star_counter_arcade, "is_play");
    fire(star_counter_level, "is_play");
    fire(star_counter_arcade, "not_play");
    fire(star_counter_level, "not_play");
}

routine game_manager::after_call_one_sec(game_object* panel, bool status) {
    // The panel changes half a second after the call, which leaves a moment to see the last brick
    // go.
    co_await wait_seconds{0.5f};
    show(panel, status);
}

// --- skins and the touch test ---------------------------------------------------------------

void game_manager::set_ball(game_object* target) {
    // Skins are numbered 1 to 10, and any other stored value leaves the ball as it is. Skin 4
    // takes ball_list[3] and the tint colors[1]; skin 1 resets the tint to white, and skins 2 and
    // 6 to 10 keep whatever tint the ball had.
    if (!target) return;
    const int s = prefs().get_int(keys::ball_manager);
    if (s < 1 || s > 10) return;
    sprite_renderer& sr = target->sprite();
    if (s >= 3 && s <= 5 && static_cast<size_t>(s - 3) < colors.size())
        sr.tint = colors[static_cast<size_t>(s - 3)];
    else if (s == 1)
        sr.tint = color{1, 1, 1, 1};
    if (static_cast<size_t>(s - 1) < ball_list.size()) sr.sprite = ball_list[static_cast<size_t>(s - 1)];
}

// Leaves the shop's purchase panel out; any_panel_open() is this test plus that panel, so choose
// between them with care.
bool game_manager::any_panel_open_for_touch() const {
    shop_panel_script* shop = shop_panel ? shop_panel->get_behaviour<shop_panel_script>() : nullptr;
    End_Game_manager* end = End_Game_manager::instance;
    for (game_object* p :
         {pause_panel, shop_panel, shop ? shop->notify_panel : nullptr, shop ? shop->video_panel : nullptr,
          setting_panel, level_complete_panel, tutorial_panel, end ? end->game_over_panel_level : nullptr,
          end ? end->game_over_panel_arcade : nullptr, end ? end->revive_panel : nullptr})
        if (shown(p)) return true;
    return false;
}

bool game_manager::any_panel_open() const {
    shop_panel_script* shop = shop_panel ? shop_panel->get_behaviour<shop_panel_script>() : nullptr;
    return any_panel_open_for_touch() || (shop && shown(shop->purchase_panel));
}

// True means the pointer is on a HUD element, matched by tag or by name, with no panel open. False
// also covers an open panel, so on its own it does not mean that the board may be shot at.
bool game_manager::Check_ui() {
    // The element under the pointer now, by the hit finder's own rule (the last one it reports);
    // none when nothing is hit, so an old touch on the HUD never blocks a shot on the board.
    const auto& hits = eng().ui().hits_under_pointer();
    graphicsRaycasterResult = hits.empty() ? nullptr : hits.back();
    if (!graphicsRaycasterResult || any_panel_open_for_touch()) return false;
    const game_object& e = *graphicsRaycasterResult;
    // Matched against object names, so renaming one of these in the scene stops it from blocking
    // shots.
    static const char* hud_names[] = {"BottomImage", "BottomBorder",        "TopBorder",
                                      "pause",       "brick_score_reducer", "ball_fall_down_btn"};
    bool hud = e.tag == "bottom";
    for (const char* n : hud_names) hud = hud || e.name == n;
    if (!hud) return false;
    log_line("UI object Hit : ", e.name);
    return true;
}

// --- in-play boosters -----------------------------------------------------------------------

namespace {

constexpr int reducer_damage = 5;
constexpr int ten_balls = 10;
// Longer than the effect's 0.7 s, so the visual is already gone when the booster can be used
// again.
constexpr float reducer_flag_seconds = 1.f;
constexpr float reducer_effect_seconds = 0.7f;
// Beside the splitting ball, not on it: the two then part at once along mirrored paths.
constexpr float instant_ball_offset_x = 0.01f;
// One and a half times the plain size, for balls split off while power balls are active.
constexpr vec3 power_ball_scale{0.45f, 0.45f, 0.45f};
constexpr vec3 plain_ball_scale{0.3f, 0.3f, 0.3f};

void switch_collider_off(game_object* o) {
    // Affects the first collider only; objects with more of them, like the triangles, need a call
    // for each child.
    if (o)
        if (collider* c = o->get_collider(0)) c->set_enabled(false);
}

void set_interactable(game_object* button, bool on) {
    if (button && button->ui_if() && button->ui_if()->button) button->ui_if()->button->interactable = on;
}

}  // namespace

// Ends a volley early: balls in play lose their speed and fall under gravity, while the board's
// colliders are switched off to let them through.
void game_manager::ball_fall_down() {
    play_click();
    balls_fall_down_activate = true;
    fast_forward::volley_over();  // the balls drop home at normal speed
    if (power_balls_activate) power_balls_activate = false;
    // Every switched-on pooled ball, not only balls_in_scene: a ball is "in play" by being on.
    if (object_polling* pool = object_polling::instance ? object_polling::instance : object_pool) {
        for (game_object* o : pool->pooled_objects) {
            if (!o->active_in_hierarchy() || o->tag != "Extra_Balls") continue;
            // A ball the catcher has taken glides home with its collider off: gravity would pull
            // it through the catcher and off its glide for good.
            if (std::find(balls_in_scene.begin(), balls_in_scene.end(), o) == balls_in_scene.end()) continue;
            if (rigid_body* rb = o->body()) {
                // Zeroed before gravity takes over, so the ball drops straight down instead of
                // following an arc.
                rb->set_velocity({0, 0, 0});
                rb->set_use_gravity(true);
            }
        }
    }
    // The balls drop through the board; the end of the shot switches these back on.
    for (game_object* o : bricks_in_scene) {
        if (!o) continue;
        switch_collider_off(o);
        if (is_brick_kind(o->tag) && o->tag != "brick") {
            switch_collider_off(o->child(1));
            switch_collider_off(o->child(2));
        }
    }
    // One press per volley is enough. update() shows and hides this button but does not make it
    // clickable again.
    set_interactable(fall_down_btn, false);
}

// Where both boosters end up when there is neither stock nor enough coins. Time stops while the
// shop is open.
void game_manager::open_shop_for_coins() {
    video_reward_add = true;
    show(shop_panel, true);
    if (auto* shop = shop_panel ? shop_panel->get_behaviour<shop_panel_script>() : nullptr) shop->is_panel_true = true;
    eng().set_time_scale(0);
    game_pause = true;
}

void game_manager::reducer_damage_pass(bool log_entries) {
    // A copy: a brick that breaks leaves bricks_in_scene, and walking the live list would skip
    // the entry behind it.
    const std::vector<game_object*> board = bricks_in_scene;
    for (size_t i = 0; i < board.size(); ++i) {
        game_object* o = board[i];
        if (log_entries)
            log_line(std::to_string(i) + ".............." + (o ? o->name : std::string()) + "......" +
                     true_false(i + 1 == board.size()));
        // Pick-ups are passed over; each brick or triangle takes 5 damage through its health
        // component.
        if (!o || !is_brick_kind(o->tag)) continue;
        if (auto* h = o->get_behaviour<brick_health_manager>()) h->take_damage(reducer_damage, brick_score_reducer_btn);
    }
}

// Shared ending of the stock and coin paths. It must follow the damage pass, since the completion
// check looks at what is left on the board.
void game_manager::finish_reducer() {
    log_line(true_false(brick_score_reducer_flag));
    show(brick_score_reducerelement, true);
    start_routine(after_call());
    // A board the reducer clears completes the level there and then.
    if (mode() == keys::mode_level) check_game_complete();
}

void game_manager::brick_score_reducer() {
    play_click();
    // Presses within a second of the last use are ignored, so a double tap cannot pay twice.
    if (brick_score_reducer_flag) return;
    pref_store& store = prefs();
    const int stock = store.get_int(keys::brick_score_reducer);
    const int coins = store.get_int(keys::coin);
    // The flag is set before the damage: bricks it breaks must earn nothing (brick_health_manager).
    if (stock > 0) {
        brick_score_reducer_flag = true;
        fire(brick_score_reducer_btn, "is_play");
        reducer_damage_pass(true);
        finish_reducer();
        store.set_int(keys::brick_score_reducer, stock - 1);
        start_routine(after_());
    } else if (coins >= booster_price_coins) {
        brick_score_reducer_flag = true;
        // Written before the damage pass because coins was read earlier: saved afterwards, it
        // would overwrite any change the pass made to the balance. Having 130 coins leaves 30.
        store.set_int(keys::coin, coins - booster_price_coins);
        fire(brick_score_reducer_btn, "is_play");
        reducer_damage_pass(false);
        finish_reducer();
        start_routine(after_());
    } else {
        open_shop_for_coins();
    }
    refresh_booster_button(brick_score_reducer_btn, store.get_int(keys::brick_score_reducer));
    fire(brick_score_reducer_btn, "not_play");
}

routine game_manager::after_() {
    co_await wait_seconds{reducer_flag_seconds};
    // Breaking bricks earns again from here on, and the booster accepts another press.
    brick_score_reducer_flag = false;
}

routine game_manager::after_call() {
    co_await wait_seconds{reducer_effect_seconds};
    show(brick_score_reducerelement, false);
}

void game_manager::grant_10_balls() {
    Add_balls = true;
    play_click();
    // Raises both counts together: 4 extra balls become 14, and 14 are set to fire.
    num_of_extraballs += ten_balls;
    num_of_extraballs_to_fire = num_of_extraballs;
    // Only the length of extra_balls counts (the volley size); ball_controller removes these 10
    // entries again after the next volley.
    object_polling* pool = object_pool ? object_pool : object_polling::instance;
    // An empty or missing pool still adds ten entries, possibly null, so code that walks
    // extra_balls must allow for null.
    for (int i = 0; i < ten_balls; ++i) extra_balls.push_back(pool ? pool->get_pooled_object("Extra_Balls") : nullptr);
    if (ball) show(ball->child(2), true);  // the "+10" marker
    // Both layouts' buttons go off together, so the ten balls cannot be bought a second time
    // straight away.
    set_interactable(extra_ball_add_btn_arcade, false);
    set_interactable(extra_ball_add_btn_level, false);
}

void game_manager::add_10_balls() {
    play_click();
    game_object* const buttons[] = {extra_ball_add_btn_arcade, extra_ball_add_btn_level};
    for (game_object* b : buttons) fire(b, "is_play");
    pref_store& store = prefs();
    const int stock = store.get_int(keys::ten_ball_add);
    // Stock is spent before coins. With 2 in stock it drops to 1 and the coins stay; with none,
    // exactly 100 coins is enough and leaves 0, while 99 opens the shop.
    if (stock <= 0) {
        const int coins = store.get_int(keys::coin);
        if (coins >= booster_price_coins) {
            grant_10_balls();
            store.set_int(keys::coin, coins - booster_price_coins);
        } else {
            open_shop_for_coins();
        }
        for (game_object* b : buttons) refresh_booster_button(b, 0);
    } else {
        grant_10_balls();
        store.set_int(keys::ten_ball_add, stock - 1);
    }
    for (game_object* b : buttons) {
        fire(b, "not_play");
        // Read back from the store, so both labels show the stock as it stands after the purchase.
        refresh_booster_button(b, store.get_int(keys::ten_ball_add));
    }
}

// Adds a second ball at a split. The caller must have put the splitting ball's velocity in
// store_velocity beforehand, since the new ball's course is taken from it.
void game_manager::instatiate_instant_ball(game_object* obj) {
    object_polling* pool = object_pool ? object_pool : object_polling::instance;
    game_object* b = pool ? pool->get_pooled_object("Extra_Balls") : nullptr;
    // Nothing has been changed on the pooled ball yet, so returning here leaves it as it was.
    if (!b || !obj) return;
    set_ball(b);
    const vec3 at = obj->position();
    b->set_position({at.x + instant_ball_offset_x, at.y, at.z});
    b->set_active(true);
    b->set_local_scale(power_balls_activate ? power_ball_scale : plain_ball_scale);
    // Being on this list is what lets ball_fall_down bring the ball home; a ball missing from it
    // is skipped there.
    balls_in_scene.push_back(b);
    // Flips only the sideways part: a stored velocity of (2, 5, 0) sends the new ball off at (-2,
    // 5, 0).
    if (rigid_body* rb = b->body()) rb->set_velocity({-store_velocity.x, store_velocity.y, store_velocity.z});
    // A pooled ball may come back still marked from an earlier split.
    if (auto* marks = b->get_behaviour<ball_common_script>()) marks->double_activate = false;
}

}  // namespace vb
