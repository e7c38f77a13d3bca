#include <string>

#include "ads/Advertisment.h"
#include "board/Game_creator.h"
#include "endgame/End_Game_manager.h"
#include "frontend/Camera_sclaer_script.h"
#include "frontend/CanvasGraphicsRaycaster.h"
#include "gameplay/game_manager.h"
#include "gameplay/object_polling.h"
#include "platform/engine.h"
#include "scenes/play_templates.h"
#include "scenes/play_wiring.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"
#include "scenes/wire_shop.h"
#include "services/PlayGameScript.h"
#include "shooting/Ball_stoper.h"
#include "shooting/Line_manager.h"
#include "shooting/ball_controller.h"
#include "shooting/slider_script.h"
#include "endgame/offer_countdown.h"
#include "shop/shop_panel_script.h"
#include "sound/audio_manager.h"
#include "sound/setting_panel_script.h"

namespace vb {

namespace {

using namespace play_layout;
using namespace ui_kit;

// The canvas is scaled by height so that its units stay locked to the world view:
// 1920 canvas units = 16 world units = 120 units per world unit.
constexpr float top_bar_h = 240.f;
constexpr float bottom_bar_h = 168.f;
constexpr float top_bar_y = canvas_h / 2 - top_bar_h / 2;
constexpr float bottom_bar_y = -canvas_h / 2 + bottom_bar_h / 2;

// A booster button: child 0 is the stock label, whose child 0 is the coin icon.
game_object& booster(engine& e, const char* name, game_object* parent, vec2 pos, const char* icon_sprite) {
    game_object& b = image(e, name, parent, pos, {150, 130}, panel_card, icon_sprite);
    b.ui().make_button();
    b.anim();
    game_object& stock = label(e, "stock", &b, {0, -48}, "X3", 30);
    image(e, "coin_icon", &stock, {-52, 0}, {30, 30}, {1, 0.84f, 0.1f, 1}, "coin").ui().rect->raycast_target = false;
    return b;
}

// A coin beside a HUD counter (display only).
void hud_coin(engine& e, game_object& parent, vec2 pos) {
    image(e, "coin_icon", &parent, pos, {44, 44}, {1, 0.84f, 0.1f, 1}, "coin").ui().rect->raycast_target = false;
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

}  // namespace

void build_play_scene(engine& e) {
    register_play_templates(e);
    audio_manager& sound = audio_manager::ensure(e);
    (void)sound;
    PlayGameScript::ensure(e);
    Advertisment::ensure(e);
    resources& res = e.res();

    // The controller and the pool come first: their start steps prepare what the others use.
    game_object& manager_object = e.create("game_manager");
    game_manager* gm = manager_object.add_behaviour<game_manager>();
    // --- the pool ------------------------------------------------------------------------------
    game_object& pool_object = e.create("object_pool");
    auto* pool = pool_object.add_behaviour<object_polling>();
    struct plan {
        const char* name;
        int amount;
    };
    static const plan pool_plan[] = {
        {"Extra_Balls", 320},        {"brick", 160},         {"triangle_brick1", 24}, {"triangle_brick2", 24},
        {"triangle_brick3", 24},     {"triangle_brick4", 24}, {"Extra_ball_powerups", 22}, {"Chance", 8},
        {"column_destroyer", 8},     {"row_destroyer", 8},   {"row_column_destroyer", 8}, {"powerball", 8},
        {"brick_score_reducer", 8},  {"double_ball", 8},
    };
    for (const plan& p : pool_plan) pool->items_to_pool.push_back({p.amount, res.find_template(p.name)});

    game_object& cam = e.create("Main Camera");
    cam.set_position({0, 0, 0});
    cam.add_camera().orthographic_size = view_half_height;
    cam.add_behaviour<Camera_sclaer_script>();

    // --- the field -----------------------------------------------------------------------------
    const float wall_h = 2 * view_half_height + 2;
    world_box(e, "ceiling", "Border", {0, ceiling_inner_y + wall_thickness / 2},
              {2 * wall_inner_x + 2 * wall_thickness, wall_thickness});
    world_box(e, "left_wall", "Border1", {-wall_inner_x - wall_thickness / 2, 0}, {wall_thickness, wall_h});
    world_box(e, "right_wall", "Border2", {wall_inner_x + wall_thickness / 2, 0}, {wall_thickness, wall_h});

    game_object& catcher = e.create("bottom");
    catcher.set_position({0, catcher_top_y, plane_z});
    // Balls rest at the catcher's y + 0.1 with a radius of 0.15, so the solid top stands a hair
    // well below y - 0.05 (Box2D adds a 0.01 skin to polygons): a ball waiting at the launch
    // point must not be touching it.
    const vec2 catcher_size{2 * wall_inner_x, 0.6f};
    const vec2 catcher_offset{0, -catcher_top_gap - catcher_size.y / 2};
    catcher.add_collider(collider_shape::make_box(catcher_size, catcher_offset));
    catcher.add_collider_2d(collider_shape::make_box(catcher_size, catcher_offset));
    auto* stoper = catcher.add_behaviour<Ball_stoper>();

    game_object& border = e.create("Game_over_border");
    border.set_position({0, game_over_y, plane_z});
    border.sprite().sprite = "danger_line";
    auto* end = border.add_behaviour<End_Game_manager>();

    game_object& estimate = e.create("estimate_object");
    estimate.set_position({0, estimate_y, plane_z});

    game_object& ball_bg = e.create("ball_bg");
    ball_bg.set_position({0, ball_bg_y, plane_z});
    ball_bg.sprite().sprite = "launch_area";

    game_object& objects = e.create("objects");
    game_object& grid_holder = e.create("object_holder");
    (void)grid_holder;
    game_object& pool_holder = e.create("pool");
    pool->objects_holder = &pool_holder;

    std::vector<game_object*> spawns;
    for (int i = 0; i < columns; ++i) {
        game_object& s = e.create("spawn_" + std::to_string(i));
        s.set_position({column0_x + cell * i, 0, plane_z});
        spawns.push_back(&s);
    }

    // The launch ball: child 0 the ring, child 1 the count label, child 2 the "+10" marker.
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

    game_object& line = e.create("Line_manager");
    line.set_position(launch.position());
    auto* aim = line.add_behaviour<Line_manager>();
    aim->pointer_template = res.find_template("pointer");
    aim->ball = &launch;

    auto* controller = launch.add_behaviour<ball_controller>();
    controller->ball = &launch_body;
    controller->manage = aim;
    controller->ball_bg = &ball_bg;
    controller->ball_stoper = &catcher;
    controller->ball_ring = &ring;
    stoper->ball = &launch_body;
    stoper->ball_Control = controller;

    // --- the level loader ----------------------------------------------------------------------
    game_object& creator = e.create("creator");
    creator.set_position({column0_x, top_row_y, 0});
    auto* loader = creator.add_behaviour<Game_creator>();
    static const char* code_templates[] = {"brick",           "Chance",          "Extra_ball_powerups",
                                           "Star",            "brick_score_reducer", "triangle_brick1",
                                           "triangle_brick2", "triangle_brick3", "triangle_brick4",
                                           "column_destroyer", "row_destroyer",  "row_column_destroyer",
                                           "double_ball",     "powerball"};
    for (const char* name : code_templates) loader->objects.push_back(res.find_template(name));
    creator.set_active(false);

    // --- the HUD and the panels ----------------------------------------------------------------
    game_object& canvas_object = make_canvas(e);
    auto* raycaster = canvas_object.add_behaviour<CanvasGraphicsRaycaster>();
    (void)raycaster;

    auto call = [](void (game_manager::*op)()) {
        return [op] {
            if (game_manager::instance) (game_manager::instance->*op)();
        };
    };

    game_object& top = image(e, "TopBorder", &canvas_object, {0, top_bar_y}, {4000, top_bar_h}, hud_dark, "");
    game_object& pause = button(e, "pause", &top, {-450, 0}, {110, 110}, "II", call(&game_manager::pause_function));
    (void)pause;
    game_object& bottom = image(e, "BottomBorder", &canvas_object, {0, bottom_bar_y}, {4000, bottom_bar_h}, hud_dark, "");
    image(e, "BottomImage", &bottom, {0, 0}, {canvas_w, bottom_bar_h - 16}, {0.10f, 0.11f, 0.17f, 1});

    // Arcade HUD: children 2 and 4 are the titles the hundred-balls mode hides.
    game_object& arcade_view = ui_object(e, "arcade_view", &canvas_object, {0, 0}, {canvas_w, canvas_h});
    game_object& step_arcade = label(e, "step_text_arcade", &arcade_view, {0, top_bar_y - 10}, "0", 90);
    step_arcade.anim();
    game_object& best_arcade = label(e, "best_step_text", &arcade_view, {330, top_bar_y - 30}, "0", 44);
    label(e, "best_title", &arcade_view, {330, top_bar_y + 30}, "BEST", 30, accent);
    game_object& coins_arcade = label(e, "star_counter_arcade", &arcade_view, {-220, top_bar_y - 30}, "0", 44);
    coins_arcade.anim();
    label(e, "rows_title", &arcade_view, {0, top_bar_y + 75}, "ROWS", 26, accent);
    game_object& ten_arcade = booster(e, "extra_ball_add_btn_arcade", &arcade_view, {380, bottom_bar_y}, "booster_ten");
    hud_coin(e, arcade_view, {-220, top_bar_y + 30});

    // Level HUD: the level on the left, the score in the middle, coins and bricks left on the right.
    game_object& level_view = ui_object(e, "level_view", &canvas_object, {0, 0}, {canvas_w, canvas_h});
    game_object& step_level = label(e, "step_text_level", &level_view, {-250, top_bar_y - 30}, "1", 56);
    game_object& coins_level = label(e, "star_counter_level", &level_view, {380, top_bar_y + 30}, "0", 40);
    coins_level.anim();
    game_object& score = label(e, "score_text", &level_view, {40, top_bar_y + 10}, "0", 80);
    score.anim();
    game_object& bricks_left = label(e, "brick_text", &level_view, {380, top_bar_y - 40}, "x0", 40);
    game_object& ten_level = booster(e, "extra_ball_add_btn_level", &level_view, {380, bottom_bar_y}, "booster_ten");
    label(e, "level_title", &level_view, {-250, top_bar_y + 30}, "LEVEL", 30, accent);
    hud_coin(e, level_view, {290, top_bar_y + 30});
    image(e, "bricks_icon", &level_view, {290, top_bar_y - 40}, {40, 40}, {0.35f, 0.78f, 0.96f, 1}, "brick_icon")
        .ui()
        .rect->raycast_target = false;

    game_object& fall_down = booster(e, "ball_fall_down_btn", &bottom, {-380, 0}, "booster_fall");
    game_object& reducer = booster(e, "brick_score_reducer", &bottom, {-380, 0}, "booster_reducer");
    game_object& slider_object = ui_object(e, "slider", &bottom, {0, 0}, {520, 64});
    slider_object.ui().make_slider(-1.f, 1.f, 0.f);
    slider_object.ui().make_image("slider_track", {0.2f, 0.22f, 0.3f, 1});
    auto* slider = slider_object.add_behaviour<slider_script>();
    aim->slider = slider;

    game_object& alert = image(e, "alert_image", &canvas_object, {0, -canvas_h / 2 + bottom_bar_h + 190}, {900, 40},
                               {0.98f, 0.30f, 0.30f, 0.85f}, "danger");
    alert.ui().rect->raycast_target = false;
    game_object& reducer_effect =
        image(e, "brick_score_reducerelement", &canvas_object, {0, 0}, {900, 900}, {1, 0.84f, 0.1f, 0.35f}, "burst");
    reducer_effect.ui().rect->raycast_target = false;
    game_object& demo = label(e, "demo", &canvas_object, {-480, -canvas_h / 2 + 12}, "False", 14, {1, 1, 1, 0});

    // Panels.
    game_object& pause_panel = panel(e, "pause_panel", &canvas_object, "PAUSED", {760, 900});
    game_object& pause_card = *pause_panel.child(0);
    button(e, "resume_btn", &pause_card, {0, 150}, {520, 120}, "RESUME", call(&game_manager::resume));
    button(e, "restart_btn", &pause_card, {0, 0}, {520, 120}, "RESTART", call(&game_manager::Restart));
    button(e, "setting_btn", &pause_card, {0, -150}, {520, 120}, "SETTINGS", call(&game_manager::setting));
    button(e, "home_btn", &pause_card, {0, -300}, {520, 120}, "HOME", [] {
        play_click();
        eng().set_time_scale(1);
        eng().load_scene(home_scene_index);
    });

    game_object& setting_panel = panel(e, "setting_panel", &canvas_object, "SETTINGS", {760, 900});
    auto* settings = setting_panel.add_behaviour<setting_panel_script>();
    game_object& setting_card = *setting_panel.child(0);
    settings->button_sound_on = &button(e, "button_sound_on", &setting_card, {0, 150}, {520, 120}, "SOUND ON",
                                        [settings] { settings->music_enabled(); });
    settings->button_sound_off = &button(e, "button_sound_off", &setting_card, {0, 150}, {520, 120}, "SOUND OFF",
                                         [settings] { settings->music_disabled(); });
    settings->button_sound_bg_on = &button(e, "button_sound_bg_on", &setting_card, {0, 0}, {520, 120}, "MUSIC ON",
                                           [settings] { settings->music_bg_enabled(); });
    settings->button_sound_bg_off = &button(e, "button_sound_bg_off", &setting_card, {0, 0}, {520, 120}, "MUSIC OFF",
                                            [settings] { settings->music_bg_disabled(); });
    button(e, "help_btn", &setting_card, {0, -150}, {520, 120}, "HOW TO PLAY", call(&game_manager::help));
    button(e, "setting_close_btn", &setting_card, {0, -300}, {520, 120}, "CLOSE", [settings] {
        settings->close();
        if (game_manager::instance) game_manager::instance->setting_close();
    });

    game_object& tutorial = panel(e, "tutorial_panel", &canvas_object, "HOW TO PLAY", {900, 1300});
    game_object& tutorial_card = *tutorial.child(0);
    game_object& pages = ui_object(e, "pages", &tutorial_card, {0, 40}, {820, 1000});
    pages.ui().make_scroll_view(4);
    button(e, "help_close_btn", &tutorial_card, {0, -560}, {400, 110}, "GOT IT", call(&game_manager::help_close));

    game_object& complete = panel(e, "level_complete_panel", &canvas_object, "LEVEL COMPLETE", {860, 1000});
    game_object& complete_card = *complete.child(0);
    game_object& complete_text = label(e, "game_complete_panel_level_text", &complete_card, {0, 300}, "level 1", 48);
    game_object* stars[3];
    for (int i = 0; i < 3; ++i) {
        std::string n = "level_complete_star" + std::to_string(i + 1);
        stars[i] = &image(e, n.c_str(), &complete_card, {-220.f + 220.f * i, 120}, {180, 180}, {1, 0.84f, 0.1f, 1},
                          "unfilled");
        stars[i]->anim();
    }
    button(e, "next_btn", &complete_card, {0, -100}, {520, 120}, "NEXT", call(&game_manager::next));
    button(e, "complete_restart_btn", &complete_card, {0, -250}, {520, 120}, "REPLAY", call(&game_manager::Restart));
    button(e, "complete_home_btn", &complete_card, {0, -400}, {520, 120}, "HOME", [] {
        play_click();
        eng().load_scene(home_scene_index);
    });

    game_object& over_level = panel(e, "game_over_panel_level", &canvas_object, "GAME OVER", {860, 900});
    game_object& over_level_card = *over_level.child(0);
    game_object& over_level_text = label(e, "game_over_panel_level_text", &over_level_card, {0, 200}, "level 1", 48);
    button(e, "over_level_restart_btn", &over_level_card, {0, -50}, {520, 120}, "TRY AGAIN", call(&game_manager::Restart));
    button(e, "over_level_home_btn", &over_level_card, {0, -200}, {520, 120}, "HOME", [] {
        play_click();
        eng().set_time_scale(1);
        eng().load_scene(home_scene_index);
    });

    game_object& over_arcade = panel(e, "game_over_panel_arcade", &canvas_object, "GAME OVER", {860, 900});
    game_object& over_arcade_card = *over_arcade.child(0);
    game_object& score_line = label(e, "score", &over_arcade_card, {0, 200}, "Score : 0", 52);
    game_object& best_line = label(e, "best", &over_arcade_card, {0, 110}, "0", 40, accent);
    button(e, "over_arcade_restart_btn", &over_arcade_card, {0, -80}, {520, 120}, "PLAY AGAIN",
           call(&game_manager::Restart));
    button(e, "over_arcade_home_btn", &over_arcade_card, {0, -230}, {520, 120}, "HOME", [] {
        play_click();
        eng().set_time_scale(1);
        eng().load_scene(home_scene_index);
    });

    game_object& revive = panel(e, "revive_panel", &canvas_object, "CONTINUE?", {860, 900});
    game_object& revive_card = *revive.child(0);
    game_object& coin_btn = button(e, "coin_btn", &revive_card, {0, 100}, {560, 130}, "30 COINS", [] {});
    game_object& video_btn = button(e, "watch_video_btn", &revive_card, {0, -60}, {560, 130}, "WATCH VIDEO", [] {});
    game_object& close_btn = button(e, "close_button", &revive_card, {0, -260}, {300, 100}, "NO THANKS", [end] { end->close(); });
    game_object& countdown_ring = image(e, "offer_countdown", &revive_card, {0, 250}, {130, 130}, gold, "countdown");
    countdown_ring.ui().rect->raycast_target = false;
    countdown_ring.add_behaviour<offer_countdown>()->seconds = &label(e, "offer_seconds", &countdown_ring, {0, 0}, "10", 56);

    game_object& shop = build_shop_panel(e, canvas_object);  // its tabs come with wire_shop

    // --- the controller ------------------------------------------------------------------------
    gm->CanvasGraphicsRaycaster_Instance = &canvas_object;
    gm->spwanpoints = spawns;
    gm->ball = &launch;
    gm->fall_down_btn = &fall_down;
    gm->brick_score_reducer_btn = &reducer;
    gm->slider = &slider_object;
    gm->extra_ball_add_btn_arcade = &ten_arcade;
    gm->extra_ball_add_btn_level = &ten_level;
    gm->level_complete_panel = &complete;
    gm->setting_panel = &setting_panel;
    gm->shop_panel = &shop;
    gm->object_pool = pool;
    gm->pause_panel = &pause_panel;
    gm->step_text_arcade = &step_arcade;
    gm->step_text_level = &step_level;
    gm->best_step_text = &best_arcade;
    gm->alert_image = &alert;
    gm->creator = &creator;
    gm->objects = &objects;
    gm->arcade_view = &arcade_view;
    gm->level_view = &level_view;
    gm->game_over_panel_level_text = &over_level_text;
    gm->game_complete_panel_level_text = &complete_text;
    gm->level_complete_star1 = stars[0];
    gm->level_complete_star2 = stars[1];
    gm->level_complete_star3 = stars[2];
    gm->ball_list = {"ball_1", "ball_2", "ball_3", "ball_4", "ball_5", "ball_6", "ball_7", "ball_8", "ball_9", "ball_10"};
    gm->score_text = &score;
    gm->brick_text = &bricks_left;
    gm->Game_over_border = &border;
    gm->tutorial_panel = &tutorial;
    gm->star_counter_arcade = &coins_arcade;
    gm->star_counter_level = &coins_level;
    gm->total_balls = &count;
    gm->colors = {{1.f, 0.45f, 0.45f, 1}, {0.45f, 1.f, 0.55f, 1}, {0.55f, 0.65f, 1.f, 1}};
    gm->brick_score_reducerelement = &reducer_effect;
    gm->estimate_object = &estimate;
    gm->demo = &demo;

    controller->game_Manager = gm;
    stoper->manager = gm;
    loader->manager = gm;
    end->manager = gm;
    end->game_over_panel_level = &over_level;
    end->game_over_panel_arcade = &over_arcade;
    end->best = &best_line;
    end->score = &score_line;
    end->revive_panel = &revive;
    end->close_button = &close_btn;
    end->watch_video_btn = &video_btn;
    end->coin_btn = &coin_btn;

    wire_boosters(e);
    wire_endgame(e);
    wire_shop(e);
}

}  // namespace vb
