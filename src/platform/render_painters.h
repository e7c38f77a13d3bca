#pragma once
// The sprite painter registry: every sprite name the scenes use is drawn by code from shapes,
// so the game ships no image files. A world painter draws into its object's unit square
// (-0.5..0.5 on both axes, y up) through the object's transform; a UI painter fills its
// element's screen rectangle.
//
// Names nobody registered still draw: in the world a tinted circle (names with "ball", "dot",
// "coin" or "ring"), a glowing bar ("beam", "laser", "line") or a rounded square; in the UI a
// tinted rounded rectangle. Others may register their own names at start-up.
//
// Traps: the tint multiplies a painter's own colours, so white-based art takes the tint as is;
// a brick's face at its centre is exactly its tint (the colour tests probe it).
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/math.h"
#include "platform/render_batch.h"
#include "platform/render_text.h"
#include "platform/render_tween.h"

namespace vb {

class game_object;

struct world_paint {
    geometry_batch& b;
    text_system* text;
    const game_object& obj;
    xform f;            // the unit square to pixels
    color tint;         // sprite tint, times any fade
    float px_per_unit;  // world unit to pixels
    float time;         // game seconds
    float age;          // game seconds since an effect was first seen
    color source{1, 1, 1, 1};  // particles: the colour of what broke
};

struct ui_paint {
    geometry_batch& b;
    text_system* text;
    const game_object& obj;
    vec2 center;     // pixels
    vec2 size;       // pixels
    float unit_px;   // one canvas unit in pixels
    color col;       // image colour, times any fade
    float fill;      // fill amount 0..1, from the left
    float time;      // unscaled seconds
    bool button = false;
    bool pressed = false;
};

using world_painter = void (*)(const world_paint&);
using ui_painter = void (*)(const ui_paint&);

class painter_registry {
public:
    painter_registry();  // with the game's art

    void set_world(std::string name, world_painter p) { world_[std::move(name)] = p; }
    void set_ui(std::string name, ui_painter p) { ui_[std::move(name)] = p; }
    world_painter world(std::string_view name) const;  // never null
    ui_painter ui(std::string_view name) const;        // never null

private:
    struct hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, world_painter, hash, std::equal_to<>> world_;
    std::unordered_map<std::string, ui_painter, hash, std::equal_to<>> ui_;
};

// Shared drawing helpers for painters (local units through an xform).
namespace paint {
void circle(geometry_batch& b, const xform& f, vec2 c, float r, rgba col);
void rounded(geometry_batch& b, const xform& f, vec2 c, vec2 half, float r, rgba col);
void poly(geometry_batch& b, const xform& f, std::initializer_list<vec2> pts, rgba col, bool aa = true);
void star(geometry_batch& b, const xform& f, vec2 c, float r_outer, float r_inner, rgba col);
void arc(geometry_batch& b, const xform& f, vec2 c, float r_outer, float r_inner, float a0_deg, float a1_deg, rgba col);
// A frame of the pixel rectangle (center, size) with y up in pixels.
xform rect_frame(vec2 center_px, vec2 size_px);
// The plain UI card: a rounded rectangle in the element's colour, with a lip when a button.
void ui_card(const ui_paint& p);
}  // namespace paint

// The front end's icons (top buttons, level cards, locks, stars, rating faces).
void register_icon_painters(painter_registry& r);

}  // namespace vb
