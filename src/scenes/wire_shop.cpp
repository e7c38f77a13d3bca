#include "scenes/wire_shop.h"

#include <functional>
#include <string>

#include "engine/engine.h"
#include "scenes/play_wiring.h"
#include "scenes/ui_kit.h"
#include "shooting/Line_manager.h"
#include "shooting/slider_script.h"
#include "shop/shop_panel_script.h"

namespace vb {

namespace {

// Canvas units, the shop panel's centre being the canvas centre (its card is 960 x 1500).
constexpr float tab_y = 540.f;
constexpr vec2 tab_button_size{420, 100};
constexpr float tab_button_x = 220.f;
constexpr float content_y = -40.f;
constexpr vec2 content_size{900, 1000};
constexpr vec2 skin_button_size{380, 170};
constexpr float skin_column_x = 200.f;
constexpr float skin_first_row_y = 380.f;
constexpr float skin_row_step = 190.f;
constexpr vec2 dialog_size{700, 500};
constexpr vec2 small_dialog_size{700, 400};

using namespace ui_kit;

const color card = panel_card;
const color dark{0.08f, 0.09f, 0.14f, 1};
const color selected_tab = accent;
const color unselected_tab{0.20f, 0.24f, 0.33f, 1};
const color white = text_white;

// The skins' pictures: sprite "ball_N", tinted like the ball of the play scene (skins 3 to 5).
const color skin_tints[10] = {
    white, white, {1.f, 0.45f, 0.45f, 1}, {0.45f, 1.f, 0.55f, 1}, {0.55f, 0.65f, 1.f, 1}, white, white, white,
    white, white};

// A picture that lets touches through to what is under it.
game_object& picture(engine& e, const char* name, game_object* parent, vec2 pos, vec2 size, color c,
                     const char* sprite) {
    game_object& o = image(e, name, parent, pos, size, c, sprite);
    o.ui().rect->raycast_target = false;
    return o;
}

// A dialog made by the scene is moved to the panel's end; a missing one is made there.
game_object& dialog(engine& e, game_object*& field, const char* name, game_object& panel, vec2 size) {
    if (field) {
        // Last child of the panel: drawn over the tabs and hit before them.
        field->set_parent(&panel, false);
    } else {
        field = &image(e, name, &panel, {0, 0}, size, card);
        field->set_active(false);
    }
    return *field;
}

// Skin button n: the frame, child 0 the picture, child 1 the badge (with its price) and tick.
game_object& skin_button(engine& e, shop_panel_script* s, game_object& content, int n) {
    const int row = (n - 1) / 2;
    const float x = (n % 2 == 1) ? -skin_column_x : skin_column_x;
    game_object& b = button(
        e, ("skin_btn_" + std::to_string(n)).c_str(), &content,
        {x, skin_first_row_y - skin_row_step * static_cast<float>(row)}, skin_button_size, "",
        [s, n] { s->ball_btn(n); }, white);
    b.ui().image->sprite = "uncheck_ball";
    picture(e, "picture", &b, {-110, 0}, {130, 130}, skin_tints[n - 1], ("ball_" + std::to_string(n)).c_str());
    game_object& status = ui_object(e, "status", &b, {80, 0}, {200, 130});
    const bool video = n == shop_panel_script::video_skin;
    game_object& badge = picture(e, "price_badge", &status, {0, 0}, {180, 70}, video ? accent : gold,
                                 video ? "video_badge" : "coin_badge");
    label(e, "price", &badge, {0, 0}, video ? "VIDEO" : shop_panel_script::skin_dialog_text(n), 34, dark);
    picture(e, "tick", &status, {0, 0}, {70, 70}, accent, "tick").set_active(false);
    return b;
}

}  // namespace

shop_panel_script& build_shop_ui(engine& e, game_object& panel) {
    shop_panel_script* s = panel.get_behaviour<shop_panel_script>();
    if (!s) s = panel.add_behaviour<shop_panel_script>();
    if (panel.child_count() != 1)
        log_line("shop panel '" + panel.name + "' has " + std::to_string(panel.child_count()) +
                 " children before its build, not just its card: its animated parts will be off");

    // Child 1, part A: the bar behind the tab buttons.
    picture(e, "tab_bar", &panel, {0, tab_y}, {900, 120}, dark, "rounded").anim();

    // Children 2 to 5, parts B: each tab button in its two looks. Both looks of a tab run the
    // same switch, so pressing the tab already shown replays it.
    auto to_balls = [s] { s->ball_disable(); };
    auto to_coins = [s] { s->coin_disable(); };
    s->ball_btn_enable =
        &button(e, "ball_btn_enable", &panel, {-tab_button_x, tab_y}, tab_button_size, "BALLS", to_balls, selected_tab);
    s->ball_btn_disable = &button(e, "ball_btn_disable", &panel, {-tab_button_x, tab_y}, tab_button_size, "BALLS",
                                  to_balls, unselected_tab);
    s->coin_btn_enable =
        &button(e, "coin_btn_enable", &panel, {tab_button_x, tab_y}, tab_button_size, "COINS", to_coins, selected_tab);
    s->coin_btn_disable = &button(e, "coin_btn_disable", &panel, {tab_button_x, tab_y}, tab_button_size, "COINS",
                                  to_coins, unselected_tab);

    // Child 6: the ball tab; the first five skin buttons are parts C.
    s->ball_panel = &ui_object(e, "ball_panel", &panel, {0, content_y}, content_size);
    game_object& ball_view = ui_object(e, "ball_view", s->ball_panel, {0, 0}, content_size);
    game_object& ball_content = ui_object(e, "ball_content", &ball_view, {0, 0}, content_size);
    s->button_list.clear();
    for (int n = 1; n <= 10; ++n) s->button_list.push_back(&skin_button(e, s, ball_content, n));
    s->check_ball = "check_ball";
    s->uncheck_ball = "uncheck_ball";

    // Child 7: the coin tab; its four items are parts D.
    s->coin_panel = &ui_object(e, "coin_panel", &panel, {0, content_y}, content_size);
    game_object& coin_view = ui_object(e, "coin_view", s->coin_panel, {0, 0}, content_size);
    game_object& coin_content = ui_object(e, "coin_content", &coin_view, {0, 0}, content_size);
    picture(e, "coin_offer_icon", &coin_content, {0, 250}, {220, 220}, gold, "coin").anim();
    label(e, "coin_offer_title", &coin_content, {0, 80}, "FREE COINS", 64).anim();
    label(e, "coin_offer_text", &coin_content, {0, -10}, "watch a video, get 30 coins", 36, accent).anim();
    button(e, "free_coins_btn", &coin_content, {0, -160}, {520, 130}, "WATCH VIDEO", [s] { s->watch_video(); });

    // The dialogs, in front of the tabs.
    game_object& purchase = dialog(e, s->purchase_panel, "purchase_panel", panel, dialog_size);
    s->display_image = &picture(e, "display_image", &purchase, {0, 120}, {170, 170}, white, "ball_1");
    s->discription_img = &picture(e, "discription_img", &purchase, {0, -20}, {220, 80}, gold, "coin_badge");
    s->discription_text = &label(e, "discription_text", &purchase, {0, -20}, "", 40, dark);
    s->buy_btn = &button(e, "buy_btn", &purchase, {-150, -170}, {260, 100}, "BUY", [s] { s->buy_button(); });
    button(
        e, "purchase_close_btn", &purchase, {150, -170}, {260, 100}, "CLOSE", [s] { s->close(s->purchase_panel); },
        unselected_tab);

    game_object& notify = dialog(e, s->notify_panel, "notify_panel", panel, small_dialog_size);
    label(e, "notify_text", &notify, {0, 60}, "Not enough coins!", 48);
    button(e, "notify_close_btn", &notify, {0, -110}, {260, 100}, "OK", [s] { s->close(s->notify_panel); });

    // The message sits at the panel's centre, which is where a failed check puts it (the
    // world origin), so the offline message does not jump.
    game_object& video = dialog(e, s->video_panel, "video_panel", panel, small_dialog_size);
    s->video_panel_text = &label(e, "video_panel_text", &video, {0, 0}, "", 38);
    label(e, "waiting_text", s->video_panel_text, {0, -60}, "please wait", 34, accent);
    s->video_btn = &button(e, "video_btn", &video, {0, -140}, {300, 90}, "WATCH", [s] { s->TryAgain(); });
    button(
        e, "video_close_btn", &video, {300, 150}, {80, 80}, "X", [s] { s->close(s->video_panel); }, unselected_tab);
    return *s;
}

void wire_slider(game_object& slider_object) {
    slider_script* script = slider_object.get_behaviour<slider_script>();
    ui_parts* u = slider_object.ui_if();
    if (!script || !u || !u->slider) return;
    u->slider->on_begin_drag.push_back([script] { script->on_begin_drag(); });
    u->slider->on_drag.push_back([script] { script->on_drag(); });
    u->slider->on_end_drag.push_back([script] { script->on_end_drag(); });
}

game_object& build_shop_panel(engine& e, game_object& canvas) {
    game_object& shop = panel(e, "shop_panel", &canvas, "SHOP", {960, 1500});
    auto* script = shop.add_behaviour<shop_panel_script>();
    game_object& shop_card = *shop.child(0);
    script->purchase_panel = &image(e, "purchase_panel", &shop_card, {0, 0}, dialog_size, panel_card);
    script->notify_panel = &image(e, "notify_panel", &shop_card, {0, 0}, small_dialog_size, panel_card);
    script->video_panel = &image(e, "video_panel", &shop_card, {0, 0}, small_dialog_size, panel_card);
    for (game_object* p : {script->purchase_panel, script->notify_panel, script->video_panel}) p->set_active(false);
    button(e, "shop_close_btn", &shop_card, {0, -650}, {400, 110}, "CLOSE", [script] { script->shop_panel_close(); });
    return shop;
}

void wire_shop(engine& e) {
    if (game_object* panel = e.find("shop_panel")) build_shop_ui(e, *panel);

    game_object* slider_object = e.find("slider");
    slider_script* slider = slider_object ? slider_object->get_behaviour<slider_script>() : nullptr;
    if (!slider) return;
    wire_slider(*slider_object);
    game_object* line = e.find("Line_manager");
    slider->manager = line ? line->get_behaviour<Line_manager>() : nullptr;
    slider->ball = e.find("ball");
    // The aim point runs along the bottom line.
    slider->game_over = e.find("Game_over_border");
}

}  // namespace vb
