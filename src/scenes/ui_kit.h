#pragma once
// Building blocks for the scenes' UI, in canvas units of the 1080 x 1920 reference canvas
// (scaled by height, so 120 canvas units = 1 world unit of the play view). Every scene builds
// its HUD and panels from these so that all screens share one look.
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

// The scene's canvas: reference 1080 x 1920, matched by height.
game_object& make_canvas(engine& e, const char* name = "Canvas", int sort_order = 0);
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
