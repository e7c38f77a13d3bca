#pragma once
// The renderer: draws what the engine's scene holds onto an SDL renderer, once per frame.
//
// Order: letterbox bars; the camera's background; world sprites through the main camera
// (sorting order, then creation order); world-space labels (labels under no canvas) on top of
// the world; then every canvas by its sort order, parents before children.
//
// Screen: the output (SDL_GetRendererOutputSize, real pixels on hi-DPI screens) is letterboxed
// to the design aspect 9:16. The engine's screen size must be the letterbox's size and pointer
// positions relative to its top-left corner (letterbox() and to_viewport() give both), so that
// hit tests and the picture agree. Drawing itself only reads the output size.
//
// World labels: the font size is in world units and does not shrink with the parent's scale;
// a label sitting inside its parent's sprite (a brick's number) is shrunk to fit it.
//
// Speed: everything goes through geometry_batch (few SDL_RenderGeometry calls a frame); textures
// are made only for glyph atlases and for labels whose text is new (textures_created() counts
// them, so a steady scene must leave it still).
//
// Traps: call observe() once per engine frame even when nothing is drawn (headless runs that
// end in a screenshot), or tweens and effects start late. observe() consumes animator triggers.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/render_batch.h"
#include "platform/render_painters.h"
#include "platform/render_text.h"
#include "platform/render_tween.h"

namespace vb {

class engine;
class game_object;

class renderer {
public:
    static constexpr int design_w = 9;
    static constexpr int design_h = 16;

    explicit renderer(SDL_Renderer* r);  // borrowed; must outlive this
    ~renderer();
    renderer(const renderer&) = delete;
    renderer& operator=(const renderer&) = delete;

    // The largest 9:16 rectangle centred in an output of w x h pixels.
    static SDL_Rect letterbox(int out_w, int out_h);
    // An output pixel to the letterboxed screen's pixels (the engine's pointer space).
    static vec2 to_viewport(const SDL_Rect& viewport, vec2 output_px) {
        return {output_px.x - static_cast<float>(viewport.x), output_px.y - static_cast<float>(viewport.y)};
    }

    // Once per engine frame: tweens, pressed buttons, the colours particles take.
    void observe(engine& e);
    // The whole output for the scene as it stands. Does not present.
    void draw(engine& e);

    painter_registry& painters() { return painters_; }
    const tween_player& tweens() const { return tweens_; }
    uint64_t textures_created() const { return textures_created_; }
    uint64_t triangles() const { return batch_.triangles(); }
    uint64_t draw_calls() const { return batch_.draw_calls(); }

    static constexpr color bar_color{0.02f, 0.02f, 0.035f, 1};

private:
    struct ui_xf {
        vec2 o;   // pixel of canvas point (0, 0)
        float s;  // pixels per canvas unit
        vec2 operator()(vec2 u) const { return {o.x + u.x * s, o.y - u.y * s}; }
    };
    void draw_world(engine& e, const SDL_Rect& vp);
    void draw_world_labels(engine& e, const SDL_Rect& vp, float ppu, vec3 cam);
    void draw_canvas(game_object& root, const SDL_Rect& vp, float time);
    void walk_ui(game_object& o, vec2 parent_center, vec2 parent_size, ui_xf xf, float alpha, float time);
    void draw_element(game_object& o, vec2 center_px, vec2 size_px, float unit_px, float alpha, float time,
                      bool& pressed, bool& disabled);
    xform sprite_frame(const game_object& o, float ppu, vec3 cam, const SDL_Rect& vp) const;
    bool overlay_at_rest(const game_object& o) const;
    bool is_pressed(const game_object& button) const;

    SDL_Renderer* r_;
    uint64_t textures_created_ = 0;
    geometry_batch batch_;
    text_system text_;
    tween_player tweens_;
    painter_registry painters_;

    // Per frame, reused.
    std::vector<game_object*> sprites_, labels_, canvases_;
    // Pointer state for the pressed look.
    uint64_t pressed_button_ = 0;
    bool pointer_held_ = false;
    vec2 pointer_px_{};
    // Bricks of the last observed frame, for the colour of their shards.
    struct brick_spot {
        vec2 at;
        color tint;
    };
    std::vector<brick_spot> bricks_now_, bricks_before_;
    struct shard_color {
        color tint;
        uint64_t seen;
    };
    std::unordered_map<uint64_t, shard_color> shard_colors_;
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

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Reads the renderer's output back and writes it as a PNG; false with a reason on failure.
bool save_png(SDL_Renderer* r, const std::string& path, std::string* why = nullptr);

}  // namespace vb
