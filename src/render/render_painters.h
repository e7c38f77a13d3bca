#pragma once
// The sprite painter registry: every sprite name the scenes use is drawn by code from shapes,
// so the game ships no image files. A world painter draws into its object's unit square
// (-0.5..0.5 on both axes, y up) through the object's transform; a UI painter fills its
// element's screen rectangle. A fresh registry knows no names: the game's art registers its own
// at start-up (art/game_art.h), on every renderer it makes.
//
// Names nobody registered still draw: in the world through the fallback function if one was set
// (the game's gives some names a tinted circle or a glowing bar), else as a tinted rounded
// square; in the UI as the plain card (paint::ui_card).
//
// Roles: a world art may carry flags that tell the renderer what the sprite is in the scene, so
// that the renderer compares no names (world_art below): solid blocks whose shards take their
// colour, a base painted into the picture of the sprite that covers it, the room a label inside
// the sprite gets.
//
// Sprite cache: a painter registered with a key function may be drawn once into a texture and
// copied afterwards. The renderer's key already holds the painter, the pixel size, the tint or
// colour, and for UI the fill amount, unit size, button and pressed state; the key function adds
// whatever else the picture depends on (a shape read from the object, a phase of its animation)
// and returns it as a number. A painter that reads time must then quantise what it reads, so
// that one key always gives one picture (see paint::phase_step). No key function: the painter
// is drawn as shapes every frame (particles, pulses, anything reading the object's age).
//
// Traps: the tint multiplies a painter's own colours, so white-based art takes the tint as is.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math.h"
#include "render/render_batch.h"
#include "render/render_text.h"
#include "render/render_tween.h"

namespace vb {

class game_object;

struct world_paint {
    geometry_batch& b;
    text_system* text;
    const game_object& obj;
    xform f;                   // the unit square to pixels
    color tint;                // sprite tint, times any fade
    float px_per_unit;         // world unit to pixels
    float time;                // game seconds
    float age;                 // game seconds since an effect was first seen
    color source{1, 1, 1, 1};  // particles: the colour of what broke
};

struct ui_paint {
    geometry_batch& b;
    text_system* text;
    const game_object& obj;
    vec2 center;    // pixels
    vec2 size;      // pixels
    float unit_px;  // one canvas unit in pixels
    color col;      // image colour, times any fade
    float fill;     // fill amount 0..1, from the left
    float time;     // unscaled seconds
    bool button = false;
    bool pressed = false;
};

using world_painter = void (*)(const world_paint&);
using ui_painter = void (*)(const ui_paint&);
using world_key = uint32_t (*)(const world_paint&);
using ui_key = uint32_t (*)(const ui_paint&);

// The key of a painter whose picture follows from the renderer's key alone.
inline uint32_t still_look(const world_paint&) { return 0; }
inline uint32_t still_ui(const ui_paint&) { return 0; }

class painter_registry {
public:
    painter_registry() = default;  // knows no names

    struct world_art {
        world_painter paint = nullptr;
        world_key key = nullptr;  // null: not cacheable
        // What the sprite is to the renderer beyond its picture; all off for a plain sprite.
        // A block the balls break, counted while no sprite is its parent: shards that appear
        // within 0.3 units of where it stood the frame before take its tint.
        bool solid = false;
        // The shards: world_paint::source is the tint of the nearest solid sprite, white if none.
        bool takes_colour_of_what_broke = false;
        // Its age is tracked from when it is first seen (world_paint::age), and it may draw up to
        // 4 units beyond its square.
        bool effect = false;
        // A covering sprite standing exactly on a base of its own size (both upright, still and
        // opaque, the cover with no sprite parent) hides all of the base but its corners: the
        // base is painted into the cover's cached picture instead of being drawn on its own. A
        // base's art must be cacheable and draw from its tint alone (its key is not asked).
        bool covers_base = false;
        bool bakes_into_owner = false;  // the base
        // A label inside the sprite (a brick's number) fits this share of its width and height.
        vec2 label_room{0.8f, 0.62f};
    };
    struct ui_art {
        ui_painter paint = nullptr;
        ui_key key = nullptr;
        // Paints its whole rectangle in one colour when its fill amount is 1, so any part of it
        // is the same picture at a smaller size: the renderer paints only what the screen shows
        // of it (a full-screen backdrop made far bigger than the screen), and fills a big one
        // on the output with that colour instead of keeping a picture of it.
        bool even = false;
    };
    // For names nobody registered: an art, or one with a null painter for the plain square.
    using world_fallback = world_art (*)(std::string_view name);

    void set_world(std::string name, world_art art) { world_[std::move(name)] = art; }
    void set_world(std::string name, world_painter p, world_key key = nullptr) {
        set_world(std::move(name), world_art{p, key});
    }
    void set_ui(std::string name, ui_painter p, ui_key key = nullptr, bool even = false) {
        ui_[std::move(name)] = {p, key, even};
    }
    void set_world_fallback(world_fallback f) { world_fallback_ = f; }
    world_painter world(std::string_view name) const { return world_art_of(name).paint; }  // never null
    ui_painter ui(std::string_view name) const { return ui_art_of(name).paint; }           // never null
    world_art world_art_of(std::string_view name) const;
    ui_art ui_art_of(std::string_view name) const;
    bool has_world(std::string_view name) const { return world_.find(name) != world_.end(); }
    bool has_ui(std::string_view name) const { return ui_.find(name) != ui_.end(); }

private:
    struct hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, world_art, hash, std::equal_to<>> world_;
    std::unordered_map<std::string, ui_art, hash, std::equal_to<>> ui_;
    world_fallback world_fallback_ = nullptr;
};

// Shared drawing helpers for painters (local units through an xform).
namespace paint {
void circle(geometry_batch& b, const xform& f, vec2 c, float r, rgba col);
void rounded(geometry_batch& b, const xform& f, vec2 c, vec2 half, float r, rgba col);
void poly(geometry_batch& b, const xform& f, std::initializer_list<vec2> pts, rgba col, bool aa = true);
void star(geometry_batch& b, const xform& f, vec2 c, float r_outer, float r_inner, rgba col);
void arc(geometry_batch& b, const xform& f, vec2 c, float r_outer, float r_inner, float a0_deg, float a1_deg, rgba col);
// An animation phase (radians) held to `steps` steps a turn: the step's index (0..steps-1) and, in
// `angle`, the phase it stands for. Painters that animate and are cached draw with `angle` and key
// on the index.
uint32_t phase_step(float radians, int steps, float& angle);
// A frame of the pixel rectangle (center, size) with y up in pixels.
xform rect_frame(vec2 center_px, vec2 size_px);
// The plain UI card: a rounded rectangle in the element's colour, with a lip when a button.
void ui_card(const ui_paint& p);
}  // namespace paint

}  // namespace vb
