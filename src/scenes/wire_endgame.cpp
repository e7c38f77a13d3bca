#include "scenes/play_wiring.h"

#include <string>
#include <string_view>

#include "endgame/End_Game_manager.h"
#include "endgame/coin_slider.h"
#include "endgame/extimation.h"
#include "endgame/star_manager.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "scenes/play_templates.h"
#include "scenes/ui_kit.h"

namespace vb {

namespace {

using namespace ui_kit;

// Points one coin task needs: a few arcade losses or a couple of good levels.
constexpr float coin_task_points = 6000.f;

// The star bar sits along the bottom edge of the level HUD's top bar.
constexpr float top_bar_bottom_y = canvas_h / 2 - play_layout::top_bar_h;
constexpr vec2 star_bar_pos{60, top_bar_bottom_y + 26};
constexpr vec2 star_bar_size{420, 18};
constexpr vec2 star_size{52, 52};

// The coin task bar stands above the card of each panel that holds it.
constexpr float coin_bar_above_card = 90.f;
constexpr vec2 coin_bar_size{640, 30};
constexpr vec2 marker_size{64, 64};
constexpr float marker_lift = 58.f;
constexpr float marker_label_lift = 46.f;
constexpr color bar_track{0.2f, 0.22f, 0.3f, 1};

game_object* need(engine& e, std::string_view name) {
    game_object* o = e.find_including_inactive(name);
    if (!o) log_line("wire_endgame: no object " + std::string(name));
    return o;
}

void build_star_bar(engine& e, game_object& level_view, game_manager* gm) {
    game_object& bar =
        ui_kit::pin_top(image(e, "star_bar", &level_view, star_bar_pos, star_bar_size, bar_track, "slider_track"));
    ui_slider& s = bar.ui().make_slider(0, 1, 0);
    s.interactable = false;
    auto* stars = bar.add_behaviour<star_manager>();
    stars->manager = gm;
    stars->slider = &bar;
    // Left end, middle and right end: the first star comes with the first hit, the third at
    // the bar's end.
    game_object** slots[] = {&stars->star1, &stars->star2, &stars->star3};
    for (int i = 0; i < 3; ++i) {
        const std::string n = "star" + std::to_string(i + 1);
        const float x = star_bar_size.x * (0.5f * static_cast<float>(i) - 0.5f);
        *slots[i] = &image(e, n.c_str(), &bar, {x, 0}, star_size, gold, "blank_star");
    }
}

game_object& task_marker(engine& e, const char* name, game_object& bar, float x) {
    game_object& m = image(e, name, &bar, {x, marker_lift}, marker_size, text_white, "coin");
    label(e, "text", &m, {0, marker_label_lift}, "x10", 30);
    return m;
}

void build_coin_bar(engine& e, game_object* panel) {
    if (!panel || !panel->child(0) || !panel->child(0)->ui_if() || !panel->child(0)->ui_if()->rect) return;
    const float card_top = panel->child(0)->ui_if()->rect->size.y / 2;
    game_object& bar =
        image(e, "coin_slider", panel, {0, card_top + coin_bar_above_card}, coin_bar_size, bar_track, "slider_track");
    ui_slider& s = bar.ui().make_slider(0, coin_task_points, 0);
    s.interactable = false;
    auto* task = bar.add_behaviour<coin_slider>();
    task->half_score = &task_marker(e, "half_score", bar, 0);
    task->full_score = &task_marker(e, "full_score", bar, coin_bar_size.x / 2);
    task->task_images = {"coin", "booster_reducer", "booster_ten"};  // by icon kind
    // A showing pays rewards, so the panel must be off when the build ends; its own controller
    // would only switch it off at its start, after the bar had already been shown once.
    panel->set_active(false);
}

template <class Op>
void bind(engine& e, std::string_view button_name, End_Game_manager* end, Op op) {
    game_object* o = need(e, button_name);
    if (!o || !end) return;
    ui_parts& u = o->ui();
    if (!u.button) u.make_button();
    u.button->on_click.push_back([end, op] { (end->*op)(); });
}

}  // namespace

void wire_endgame(engine& e) {
    game_object* manager_object = need(e, "game_manager");
    game_manager* gm = manager_object ? manager_object->get_behaviour<game_manager>() : nullptr;
    game_object* border = need(e, "Game_over_border");
    End_Game_manager* end = border ? border->get_behaviour<End_Game_manager>() : nullptr;

    bind(e, "coin_btn", end, &End_Game_manager::coin_to_continue);
    bind(e, "watch_video_btn", end, &End_Game_manager::watch_video);

    if (game_object* level_view = need(e, "level_view")) build_star_bar(e, *level_view, gm);

    for (const char* panel : {"level_complete_panel", "game_over_panel_level", "game_over_panel_arcade"})
        build_coin_bar(e, need(e, panel));

    // The marker follows an anchor placed so that it stays where the board layout wants it.
    if (game_object* marker = need(e, "estimate_object")) {
        game_object& anchor = e.create("estimate_end");
        anchor.set_position({0, play_layout::estimate_y - extimation::height_above_end, play_layout::plane_z});
        marker->add_behaviour<extimation>()->end = &anchor;
    }
}

}  // namespace vb
