#include <string>

#include "ads/Advertisment.h"
#include "board/Game_creator.h"
#include "board/level_file.h"
#include "endgame/End_Game_manager.h"
#include "endgame/offer_countdown.h"
#include "engine/engine.h"
#include "frontend/Camera_sclaer_script.h"
#include "frontend/CanvasGraphicsRaycaster.h"
#include "gameplay/game_manager.h"
#include "gameplay/object_polling.h"
#include "scenes/help_pages.h"
#include "scenes/play_templates.h"
#include "scenes/play_wiring.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"
#include "scenes/wire_shop.h"
#include "services/PlayGameScript.h"
#include "shooting/Ball_stoper.h"
#include "shooting/Line_manager.h"
#include "shooting/ball_controller.h"
#include "shooting/fast_forward.h"
#include "shooting/slider_script.h"
#include "shop/shop_panel_script.h"
#include "sound/audio_manager.h"
#include "sound/setting_panel_script.h"

namespace vb {

namespace {

using namespace play_layout;
using namespace ui_kit;

// On a 9:16 screen 1920 canvas units = 16 world units = 120 units per world unit. The bars and
// what stands in them are pinned to the screen's top and bottom edges, so that a taller screen
// (more canvas height, a larger camera) keeps them on its edges, clear of the field.
constexpr float top_bar_y = canvas_h / 2 - top_bar_h / 2;
constexpr float bottom_bar_y = -canvas_h / 2 + bottom_bar_h / 2;

// A booster button: child 0 is the stock label, whose child 0 is the coin icon (the controller
// shows the stock, or the price with the coin once the stock is spent).
game_object& booster(engine& e, const char* name, game_object* parent, vec2 pos, const char* icon_sprite) {
    game_object& b = image(e, name, parent, pos, {150, 130}, panel_card, icon_sprite);
    b.ui().make_button();
    b.anim();
    game_object& stock = label(e, "stock", &b, {0, -48}, "X3", 30);
    image(e, "coin_icon", &stock, {-52, 0}, {30, 30}, {1, 0.84f, 0.1f, 1}, "coin").ui().rect->raycast_target = false;
    return b;
}

// The fall-down booster has no stock and no price: its caption says so, with no coin.
game_object& free_booster(engine& e, const char* name, game_object* parent, vec2 pos, const char* icon_sprite) {
    game_object& b = image(e, name, parent, pos, {150, 130}, panel_card, icon_sprite);
    b.ui().make_button();
    b.anim();
    label(e, "caption", &b, {0, -48}, "FREE", 30, accent);
    return b;
}

// A coin beside a HUD counter (display only).
game_object& hud_coin(engine& e, game_object& parent, vec2 pos) {
    game_object& coin = image(e, "coin_icon", &parent, pos, {44, 44}, {1, 0.84f, 0.1f, 1}, "coin");
    coin.ui().rect->raycast_target = false;
    return coin;
}

game_object& world_box(engine& e, const char* name, const char* layer, vec2 center, vec2 size) {
    game_object& o = e.create(name);
    o.layer = layer;
    o.set_position({center.x, center.y, plane_z});
    o.add_collider(collider_shape::make_box(size));
    o.add_collider_2d(collider_shape::make_box(size));
    o.sprite().sprite = "wall";
    return o;
}

// What the builders below hand on to each other and to the controller's wiring.
struct play_parts {
    game_manager* gm = nullptr;
    object_polling* pool = nullptr;
    game_object* catcher = nullptr;
    Ball_stoper* stoper = nullptr;
    game_object* border = nullptr;
    End_Game_manager* end = nullptr;
    game_object* estimate = nullptr;
    game_object* objects = nullptr;
    std::vector<game_object*> spawns;
    game_object* launch = nullptr;
    game_object* count = nullptr;
    Line_manager* aim = nullptr;
    ball_controller* controller = nullptr;
    game_object* creator = nullptr;
    Game_creator* loader = nullptr;
    game_object* canvas = nullptr;
    // The HUD.
    game_object *step_arcade = nullptr, *best_arcade = nullptr, *coins_arcade = nullptr, *ten_arcade = nullptr;
    game_object *arcade_view = nullptr, *level_view = nullptr;
    game_object *step_level = nullptr, *coins_level = nullptr, *score = nullptr, *bricks_left = nullptr;
    game_object* ten_level = nullptr;
    game_object *fall_down = nullptr, *reducer = nullptr, *slider = nullptr, *fast = nullptr;
    game_object *alert = nullptr, *reducer_effect = nullptr, *demo = nullptr;
    // The panels.
    game_object *pause_panel = nullptr, *setting_panel = nullptr, *tutorial = nullptr;
    game_object *complete = nullptr, *complete_text = nullptr;
    game_object* stars[3] = {};
    game_object *over_level = nullptr, *over_level_text = nullptr;
    game_object *over_arcade = nullptr, *score_line = nullptr, *best_line = nullptr;
    game_object *revive = nullptr, *coin_btn = nullptr, *video_btn = nullptr, *close_btn = nullptr;
    game_object* shop = nullptr;
};

// A handler that calls one operation of the controller, when there is one.
std::function<void()> call(void (game_manager::*op)()) {
    return [op] {
        if (game_manager::instance) (game_manager::instance->*op)();
    };
}

// The object pool and what it holds.
void build_pool(engine& e, play_parts& p) {
    game_object& pool_object = e.create("object_pool");
    p.pool = pool_object.add_behaviour<object_polling>();
    struct plan {
        const char* name;
        int amount;
    };
    static const plan pool_plan[] = {
        {"Extra_Balls", 320},       {"brick", 160},          {"triangle_brick1", 24},     {"triangle_brick2", 24},
        {"triangle_brick3", 24},    {"triangle_brick4", 24}, {"Extra_ball_powerups", 22}, {"Chance", 8},
        {"column_destroyer", 8},    {"row_destroyer", 8},    {"row_column_destroyer", 8}, {"powerball", 8},
        {"brick_score_reducer", 8}, {"double_ball", 8},
    };
    for (const plan& pl : pool_plan) p.pool->items_to_pool.push_back({pl.amount, e.res().find_template(pl.name)});
}

// Walls, the catcher, the red line, the marker, the launch area, the holders and the spawn
// points of the arcade rows.
void build_field(engine& e, play_parts& p) {
    const float wall_h = 2 * view_half_height + 2;
    world_box(e, "ceiling", "Border", {0, ceiling_inner_y + wall_thickness / 2},
              {2 * wall_inner_x + 2 * wall_thickness, wall_thickness});
    world_box(e, "left_wall", "Border1", {-wall_inner_x - wall_thickness / 2, 0}, {wall_thickness, wall_h});
    world_box(e, "right_wall", "Border2", {wall_inner_x + wall_thickness / 2, 0}, {wall_thickness, wall_h});

    game_object& catcher = e.create("bottom");
    catcher.set_position({0, catcher_top_y, plane_z});
    // Balls rest at the catcher's y + 0.1 with a radius of 0.15, so the solid top must stand
    // below y - 0.05 (Box2D adds a 0.01 skin to polygons): a ball waiting at the launch point
    // must not be touching it.
    const vec2 catcher_size{2 * wall_inner_x, 0.6f};
    const vec2 catcher_offset{0, -catcher_top_gap - catcher_size.y / 2};
    catcher.add_collider(collider_shape::make_box(catcher_size, catcher_offset));
    catcher.add_collider_2d(collider_shape::make_box(catcher_size, catcher_offset));
    p.catcher = &catcher;
    p.stoper = catcher.add_behaviour<Ball_stoper>();

    game_object& border = e.create("Game_over_border");
    border.set_position({0, game_over_y, plane_z});
    border.sprite().sprite = "danger_line";
    p.border = &border;
    p.end = border.add_behaviour<End_Game_manager>();

    p.estimate = &e.create("estimate_object");
    p.estimate->set_position({0, estimate_y, plane_z});
}

// The launch ball (child 0 the ring, child 1 the count label, child 2 the "+10" marker), the
// aim line and the shot controller.
void build_launcher(engine& e, play_parts& p, game_object& ball_bg) {
    game_object& launch = e.create("ball");
    launch.set_position({0, launch_y, plane_z});
    launch.set_local_scale({ball_scale, ball_scale, ball_scale});
    launch.sprite().sprite = "ball_1";
    launch.sprite().sorting_order = 5;
    rigid_body& launch_body = launch.add_rigid_body();
    launch_body.set_kinematic(true);
    launch.add_collider(collider_shape::make_circle(0.5f));
    game_object& ring = e.create("ball_ring", &launch);
    ring.set_local_scale({1.6f, 1.6f, 1});
    ring.sprite().sprite = "chanceball_ring";
    game_object& count = e.create("total_balls", &launch);
    count.set_local_position({-1.5f, 0, 0});  // in the ball's own units: 0.45 beside it
    count.ui().make_text("x4", 0.4f).col = text_white;
    game_object& plus_ten = e.create("plus_ten", &launch);
    plus_ten.set_local_position({0, 1.6f, 0});
    plus_ten.ui().make_text("+10", 0.35f).col = {1, 0.84f, 0.1f, 1};
    p.launch = &launch;
    p.count = &count;

    game_object& line = e.create("Line_manager");
    line.set_position(launch.position());
    p.aim = line.add_behaviour<Line_manager>();
    p.aim->pointer_template = e.res().find_template("pointer");
    p.aim->ball = &launch;

    p.controller = launch.add_behaviour<ball_controller>();
    p.controller->ball = &launch_body;
    p.controller->manage = p.aim;
    p.controller->ball_bg = &ball_bg;
    p.controller->ball_stoper = p.catcher;
    p.controller->ball_ring = &ring;
    p.stoper->ball = &launch_body;
    p.stoper->ball_Control = p.controller;
}

// The level loader, switched off until the controller asks for a board.
void build_loader(engine& e, play_parts& p) {
    game_object& creator = e.create("creator");
    creator.set_position({column0_x, top_row_y, 0});
    p.loader = creator.add_behaviour<Game_creator>();
    // One template per cell code of the level files, in code order (code 1 first).
    for (int32_t code = 1; !tag_of_code(code).empty(); ++code)
        p.loader->objects.push_back(e.res().find_template(tag_of_code(code)));
    creator.set_active(false);
    p.creator = &creator;
}

// The two bars, the arcade and level HUDs, the boosters, the aiming slider and the effects.
void build_hud(engine& e, play_parts& p) {
    game_object& canvas_object = *p.canvas;
    game_object& top = pin_top(image(e, "TopBorder", &canvas_object, {0, top_bar_y}, {4000, top_bar_h}, hud_dark, ""));
    button(e, "pause", &top, {-450, 0}, {110, 110}, "II", call(&game_manager::pause_function));
    game_object& bottom =
        pin_bottom(image(e, "BottomBorder", &canvas_object, {0, bottom_bar_y}, {4000, bottom_bar_h}, hud_dark, ""));
    image(e, "BottomImage", &bottom, {0, 0}, {canvas_w, bottom_bar_h - 16}, {0.10f, 0.11f, 0.17f, 1});

    // Arcade HUD: children 2 and 4 are what the hundred-balls mode hides: the best figure under
    // its "BEST" title (so no figure is left without its caption), and the "ROWS" title.
    game_object& arcade_view = ui_object(e, "arcade_view", &canvas_object, {0, 0}, {canvas_w, canvas_h});
    arcade_view.ui().rect->stretch = true;
    p.arcade_view = &arcade_view;
    p.step_arcade = &pin_top(label(e, "step_text_arcade", &arcade_view, {0, top_bar_y - 10}, "0", 90));
    p.step_arcade->anim();
    p.coins_arcade = &pin_top(label(e, "star_counter_arcade", &arcade_view, {-220, top_bar_y - 30}, "0", 44));
    p.coins_arcade->anim();
    game_object& best_title = pin_top(label(e, "best_title", &arcade_view, {330, top_bar_y + 30}, "BEST", 30, accent));
    p.best_arcade = &label(e, "best_step_text", &best_title, {0, -60}, "0", 44);
    p.ten_arcade =
        &pin_bottom(booster(e, "extra_ball_add_btn_arcade", &arcade_view, {380, bottom_bar_y}, "booster_ten"));
    pin_top(label(e, "rows_title", &arcade_view, {0, top_bar_y + 75}, "ROWS", 26, accent));
    pin_top(hud_coin(e, arcade_view, {-220, top_bar_y + 30}));

    // Level HUD: the level on the left, the score in the middle, coins and bricks left on the right.
    game_object& level_view = ui_object(e, "level_view", &canvas_object, {0, 0}, {canvas_w, canvas_h});
    level_view.ui().rect->stretch = true;
    p.level_view = &level_view;
    p.step_level = &pin_top(label(e, "step_text_level", &level_view, {-250, top_bar_y - 30}, "1", 56));
    p.coins_level = &pin_top(label(e, "star_counter_level", &level_view, {380, top_bar_y + 30}, "0", 40));
    p.coins_level->anim();
    p.score = &pin_top(label(e, "score_text", &level_view, {40, top_bar_y + 10}, "0", 80));
    p.score->anim();
    p.bricks_left = &pin_top(label(e, "brick_text", &level_view, {380, top_bar_y - 40}, "x0", 40));
    p.ten_level = &pin_bottom(booster(e, "extra_ball_add_btn_level", &level_view, {380, bottom_bar_y}, "booster_ten"));
    pin_top(label(e, "level_title", &level_view, {-250, top_bar_y + 30}, "LEVEL", 30, accent));
    pin_top(hud_coin(e, level_view, {290, top_bar_y + 30}));
    pin_top(
        image(e, "bricks_icon", &level_view, {290, top_bar_y - 40}, {40, 40}, {0.35f, 0.78f, 0.96f, 1}, "brick_icon"))
        .ui()
        .rect->raycast_target = false;

    p.fall_down = &free_booster(e, "ball_fall_down_btn", &bottom, {-380, 0}, "booster_fall");
    p.reducer = &booster(e, "brick_score_reducer", &bottom, {-380, 0}, "booster_reducer");
    game_object& slider_object = ui_object(e, "slider", &bottom, {0, 0}, {520, 64});
    slider_object.ui().make_slider(-1.f, 1.f, 0.f);
    slider_object.ui().make_image("slider_track", {0.2f, 0.22f, 0.3f, 1});
    p.aim->slider = slider_object.add_behaviour<slider_script>();
    p.slider = &slider_object;
    // Fast-forward: shown only while a volley flies, when the slider (and the reducer) are
    // hidden, so it takes the slider's place between the fall-down and the +10 boosters.
    game_object& fast = image(e, "fast_forward_btn", &bottom, {0, 0}, {150, 130}, panel_card, "booster_fast");
    fast.ui().make_button();
    fast.anim();
    game_object& speed = label(e, "speed", &fast, {0, -48}, "1x", 30, accent);
    fast.ui().button->on_click.push_back([] {
        if (fast_forward::instance) fast_forward::instance->press();
    });
    p.fast = &fast;
    // On an object that stays on: the button is hidden most of the time. Made after the
    // launcher, so it sees a release in the frame it happens.
    fast_forward* ff = e.create("fast_forward").add_behaviour<fast_forward>();
    ff->button = &fast;
    ff->label = &speed;

    p.alert = &pin_bottom(image(e, "alert_image", &canvas_object, {0, -canvas_h / 2 + bottom_bar_h + 190}, {900, 40},
                                {0.98f, 0.30f, 0.30f, 0.85f}, "danger"));
    p.alert->ui().rect->raycast_target = false;
    p.reducer_effect =
        &image(e, "brick_score_reducerelement", &canvas_object, {0, 0}, {900, 900}, {1, 0.84f, 0.1f, 0.35f}, "burst");
    p.reducer_effect->ui().rect->raycast_target = false;
    p.demo = &pin_bottom(label(e, "demo", &canvas_object, {-480, -canvas_h / 2 + 12}, "False", 14, {1, 1, 1, 0}));
}

void build_pause_panel(engine& e, play_parts& p) {
    p.pause_panel = &panel(e, "pause_panel", p.canvas, "PAUSED", {760, 900});
    game_object& card = *p.pause_panel->child(0);
    button(e, "resume_btn", &card, {0, 150}, {520, 120}, "RESUME", call(&game_manager::resume));
    button(e, "restart_btn", &card, {0, 0}, {520, 120}, "RESTART", call(&game_manager::Restart));
    button(e, "setting_btn", &card, {0, -150}, {520, 120}, "SETTINGS", call(&game_manager::setting));
    button(e, "home_btn", &card, {0, -300}, {520, 120}, "HOME", [] {
        play_click();
        eng().set_time_scale(1);
        eng().load_scene(home_scene_index);
    });
}

void build_setting_panel(engine& e, play_parts& p) {
    p.setting_panel = &panel(e, "setting_panel", p.canvas, "SETTINGS", {760, 900});
    auto* settings = p.setting_panel->add_behaviour<setting_panel_script>();
    game_object& card = *p.setting_panel->child(0);
    settings->button_sound_on = &button(e, "button_sound_on", &card, {0, 150}, {520, 120}, "SOUND ON",
                                        [settings] { settings->music_enabled(); });
    settings->button_sound_off = &button(e, "button_sound_off", &card, {0, 150}, {520, 120}, "SOUND OFF",
                                         [settings] { settings->music_disabled(); });
    settings->button_sound_bg_on = &button(e, "button_sound_bg_on", &card, {0, 0}, {520, 120}, "MUSIC ON",
                                           [settings] { settings->music_bg_enabled(); });
    settings->button_sound_bg_off = &button(e, "button_sound_bg_off", &card, {0, 0}, {520, 120}, "MUSIC OFF",
                                            [settings] { settings->music_bg_disabled(); });
    button(e, "help_btn", &card, {0, -150}, {520, 120}, "HOW TO PLAY", call(&game_manager::help));
    button(e, "setting_close_btn", &card, {0, -300}, {520, 120}, "CLOSE", [settings] {
        settings->close();
        if (game_manager::instance) game_manager::instance->setting_close();
    });
}

void build_tutorial_panel(engine& e, play_parts& p) {
    p.tutorial = &build_help_panel(e, p.canvas, call(&game_manager::help_close));
}

void build_complete_panel(engine& e, play_parts& p) {
    p.complete = &panel(e, "level_complete_panel", p.canvas, "LEVEL COMPLETE", {860, 1000});
    game_object& card = *p.complete->child(0);
    p.complete_text = &label(e, "game_complete_panel_level_text", &card, {0, 300}, "level 1", 48);
    for (int i = 0; i < 3; ++i) {
        std::string n = "level_complete_star" + std::to_string(i + 1);
        p.stars[i] =
            &image(e, n.c_str(), &card, {-220.f + 220.f * i, 120}, {180, 180}, {1, 0.84f, 0.1f, 1}, "unfilled");
        p.stars[i]->anim();
    }
    button(e, "next_btn", &card, {0, -100}, {520, 120}, "NEXT", call(&game_manager::next));
    button(e, "complete_restart_btn", &card, {0, -250}, {520, 120}, "REPLAY", call(&game_manager::Restart));
    button(e, "complete_home_btn", &card, {0, -400}, {520, 120}, "HOME", [] {
        play_click();
        eng().load_scene(home_scene_index);
    });
}

void build_game_over_panels(engine& e, play_parts& p) {
    p.over_level = &panel(e, "game_over_panel_level", p.canvas, "GAME OVER", {860, 900});
    game_object& level_card = *p.over_level->child(0);
    p.over_level_text = &label(e, "game_over_panel_level_text", &level_card, {0, 200}, "level 1", 48);
    button(e, "over_level_restart_btn", &level_card, {0, -50}, {520, 120}, "TRY AGAIN", call(&game_manager::Restart));
    button(e, "over_level_home_btn", &level_card, {0, -200}, {520, 120}, "HOME", [] {
        play_click();
        eng().set_time_scale(1);
        eng().load_scene(home_scene_index);
    });

    p.over_arcade = &panel(e, "game_over_panel_arcade", p.canvas, "GAME OVER", {860, 900});
    game_object& arcade_card = *p.over_arcade->child(0);
    p.score_line = &label(e, "score", &arcade_card, {0, 200}, "Score : 0", 52);
    p.best_line = &label(e, "best", &arcade_card, {0, 110}, "0", 40, accent);
    button(e, "over_arcade_restart_btn", &arcade_card, {0, -80}, {520, 120}, "PLAY AGAIN",
           call(&game_manager::Restart));
    button(e, "over_arcade_home_btn", &arcade_card, {0, -230}, {520, 120}, "HOME", [] {
        play_click();
        eng().set_time_scale(1);
        eng().load_scene(home_scene_index);
    });
}

// The continue offer: coins or a video, with its countdown ring.
void build_revive_panel(engine& e, play_parts& p) {
    p.revive = &panel(e, "revive_panel", p.canvas, "CONTINUE?", {860, 900});
    game_object& card = *p.revive->child(0);
    p.coin_btn = &button(e, "coin_btn", &card, {0, 100}, {560, 130}, "30 COINS", [] {});
    p.video_btn = &button(e, "watch_video_btn", &card, {0, -60}, {560, 130}, "WATCH VIDEO", [] {});
    End_Game_manager* end = p.end;
    p.close_btn = &button(e, "close_button", &card, {0, -260}, {300, 100}, "NO THANKS", [end] { end->close(); });
    game_object& countdown_ring = image(e, "offer_countdown", &card, {0, 250}, {130, 130}, gold, "countdown");
    countdown_ring.ui().rect->raycast_target = false;
    countdown_ring.add_behaviour<offer_countdown>()->seconds =
        &label(e, "offer_seconds", &countdown_ring, {0, 0}, "10", 56);
}

// Every field of the controller and the end-of-game manager that the scene fills in.
void wire_controller(play_parts& p) {
    game_manager* gm = p.gm;
    gm->CanvasGraphicsRaycaster_Instance = p.canvas;
    gm->spwanpoints = p.spawns;
    gm->ball = p.launch;
    gm->fall_down_btn = p.fall_down;
    gm->brick_score_reducer_btn = p.reducer;
    gm->slider = p.slider;
    gm->extra_ball_add_btn_arcade = p.ten_arcade;
    gm->extra_ball_add_btn_level = p.ten_level;
    gm->level_complete_panel = p.complete;
    gm->setting_panel = p.setting_panel;
    gm->shop_panel = p.shop;
    gm->object_pool = p.pool;
    gm->pause_panel = p.pause_panel;
    gm->step_text_arcade = p.step_arcade;
    gm->step_text_level = p.step_level;
    gm->best_step_text = p.best_arcade;
    gm->alert_image = p.alert;
    gm->creator = p.creator;
    gm->objects = p.objects;
    gm->arcade_view = p.arcade_view;
    gm->level_view = p.level_view;
    gm->game_over_panel_level_text = p.over_level_text;
    gm->game_complete_panel_level_text = p.complete_text;
    gm->level_complete_star1 = p.stars[0];
    gm->level_complete_star2 = p.stars[1];
    gm->level_complete_star3 = p.stars[2];
    gm->ball_list = {"ball_1", "ball_2", "ball_3", "ball_4", "ball_5",
                     "ball_6", "ball_7", "ball_8", "ball_9", "ball_10"};
    gm->score_text = p.score;
    gm->brick_text = p.bricks_left;
    gm->Game_over_border = p.border;
    gm->tutorial_panel = p.tutorial;
    gm->star_counter_arcade = p.coins_arcade;
    gm->star_counter_level = p.coins_level;
    gm->total_balls = p.count;
    gm->colors = {{1.f, 0.45f, 0.45f, 1}, {0.45f, 1.f, 0.55f, 1}, {0.55f, 0.65f, 1.f, 1}};
    gm->brick_score_reducerelement = p.reducer_effect;
    gm->estimate_object = p.estimate;
    gm->demo = p.demo;

    p.controller->game_Manager = gm;
    p.stoper->manager = gm;
    p.loader->manager = gm;
    End_Game_manager* end = p.end;
    end->manager = gm;
    end->game_over_panel_level = p.over_level;
    end->game_over_panel_arcade = p.over_arcade;
    end->best = p.best_line;
    end->score = p.score_line;
    end->revive_panel = p.revive;
    end->close_button = p.close_btn;
    end->watch_video_btn = p.video_btn;
    end->coin_btn = p.coin_btn;
}

}  // namespace

// Objects are made in a fixed order (it is the order behaviours update in): controller, pool,
// camera, field, launcher, loader, then the canvas with the HUD and the panels.
void build_play_scene(engine& e) {
    register_play_templates(e);
    audio_manager::ensure(e);
    PlayGameScript::ensure(e);
    Advertisment::ensure(e);

    play_parts p;
    // The controller and the pool come first: their start steps prepare what the others use.
    p.gm = e.create("game_manager").add_behaviour<game_manager>();
    build_pool(e, p);

    game_object& cam = e.create("Main Camera");
    cam.set_position({0, 0, 0});
    cam.add_camera().orthographic_size = view_half_height;
    cam.add_behaviour<Camera_sclaer_script>();

    build_field(e, p);
    game_object& ball_bg = e.create("ball_bg");
    ball_bg.set_position({0, ball_bg_y, plane_z});
    ball_bg.sprite().sprite = "launch_area";
    p.objects = &e.create("objects");
    e.create("object_holder");
    p.pool->objects_holder = &e.create("pool");
    for (int i = 0; i < columns; ++i) {
        game_object& s = e.create("spawn_" + std::to_string(i));
        s.set_position({column0_x + cell * i, 0, plane_z});
        p.spawns.push_back(&s);
    }
    build_launcher(e, p, ball_bg);
    build_loader(e, p);

    p.canvas = &make_scene_canvases(e);
    p.canvas->add_behaviour<CanvasGraphicsRaycaster>();
    build_hud(e, p);
    build_pause_panel(e, p);
    build_setting_panel(e, p);
    build_tutorial_panel(e, p);
    build_complete_panel(e, p);
    build_game_over_panels(e, p);
    build_revive_panel(e, p);
    p.shop = &build_shop_panel(e, *p.canvas);  // its tabs come with wire_shop

    wire_controller(p);
    wire_boosters(e);
    wire_endgame(e);
    wire_shop(e);
}

}  // namespace vb
