#pragma once
// Building blocks for the scenes' UI, in canvas units of the 1080 x 1920 reference canvas.
// The canvas is scaled by width: on a 9:16 screen 120 canvas units are 1 world unit of the play
// view; a taller screen gives the canvas more height, so what belongs to the top or the bottom
// edge is anchored there (pin_top / pin_bottom) rather than placed from the centre. Every scene
// builds its HUD and panels from these so that all screens share one look.
#include <functional>
#include <string>

#include "engine/engine.h"

namespace vb::ui_kit {

inline constexpr float canvas_w = 1080.f;
inline constexpr float canvas_h = 1920.f;

inline constexpr color hud_dark{0.07f, 0.08f, 0.12f, 1};
inline constexpr color panel_dim{0, 0, 0, 0.6f};
inline constexpr color panel_card{0.13f, 0.15f, 0.22f, 1};
inline constexpr color accent{0.30f, 0.78f, 0.96f, 1};
inline constexpr color gold{1, 0.84f, 0.1f, 1};
inline constexpr color text_white{1, 1, 1, 1};

// A canvas: reference 1080 x 1920, matched by width.
game_object& make_canvas(engine& e, const char* name = "Canvas", int sort_order = 0);
// The tablet canvas "mi_canvas": reference 1440 x 1920 (3:4), matched by height, so that the
// 1536 x 2048 screen shows the 1080 x 1920 layout whole with room at the sides.
inline constexpr float mi_canvas_w = 1440.f;
// A scene's two canvases, "Canvas" and "mi_canvas", with resolution_changer on "Canvas" to
// show one of them when the scene starts. Returns the one the scene's UI is to be built in: the
// one resolution_changer will show for the engine's screen size at the time of the call (the
// other stays empty).
game_object& make_scene_canvases(engine& e);
// Moves a UI object's anchor to its parent's top (bottom) edge and its position with it, so that
// it stands where it stood on a 1920-unit-high parent and keeps its distance from that edge on
// a taller one. The parent must stretch (or be the canvas).
game_object& pin_top(game_object& o);
game_object& pin_bottom(game_object& o);
game_object& ui_object(engine& e, const char* name, game_object* parent, vec2 pos, vec2 size, vec2 anchor = {});
game_object& image(engine& e, const char* name, game_object* parent, vec2 pos, vec2 size, color c,
                   const char* sprite = "rounded");
game_object& label(engine& e, const char* name, game_object* parent, vec2 pos, const std::string& text, float font,
                   color c = text_white);
// A button with a centred caption (child "label") and an animator for the press tweens.
game_object& button(engine& e, const char* name, game_object* parent, vec2 pos, vec2 size, const std::string& text,
                    std::function<void()> on_click, color c = accent);
// A full-screen dimmed panel whose child 0 is the card ("card") with its title.
game_object& panel(engine& e, const char* name, game_object* parent, const char* title, vec2 card_size);

}  // namespace vb::ui_kit
