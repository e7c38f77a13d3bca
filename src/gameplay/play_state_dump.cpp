/*
 * Copies the live play scene into the JSON dump, reading from game_manager, the ball controller,
 * the end-game manager, the shop script and the preference store without changing them. Scalar
 * fields come first, then the board, the shop's flags and the names of the panels on show. Keys
 * are written straight away, so the caller must already have an object open in the writer. Parts
 * whose owner is absent are left out, and a reader has to treat those keys as optional.
 */
#include "gameplay/play_state_dump.h"

#include "bricks/brick_health_manager.h"
#include "endgame/End_Game_manager.h"
#include "engine/json.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "shooting/ball_controller.h"
#include "shop/shop_panel_script.h"

namespace vb {

void write_play_state(json_writer& w) {
    game_manager* gm = game_manager::instance;
    if (!gm) return;
    if (gm->ball) {
        vec3 p = gm->ball->position();
        w.key("ball").begin_object().key("x").value(p.x).key("y").value(p.y).end_object();
    }
    // Tested apart from gm->ball, so a dump can hold the ball's position without a state.
    if (ball_controller* bc = ball_controller::Instance)
        w.key("current_ball_state").value(ball_state_name(bc->current_ball_state));
    w.key("level").value(gm->level);
    w.key("level_score_counter").value(gm->level_score_counter);
    w.key("num_of_extraballs").value(gm->num_of_extraballs);
    w.key("num_of_extraballs_to_fire").value(gm->num_of_extraballs_to_fire);
    // Only the sizes of these two lists are dumped; bricks_in_scene is the one written out entry
    // by entry.
    w.key("extra_balls").value(static_cast<int64_t>(gm->extra_balls.size()));
    w.key("balls_in_scene").value(static_cast<int64_t>(gm->balls_in_scene.size()));
    w.key("total_brick").value(gm->total_brick);
    w.key("game_play").value(gm->game_play);
    w.key("game_pause").value(gm->game_pause);
    w.key("tap_to_start_game").value(gm->tap_to_start_game);
    w.key("star2_counter").value(gm->star2_counter);
    w.key("star3_counter").value(gm->star3_counter);
    w.key("touch_brick_counter").value(gm->touch_brick_counter);
    w.key("power_balls_activate").value(gm->power_balls_activate);
    w.key("chance_balls_activate").value(gm->chance_balls_activate);
    w.key("balls_fall_down_activate").value(gm->balls_fall_down_activate);
    w.key("brick_score_reducer_flag").value(gm->brick_score_reducer_flag);
    w.key("Add_balls").value(gm->Add_balls);
    w.key("video_reward_add").value(gm->video_reward_add);
    // The balance and the booster stocks as the boosters read them, next to their flags.
    pref_store& store = gm->eng().prefs();
    w.key("coin").value(static_cast<int64_t>(store.get_int(keys::coin)));
    w.key("brick_score_reducer").value(static_cast<int64_t>(store.get_int(keys::brick_score_reducer)));
    w.key("10_ball_add").value(static_cast<int64_t>(store.get_int(keys::ten_ball_add)));
    w.key("alert_show").value(gm->alert_show);
    if (End_Game_manager* end = End_Game_manager::instance) w.key("show_panel").value(end->show_panel);
    w.key("bricks_in_scene").begin_array();
    // Entries are dereferenced without a test, so the list must hold no null or destroyed object
    // at this moment. The array keeps the order of the list.
    for (game_object* o : gm->bricks_in_scene) {
        vec3 p = o->position();
        w.begin_object();
        w.key("name").value(o->name).key("tag").value(o->tag);
        w.key("x").value(p.x).key("y").value(p.y).key("active").value(o->active_in_hierarchy());
        // An entry without this behaviour simply lacks the key, which tells it from one whose
        // health is 0.
        if (auto* h = o->get_behaviour<brick_health_manager>()) w.key("brick_health").value(h->brick_health);
        w.end_object();
    }
    w.end_array();
    shop_panel_script* shop = gm->shop_panel ? gm->shop_panel->get_behaviour<shop_panel_script>() : nullptr;
    if (shop) {
        w.key("shop").begin_object();
        w.key("ball_panel_flag").value(shop->ball_panel_flag);
        w.key("coin_panel_flag").value(shop->coin_panel_flag);
        w.key("is_panel_true").value(shop->is_panel_true);
        w.key("video_on").value(shop->offer_running());
        w.end_object();
    }
    w.key("open_panels").begin_array();
    End_Game_manager* end = End_Game_manager::instance;
    // The order here is the order in the output. A panel whose script is absent goes in as nullptr
    // and is passed to shown() like the rest, so the loop relies on shown() accepting null.
    for (game_object* p :
         {gm->pause_panel, gm->setting_panel, gm->tutorial_panel, gm->level_complete_panel, gm->shop_panel,
          shop ? shop->ball_panel : nullptr, shop ? shop->coin_panel : nullptr, shop ? shop->purchase_panel : nullptr,
          shop ? shop->notify_panel : nullptr, shop ? shop->video_panel : nullptr, end ? end->revive_panel : nullptr,
          end ? end->game_over_panel_level : nullptr, end ? end->game_over_panel_arcade : nullptr})
        if (shown(p)) w.value(p->name);
    w.end_array();
}

}  // namespace vb
