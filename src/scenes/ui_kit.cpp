/*
 * Makes the canvases and the common UI pieces from a few layers: ui_object creates a placed rect,
 * image puts a picture on it, and button and panel are built from image and label. The helpers
 * return the object they made, so a caller can go on to parent, pin or wire it.
 */
#include "scenes/ui_kit.h"

#include "frontend/resolution_changer.h"

namespace vb::ui_kit {

game_object& make_canvas(engine& e, const char* name, int sort_order) {
    game_object& o = e.create(name);
    canvas& c = o.ui().make_canvas();
    c.reference_size = {canvas_w, canvas_h};
    c.match = 0.f;
    c.sort_order = sort_order;
    return o;
}

// Both canvases are made whatever the screen, and the changer holds both. The one returned is
// picked from the screen size at this moment, so build the scene's UI under it.
game_object& make_scene_canvases(engine& e) {
    game_object& normal = make_canvas(e);
    game_object& tablet = e.create("mi_canvas");
    canvas& c = tablet.ui().make_canvas();
    c.reference_size = {mi_canvas_w, canvas_h};
    c.match = 1.f;
    auto* changer = normal.add_behaviour<resolution_changer>();
    changer->canvas = &normal;
    changer->mi_canvas = &tablet;
    return resolution_changer::tablet_screen(e.screen_w(), e.screen_h()) ? tablet : normal;
}

namespace {
// Moves the anchor to an edge and takes the same distance off the position, so the object stays
// put at the reference height. With a canvas_h of 1000, y = 450 pinned at 0.5 becomes -50. A
// second call would shift it again.
game_object& pin(game_object& o, float edge) {
    ui_rect& r = *o.ui().rect;
    const vec3 at = o.local_position();
    o.set_local_position({at.x, at.y - edge * canvas_h, at.z});
    r.anchor.y = edge;
    return o;
}
}  // namespace

game_object& pin_top(game_object& o) { return pin(o, 0.5f); }
game_object& pin_bottom(game_object& o) { return pin(o, -0.5f); }

game_object& ui_object(engine& e, const char* name, game_object* parent, vec2 pos, vec2 size, vec2 anchor) {
    game_object& o = e.create(name, parent);
    o.set_local_position({pos.x, pos.y, 0});
    o.ui().make_rect(size, anchor);
    return o;
}

game_object& image(engine& e, const char* name, game_object* parent, vec2 pos, vec2 size, color c, const char* sprite) {
    game_object& o = ui_object(e, name, parent, pos, size);
    o.ui().make_image(sprite, c);
    return o;
}

game_object& label(engine& e, const char* name, game_object* parent, vec2 pos, const std::string& text, float font,
                   color c) {
    // Estimates the width from the byte count: "Play" at font 64 gets 4 * 64 * 0.7 + 40 = 219.2.
    game_object& o = ui_object(e, name, parent, pos, {font * static_cast<float>(text.size()) * 0.7f + 40, font * 1.4f});
    o.ui().make_text(text, font).col = c;
    return o;
}

game_object& button(engine& e, const char* name, game_object* parent, vec2 pos, vec2 size, const std::string& text,
                    std::function<void()> on_click, color c) {
    game_object& o = image(e, name, parent, pos, size, c);
    o.ui().make_button().on_click.push_back(std::move(on_click));
    if (!text.empty()) label(e, "label", &o, {0, 0}, text, size.y * 0.38f);
    o.anim();
    return o;
}

// Returns the dim backdrop, not the card; content for the card goes under its child named "card".
game_object& panel(engine& e, const char* name, game_object* parent, const char* title, vec2 card_size) {
    game_object& p = image(e, name, parent, {0, 0}, {4000, 4000}, panel_dim, "");
    game_object& card = image(e, "card", &p, {0, 0}, card_size, panel_card);
    card.ui().rect->raycast_target = true;
    label(e, "title", &card, {0, card_size.y / 2 - 80}, title, 64);
    p.anim();
    return p;
}

}  // namespace vb::ui_kit
