#pragma once
// The renderer: draws what the engine's scene holds onto an SDL renderer, once per frame.
//
// Order: letterbox bars; the camera's background (an opaque one on a big output filled in bands
// of one colour, not kept as a picture); world sprites through the main camera
// (sorting order, then creation order); world-space labels (labels under no canvas) on top of
// the world; then every canvas by its sort order, parents before children.
//
// Screen: the output (SDL_GetRendererOutputSize, real pixels on hi-DPI screens) is drawn whole
// when it is at least as tall as the design aspect 9:16 (the scenes fit taller screens
// themselves: the camera grows, the canvas matches the width, the bars stand on its edges) and
// for the one tablet screen the scenes carry a canvas of their own for; a wider output is
// letterboxed to 9:16 with bars left and right. The engine's screen size must be the picture's
// size and pointer positions relative to its top-left corner (letterbox() and to_viewport()
// give both), so that hit tests and the picture agree. Drawing itself only reads the output size.
//
// World labels: the font size is in world units and does not shrink with the parent's scale;
// a label sitting inside its parent's sprite (a brick's number) is shrunk to fit the room the
// parent's art leaves it.
//
// Game rules: the renderer compares no sprite names. What a sprite is in the scene (solid, a
// shard taking the colour of what broke, an effect, a base painted under the sprite covering it)
// comes from the roles its art was registered with (render_painters.h). A fresh renderer knows
// no art: its maker registers the game's (art/game_art.h) on painters().
//
// Speed (the software renderer blends slowly, copies fast): a sprite standing on the base it
// covers (a square brick on its cell) is one picture with the base under it; big cached
// pictures copy their opaque middle without blending. A sprite whose painter has a cache key
// (render_painters.h) is painted once into a texture by SDL and copied afterwards with
// SDL_RenderCopy (sprite_cache below); the rest goes through geometry_batch (few
// SDL_RenderGeometry calls a frame). Textures are made for cached sprites, glyph atlases (and
// their copies tinted in a brick number's colours) and labels whose text is new, and on the
// software output for each further state one of them is first copied in (texture_states.h);
// textures_created() counts them all, so a steady scene must leave it still. The cache empties
// itself when the output size changes or SDL reports lost render targets or a lost device;
// clear_caches() does the same by hand.
//
// Traps: call observe() once per engine frame even when nothing is drawn (headless runs that
// end in a screenshot), or tweens and effects start late. observe() consumes animator triggers.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "render/index_table.h"
#include "render/render_batch.h"
#include "render/render_painters.h"
#include "render/render_text.h"
#include "render/render_tween.h"

namespace vb {

class engine;
class game_object;

// Pictures painted once and copied after: each key (what the picture depends on) holds one
// texture, made by painting into a memory surface through a software SDL renderer of its own,
// then SDL_CreateTextureFromSurface on the output's renderer.
//
// Edges: SDL blends onto the transparent surface, which leaves premultiplied colour; the colour
// is divided back by alpha before the texture is made, so copying it with SDL_BLENDMODE_BLEND
// gives what painting onto the output would have given (no dark fringes).
//
// Placement: the picture is painted with its origin on a pixel corner and copied to whole pixels,
// so an origin moves by at most half a pixel; sizes are kept to quarter pixels.
// Bounded: a new picture first pushes out the least recently used ones not drawn this frame;
// one that still does not fit within max_entries and max_bytes is not made (draw() returns
// false and the caller paints it on the output), so the cache never holds more than its bound
// and never makes a picture only to let it go.
//
// States (software output): a picture copied faded or scaled, as well as whole, gets a texture for
// each of these states (texture_states.h), painted again when first needed and counted in its
// bytes, so that no copy makes SDL map its blit again. A scaled copy that would cross the
// output's edge is clipped here first: SDL would scale it into a temporary surface of its own.
//
// Memory: a picture bigger than scratch_keep_px is painted straight into its own texture's
// pixels (a streaming texture, locked), so no scratch surface as big as the screen is ever made
// beside it; smaller ones share one scratch surface.
//
// Opaque middle (software output): a picture copied whole is copied as its blended rim and its
// opaque middle unblended. A middle whose rows (or columns) each hold one colour (a bar, a wall's
// gradient) is kept as a tile of its first columns (rows), laid over it in plain copies, and one
// all of one colour (a bar) is filled, so its pixels are not held twice; another middle is a copy
// of its own, except in a big picture, which is then copied whole, blended.
class sprite_cache {
public:
    static constexpr size_t max_entries = 2048;
    // A full screen's worth at 1080x1920 (8 MB), several at 540x960, where a frame's pictures
    // all fit. At 1080x1920 a screen of many pictures (the level grid, the shop) paints what no
    // longer fits straight onto the output: slower there, but the game keeps within 64 MB with
    // the window's own buffer, the glyph atlases and the music on top.
    static constexpr size_t max_bytes = size_t{8} << 20;

    struct key {
        uint64_t w[4] = {0, 0, 0, 0};
        bool operator==(const key& o) const {
            return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2] && w[3] == o.w[3];
        }
    };
    // Paints the picture with its origin at `origin` (pixels) into `b`; text through `text`.
    struct paint_fn {
        void* ctx;
        void (*fn)(void* ctx, geometry_batch& b, text_system* text, vec2 origin);
    };

    sprite_cache(SDL_Renderer* out, uint64_t& textures_created);
    ~sprite_cache();
    sprite_cache(const sprite_cache&) = delete;
    sprite_cache& operator=(const sprite_cache&) = delete;

    // Copies the picture of `k` with its origin at `at`, rotated by `angle_deg` (clockwise on
    // screen) about it, its alpha times `alpha`; paints it first when it is new. `opaque` pictures
    // are copied without blending. False when the picture cannot be cached (too big): paint it.
    // `scale` grows the copy about the origin (a passing effect: the copy is not repainted).
    template <class Paint>
    bool draw(key k, vec2 at, float angle_deg, uint8_t alpha, bool opaque, Paint&& paint, float scale = 1.f) {
        using fn_t = std::remove_reference_t<Paint>;
        auto call = [](void* c, geometry_batch& b, text_system* t, vec2 o) { (*static_cast<fn_t*>(c))(b, t, o); };
        return draw_with(k, at, angle_deg, alpha, opaque,
                         paint_fn{const_cast<void*>(static_cast<const void*>(&paint)), call}, scale);
    }

    void end_frame();
    void clear();
    size_t size() const { return entries_.size(); }
    uint64_t copies() const { return copies_; }

private:
    struct key_hash {
        size_t operator()(const key& k) const;
    };
    struct entry {
        SDL_Texture* texture = nullptr;    // null: the picture is empty
        int x0 = 0, y0 = 0, w = 0, h = 0;  // the texture's corner from the snapped origin, its size
        // The state `texture` is copied in (faded: bit 0, scaled: bit 1; -1 before its first
        // copy), and the same picture for the other states it is copied in.
        int texture_state = -1;
        SDL_Texture* states[4] = {nullptr, nullptr, nullptr, nullptr};
        SDL_Rect inner{0, 0, 0, 0};  // opaque middle, copied unblended (software output only)
        // The opaque middle on a texture of its own that never blends: switching one texture's
        // blend mode to and fro makes the software renderer map its blit again, on the heap,
        // at every copy.
        SDL_Texture* inner_texture = nullptr;
        // When the middle's rows (or columns) are each one colour, inner_texture is only a tile
        // of it, tile_w x tile_h, its first tile_span columns (rows), laid over it side by side;
        // 0 x 0 when it is a copy of the whole middle. A middle all of one colour has no texture:
        // it is filled with inner_colour (ARGB).
        int tile_w = 0, tile_h = 0;
        bool inner_fill = false;
        uint32_t inner_colour = 0;
        size_t bytes = 0;
        uint64_t used = 0;
        std::list<key>::iterator order;
    };
    bool draw_with(key k, vec2 at, float angle_deg, uint8_t alpha, bool opaque, paint_fn paint, float scale);
    // Paints the picture into `e` (its texture is the caller's); false when it cannot be made.
    // `whole_only`: no separate middle (a copy for another state).
    bool make(vec2 phase, bool opaque, paint_fn paint, entry& e, bool whole_only = false);
    // The texture of `e` for copies in `state` (faded: bit 0, scaled: bit 1); e's own when it
    // cannot be made.
    SDL_Texture* texture_in(entry& e, int state, bool cached, bool opaque, paint_fn paint);
    static void destroy_textures(entry& e);
    // Paints a picture measured as `e` (x0, y0, w, h set) into `dst` (w x h, ARGB8888, clear),
    // through `b` and `t` on `r`, a software renderer drawing into `dst`; then straightens it.
    void paint_into(SDL_Surface* dst, SDL_Renderer* r, geometry_batch& b, text_system* t, vec2 phase, bool opaque,
                    paint_fn paint, entry& e);
    bool make_in_texture(vec2 phase, bool opaque, paint_fn paint, entry& e);
    void make_inner(SDL_Surface* pic, entry& e);
    // Makes e's middle a tile when its rows or its columns are each one colour and the tile is
    // smaller than the middle (false if not).
    bool make_tile(SDL_Surface* pic, entry& e);
    // A tile's columns (rows): few copies a middle, and a small fraction of a long middle's pixels.
    static constexpr int tile_span = 256;
    // Room for `bytes` more: pictures not drawn this frame go, least recently used first. False
    // when the rest was all drawn this frame and there is still no room.
    bool room_for(size_t bytes);
    bool ensure_scratch(int w, int h);
    static SDL_Rect opaque_inside(const SDL_Surface* pic);
    // Pictures this big or more are split into an opaque middle and a blended rim.
    static constexpr int64_t split_min_px = 1000;
    // Pictures bigger than this are painted in their own texture; the scratch never grows past it.
    static constexpr int64_t scratch_keep_px = 512 * 512;
    void drop(std::unordered_map<key, entry, key_hash>::iterator it);

    SDL_Renderer* out_;
    bool split_ = false;
    uint64_t& created_;
    std::unordered_map<key, entry, key_hash> entries_;
    std::list<key> order_;  // most recently used first
    size_t bytes_ = 0;
    uint64_t frame_ = 0, copies_ = 0;
    // Where pictures are painted.
    SDL_Surface* scratch_ = nullptr;
    SDL_Renderer* scratch_renderer_ = nullptr;
    std::unique_ptr<geometry_batch> scratch_batch_;
    std::unique_ptr<text_system> scratch_text_;
};

class renderer {
public:
    static constexpr int design_w = 9;
    static constexpr int design_h = 16;

    explicit renderer(SDL_Renderer* r);  // borrowed; must outlive this
    ~renderer();
    renderer(const renderer&) = delete;
    renderer& operator=(const renderer&) = delete;

    // The screen the scenes fit themselves to whole although it is wider than 9:16.
    static constexpr int tablet_w = 1536;
    static constexpr int tablet_h = 2048;

    // The picture in an output of w x h pixels: the whole output when it is 9:16 or taller, or
    // exactly tablet_w x tablet_h; otherwise the full-height 9:16 rectangle, centred.
    static SDL_Rect letterbox(int out_w, int out_h);
    // An output pixel to the picture's pixels (the engine's pointer space).
    static vec2 to_viewport(const SDL_Rect& viewport, vec2 output_px) {
        return {output_px.x - static_cast<float>(viewport.x), output_px.y - static_cast<float>(viewport.y)};
    }

    // Once per engine frame: tweens, pressed buttons, the colours particles take.
    void observe(engine& e);
    // The whole output for the scene as it stands. Does not present.
    void draw(engine& e);

    painter_registry& painters() { return painters_; }
    // Forgets every cached picture and text texture (they are made again when next drawn). For
    // the window code when the renderer lost its textures; the renderer also does it by itself
    // on SDL_RENDER_TARGETS_RESET / SDL_RENDER_DEVICE_RESET and when the output size changes.
    void clear_caches();
    size_t cached_sprites() const { return cache_.size(); }
    const tween_player& tweens() const { return tweens_; }
    // Every texture this renderer has made, since construction.
    uint64_t textures_created() const { return textures_created_; }
    bool text_ok() const { return text_.ok(); }
    uint64_t triangles() const { return batch_.triangles(); }
    // SDL draw calls: geometry batches sent and cached pictures copied.
    uint64_t draw_calls() const { return batch_.draw_calls() + cache_.copies() + text_.copies(); }

    static constexpr color bar_color{0.02f, 0.02f, 0.035f, 1};

private:
    struct ui_xf {
        vec2 o;   // pixel of canvas point (0, 0)
        float s;  // pixels per canvas unit
        vec2 operator()(vec2 u) const { return {o.x + u.x * s, o.y - u.y * s}; }
    };
    void draw_world(engine& e, const SDL_Rect& vp);
    // An opaque background this big or more (pixels) is filled in bands instead of cached.
    static constexpr int64_t banded_background_min_px = 1024 * 1024;
    void draw_background_bands(const SDL_Rect& vp, rgba top, rgba bottom);
    // An even art this big or more (pixels) is filled on the output instead of cached; smaller
    // ones keep their cached picture and its soft edges.
    static constexpr float flat_fill_min_px = 512.f * 512.f;
    void fill_flat(vec2 center, vec2 size, rgba c);
    void draw_world_labels(engine& e, const SDL_Rect& vp, float ppu, vec3 cam);
    void draw_canvas(game_object& root, const SDL_Rect& vp, float time);
    void walk_ui(game_object& o, vec2 parent_center, vec2 parent_size, ui_xf xf, float alpha, float time);
    void draw_element(game_object& o, vec2 center_px, vec2 size_px, float unit_px, float alpha, float time,
                      bool& pressed, bool& disabled);
    xform sprite_frame(const game_object& o, float ppu, vec3 cam, const SDL_Rect& vp) const;
    bool overlay_at_rest(const game_object& o) const;
    // `under`: art painted first into the same picture, in `under_tint` (the base it covers).
    bool draw_cached(const painter_registry::world_art& art, const world_paint& p, float fade, float swell,
                     const painter_registry::world_art* under = nullptr, color under_tint = {});
    bool draw_cached(const painter_registry::ui_art& art, const ui_paint& p, float fade);
    static int SDLCALL on_event(void* self, SDL_Event* e);
    bool is_pressed(const game_object& button) const;

    SDL_Renderer* r_;
    uint64_t textures_created_ = 0;
    geometry_batch batch_;
    text_system text_;
    sprite_cache cache_;
    int out_w_ = 0, out_h_ = 0;
    std::atomic<bool> lost_{false};
    painter_registry painters_;
    tween_player tweens_{painters_};

    // Per frame, reused: steady frames allocate nothing here.
    SDL_Rect vp_{0, 0, 1, 1};  // the letterbox of the frame being drawn
    std::vector<game_object*> sprites_, labels_, canvases_;
    struct sort_item {
        int order;
        uint32_t seq;  // collection order: equal orders keep it
        game_object* o;
    };
    std::vector<sort_item> sorting_;
    std::vector<painter_registry::world_art> sprite_art_;  // the art of each of sprites_
    // Covering sprites by where they stand (sorted by spot, then sprite index); for each sprite
    // the index of the base painted into its picture, or -1, and whether it is such a base.
    struct cover_at {
        uint64_t spot;
        uint32_t sprite;
    };
    std::vector<cover_at> covers_at_;
    std::vector<int32_t> base_of_;
    std::vector<uint8_t> baked_;
    // The opaque background's bands of one colour, for the height and colours they were made for.
    struct band {
        int first_row;
        int rows;
        rgba col;
    };
    std::vector<band> bands_;
    int bands_h_ = -1;
    uint64_t bands_key_ = 0;
    // Pointer state for the pressed look.
    uint64_t pressed_button_ = 0;
    bool pointer_held_ = false;
    vec2 pointer_px_{};
    // Solid sprites of the last observed frame, for the colour of their shards.
    struct solid_spot {
        vec2 at;
        color tint;
    };
    std::vector<solid_spot> solids_now_, solids_before_;
    struct shard_color {
        color tint;
        uint64_t seen;
    };
    index_table<shard_color> shard_colors_;  // by creation index
};

// A renderer that draws into memory (tests, benchmarks, headless screenshots). Needs no video
// subsystem.
class software_target {
public:
    software_target(int w, int h);
    ~software_target();
    software_target(const software_target&) = delete;
    software_target& operator=(const software_target&) = delete;
    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* sdl() const { return renderer_; }
    int w() const { return surface_ ? surface_->w : 0; }
    int h() const { return surface_ ? surface_->h : 0; }
    // The pixel at (x, y) of what was drawn last (after the batch was flushed), alpha 255.
    rgba pixel(int x, int y) const;
    // The pixels themselves, current once the renderer is flushed (SDL_RenderFlush).
    SDL_Surface* surface() const { return surface_; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Reads the renderer's output back and writes it as a PNG; false with a reason on failure.
// Opaque unless told to keep the alpha (a window's back buffer has none worth keeping; an
// icon drawn on a transparent target has).
enum class png_alpha { opaque, keep };
bool save_png(SDL_Renderer* r, const std::string& path, std::string* why = nullptr,
              png_alpha alpha = png_alpha::opaque);

}  // namespace vb
