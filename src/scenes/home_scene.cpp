/*
 * Builds the splash scene and the home scene object by object. The home builder creates its
 * Home_manager first, so that button handlers can hold a pointer to it, then makes the canvas, the
 * menu, the level grid and the panels. Along the way it fills the manager's lists, and at the end
 * it hands over the panels. The order of creation matters in places, because some objects are
 * reached by their child index or through lists that a later loop walks.
 */
#include <string>

#include "ads/Advertisment.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "frontend/CanvasGraphicsRaycaster.h"
#include "frontend/Home_manager.h"
#include "frontend/change_scene_aftersometime.h"
#include "frontend/home_state_dump.h"
#include "gameplay/game_manager.h"
#include "scenes/help_pages.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"
#include "scenes/wire_shop.h"
#include "services/PlayGameScript.h"
#include "shop/shop_panel_script.h"
#include "sound/audio_manager.h"
#include "sound/setting_panel_script.h"

namespace vb {

using namespace ui_kit;

namespace {

// Fifty levels in five columns make ten rows.
constexpr int level_count = 50;
constexpr int grid_columns = 5;
constexpr vec2 level_button_size{170, 128};
// The steps exceed the button size of 170 by 128, leaving gaps of 20 across and 14 down.
constexpr float grid_step_x = 190, grid_step_y = 142;
const color level_open_colour{0.96f, 0.97f, 1.f, 1};

void add_view(engine& e) {
    // An orthographic size is half the view height, so 8 shows 16 world units.
    game_object& cam = e.create("Main Camera");
    cam.add_camera().orthographic_size = 8.f;
}

// Places level n by its zero-based index: the remainder by five gives the column, centred on x =
// 0, and the quotient gives the row, counted down from y = 600. Level 7 has index 6, so column 1
// and row 1, at (-190, 458); level 50 ends the grid at (380, -678).
game_object& level_button(engine& e, game_object* grid, int n, Home_manager* home) {
    const int i = n - 1;
    const vec2 pos{(static_cast<float>(i % grid_columns) - (grid_columns - 1) / 2.f) * grid_step_x,
                   600.f - static_cast<float>(i / grid_columns) * grid_step_y};
    game_object& b =
        image(e, ("level_" + std::to_string(n)).c_str(), grid, pos, level_button_size, level_open_colour, "level_open");
    // n is captured by value, so each button keeps its own level number.
    b.ui().make_button().on_click.push_back([home, n] { home->levels(n); });
    b.anim();
    label(e, "number", &b, {0, 16}, std::to_string(n), 48, {0.1f, 0.12f, 0.2f, 1});
    // The lock lies on top of the button and must not be a raycast target, or it could take the
    // press meant for the button. The stars below are set the same way.
    image(e, "lock", &b, {0, -36}, {44, 44}, {0.86f, 0.89f, 0.95f, 1}, "lock").ui().rect->raycast_target = false;
    // Shares the lock's centre at (0, -36), so the two overlap whenever both are visible.
    game_object& stars = ui_object(e, "stars", &b, {0, -36}, {150, 40});
    // Centres at -42, 0 and 42 with a width of 40 leave 2 units between stars and keep all three
    // inside the 150-wide holder.
    for (int k = 0; k < 3; ++k)
        image(e, ("star" + std::to_string(k + 1)).c_str(), &stars, {-42.f + 42.f * k, 0}, {40, 40}, gold, "star_blank")
            .ui()
            .rect->raycast_target = false;
    return b;
}

}  // namespace

void build_splash_scene(engine& e) {
    audio_manager::ensure(e);
    add_view(e);
    game_object& canvas_object = make_scene_canvases(e);
    image(e, "splash_bg", &canvas_object, {0, 0}, {4000, 4000}, hud_dark, "");
    label(e, "splash_title", &canvas_object, {0, 120}, "VOLLEY BRICKS", 110, accent);
    label(e, "splash_subtitle", &canvas_object, {0, -10}, "aim  -  bounce  -  break", 44, {1, 1, 1, 0.7f});
    game_object& holder = e.create("splash");
    auto* s = holder.add_behaviour<change_scene_aftersometime>();
    // The delay and the target scene are plain fields of the behaviour, so both are set right
    // after it is added.
    s->time = 2.f;
    s->scene_num = home_scene_index;
}

void build_home_scene(engine& e) {
    // The section keeps a reference to the engine, so the engine must outlive it.
    e.add_dump_section("home", [&e](json_writer& w) { write_home_state(e, w); });
    audio_manager::ensure(e);
    PlayGameScript::ensure(e);
    Advertisment::ensure(e);
    add_view(e);

    game_object& manager_object = e.create("Home_manager");
    // Its panel pointers stay unset until the end of this function; until then only the pointer to
    // the manager itself is passed around.
    auto* home = manager_object.add_behaviour<Home_manager>();
    // Turns a Home_manager method into a click handler. Both pointers are copied into the inner
    // lambda, so the handler stays usable after this function returns, as long as the manager
    // exists.
    auto call = [home](void (Home_manager::*op)()) { return [home, op] { (home->*op)(); }; };

    game_object& canvas_object = make_scene_canvases(e);
    canvas_object.add_behaviour<CanvasGraphicsRaycaster>();
    image(e, "home_bg", &canvas_object, {0, 0}, {4000, 4000}, hud_dark, "home_bg");

    // The four top buttons take turns at a highlight.
    const char* top_names[] = {"setting_btn", "shop_btn", "leaderboard_btn", "achievement_btn"};
    // Names, sprites and operations are matched by index, so the three arrays must keep the same
    // order and length.
    const char* top_sprites[] = {"icon_settings", "icon_shop", "icon_leaderboard", "icon_achievements"};
    void (Home_manager::*top_ops[])() = {&Home_manager::setting_btn, &Home_manager::shop_btn,
                                         &Home_manager::Leader_board_btn, &Home_manager::achivement_btn};
    for (int i = 0; i < 4; ++i) {
        game_object& b = pin_top(
            image(e, top_names[i], &canvas_object, {-330.f + 220.f * i, 800}, {150, 150}, panel_card, top_sprites[i]));
        b.ui().make_button().on_click.push_back(call(top_ops[i]));
        b.anim();
        // Listed twice for two purposes: buttons_top for the highlight, home_sceen for the leave
        // animation set further down.
        home->buttons_top.push_back(&b);
        home->home_sceen.push_back(&b);
    }

    game_object& title = label(e, "title", &canvas_object, {0, 460}, "VOLLEY BRICKS", 104, accent);
    title.anim();
    game_object& subtitle =
        label(e, "subtitle", &canvas_object, {0, 340}, "aim  -  bounce  -  break", 44, {1, 1, 1, 0.7f});
    subtitle.anim();
    home->home_sceen.push_back(&title);
    home->home_sceen.push_back(&subtitle);
    struct mode {
        const char* name;
        const char* text;
        void (Home_manager::*op)();
        float y;
        color c;
    };
    // Rows 200 apart with buttons 160 high leave a gap of 40.
    const mode modes[] = {
        {"level_mode_btn", "LEVELS", &Home_manager::level_btn, 60, accent},
        {"arcade_mode_btn", "ARCADE", &Home_manager::arcade_btn, -140, {0.55f, 0.40f, 0.96f, 1}},
        {"hundred_mode_btn", "100 BALLS", &Home_manager::level_100_btn, -340, {0.99f, 0.55f, 0.30f, 1}}};
    for (const mode& m : modes) {
        game_object& b = button(e, m.name, &canvas_object, {0, m.y}, {640, 160}, m.text, call(m.op), m.c);
        home->home_sceen.push_back(&b);
    }
    game_object& more = button(e, "more_games_btn", &canvas_object, {0, -560}, {400, 100}, "MORE GAMES",
                               call(&Home_manager::more_games), panel_card);
    // The last of ten entries: four top buttons, two texts, three modes and this one. An element
    // added after the loop that walks this list would not get its leave clip.
    home->home_sceen.push_back(&more);

    // The level grid: child 1 the header, child 2 > 0 > 0 holds the top row and the buttons.
    game_object& grid_panel = image(e, "level_selection_panel", &canvas_object, {0, 0}, {4000, 4000}, panel_dim, "");
    // Made first so that it is child 0, which puts the header at index 1 and the content at 2. A
    // new child made before either of them would shift those indices.
    image(e, "grid_bg", &grid_panel, {0, 0}, {1000, 1760}, panel_card);
    game_object& header = ui_object(e, "grid_header", &grid_panel, {0, 790}, {1000, 140});
    header.anim();
    label(e, "grid_title", &header, {0, 0}, "LEVELS", 72);
    button(e, "grid_close_btn", &header, {400, 0}, {110, 110}, "X", call(&Home_manager::close_shop), panel_dim);
    game_object& content = ui_object(e, "grid_content", &grid_panel, {0, -40}, {1000, 1600});
    // The frame is child 0 of the content and the inner object child 0 of the frame; this nesting
    // is what the path 2 > 0 > 0 relies on.
    game_object& frame = ui_object(e, "grid_frame", &content, {0, 0}, {1000, 1600});
    game_object& inner = ui_object(e, "grid_inner", &frame, {0, 0}, {1000, 1600});
    // Made before the grid, so the hint is child 0 of the inner object and the grid child 1.
    game_object& top_row =
        label(e, "grid_hint", &inner, {0, 690}, "Clear a level to open the next", 34, {1, 1, 1, 0.6f});
    top_row.anim();
    game_object& grid = ui_object(e, "grid", &inner, {0, -40}, {1000, 1500});
    grid.anim();
    // Pushed in level order, so level n is at index n - 1 of home->buttons.
    for (int n = 1; n <= level_count; ++n) home->buttons.push_back(&level_button(e, &grid, n, home));
    // "is_play" on the home elements and on the grid's three animated parts means leaving.
    for (game_object* o : home->home_sceen) o->anim().is_play_clip = animator::flag_clip::leave;
    // These three are not in home_sceen, so they need a loop of their own.
    for (game_object* o : {&header, &top_row, &grid}) o->anim().is_play_clip = animator::flag_clip::leave;

    // Loading.
    game_object& loading = image(e, "loading_screen", &canvas_object, {0, 0}, {4000, 4000}, hud_dark, "");
    label(e, "loading_title", &loading, {0, 80}, "LOADING", 70, accent);
    image(e, "loader_track", &loading, {0, -60}, {700, 40}, panel_card);
    // Same place and size as the track, so the track shows wherever the bar is not filled. It
    // starts empty.
    game_object& bar = image(e, "loader_bar", &loading, {0, -60}, {700, 40}, accent, "bar");
    bar.ui().image->fill_amount = 0.f;

    // Exit panel with the rating faces.
    game_object& exit = panel(e, "exit_panel", &canvas_object, "LEAVING ALREADY?", {900, 900});
    game_object& exit_card = *exit.child(0);
    label(e, "rate_hint", &exit_card, {0, 240}, "How do you like the game?", 40);
    // Starts behind the middle face: OKAY has index 2 and so x = -320 + 160 * 2 = 0. At 150
    // against the face's 130 it stands out by 10 on each side.
    game_object& highlight = image(e, "emoji_img", &exit_card, {0, 100}, {150, 150}, gold, "OKAY");
    highlight.ui().rect->raycast_target = false;
    const char* faces[] = {"TERRIBLE", "BAD", "OKAY", "GOOD", "GREAT"};
    for (int i = 0; i < 5; ++i) {
        game_object& f = image(e, ("emoji_" + std::to_string(i)).c_str(), &exit_card, {-320.f + 160.f * i, 100},
                               {130, 130}, {1, 1, 1, 1}, faces[i]);
        // The index passed on is the position in the faces array, 0 for TERRIBLE up to 4 for
        // GREAT, and matches the face's place in home->emoji.
        f.ui().make_button().on_click.push_back([home, i] { home->emoji_btn(i); });
        home->emoji.push_back(&f);
    }
    game_object& thanks = label(e, "thanks", &exit_card, {0, -30}, "Thank you!", 44, gold);
    button(e, "exit_yes_btn", &exit_card, {-180, -280}, {300, 120}, "QUIT", call(&Home_manager::exit_yes),
           {0.98f, 0.36f, 0.58f, 1});
    button(e, "exit_no_btn", &exit_card, {180, -280}, {300, 120}, "PLAY ON", call(&Home_manager::exit_no));

    // Settings.
    game_object& settings_panel = panel(e, "setting_panel", &canvas_object, "SETTINGS", {760, 900});
    auto* settings = settings_panel.add_behaviour<setting_panel_script>();
    game_object& setting_card = *settings_panel.child(0);
    // The on and off buttons of a pair occupy the same spot, so only one of them should be visible
    // at a time. The script gets pointers to all four buttons.
    settings->button_sound_on = &button(e, "button_sound_on", &setting_card, {0, 150}, {520, 120}, "SOUND ON",
                                        [settings] { settings->music_enabled(); });
    settings->button_sound_off = &button(e, "button_sound_off", &setting_card, {0, 150}, {520, 120}, "SOUND OFF",
                                         [settings] { settings->music_disabled(); });
    settings->button_sound_bg_on = &button(e, "button_sound_bg_on", &setting_card, {0, 0}, {520, 120}, "MUSIC ON",
                                           [settings] { settings->music_bg_enabled(); });
    settings->button_sound_bg_off = &button(e, "button_sound_bg_off", &setting_card, {0, 0}, {520, 120}, "MUSIC OFF",
                                            [settings] { settings->music_bg_disabled(); });
    button(e, "help_btn", &setting_card, {0, -150}, {520, 120}, "HOW TO PLAY", call(&Home_manager::help));
    // Closing goes straight to the settings script; unlike in the play scene, no manager is told
    // about it.
    button(e, "setting_close_btn", &setting_card, {0, -300}, {520, 120}, "CLOSE", [settings] { settings->close(); });

    // The panel is the one the play scene uses too; only the close handler differs, here the home
    // manager's.
    game_object& tutorial = build_help_panel(e, &canvas_object, call(&Home_manager::help_close));

    // The shop.
    game_object& shop = build_shop_panel(e, canvas_object);
    // Tabs, skin buttons and the free-coins offer, as in the play scene.
    shop_panel_script* shop_script = &build_shop_ui(e, shop);

    // Wired last, when every object exists. The manager receives plain pointers, so a panel that
    // is renamed or replaced above must be passed on here as well.
    home->setting_panel = &settings_panel;
    home->level_selection_panel = &grid_panel;
    home->shop_panel = &shop;
    home->exit_panel = &exit;
    home->purchase_panel = shop_script->purchase_panel;
    home->notify_panel = shop_script->notify_panel;
    home->tutorial_panel = &tutorial;
    home->loading_screen = &loading;
    home->loader_image = &bar;
    home->emoji_img = &highlight;
    home->thanks = &thanks;
}

}  // namespace vb
