#pragma once
// Batched 2D geometry over SDL_RenderGeometry: every shape of a frame lands in one vertex list
// that is sent to SDL only when the texture or the clip rectangle changes, or at flush().
//
// Units are output pixels (origin top left, y down). Filled shapes are anti-aliased with a
// one-pixel feather: the outline vertices are pushed half a pixel out with alpha 0 and half a
// pixel in at full alpha, so edges stay smooth at any size without multisampling and the inside
// of a shape has exactly its colour (the pixel tests rely on that).
//
// Plain-colour shapes are sent textured with a 1x1 white texture, the vertex colours doing the
// colouring: SDL's software renderer fills a blended untextured triangle through a temporary
// surface of its own (a heap allocation per triangle), while a textured one is blended in place.
//
// Traps: polygons must be convex (split stars and arrows into convex pieces; same-colour pieces
// join without a seam). Nothing is drawn until flush(); flush before reading pixels back. The
// batch must go before its SDL_Renderer (it owns a texture of it).
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace vb {

struct rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Float colour (0..1, clamped) to bytes, rounded; `alpha` multiplies the colour's own alpha.
rgba to_rgba(color c, float alpha = 1.f);
color mix(color a, color b, float t);  // t = 0 gives a; alpha mixed too
color scaled(color c, float k);        // rgb times k, alpha kept

// Maps a local 2D frame to pixels: px = origin + ax * x + ay * y.
struct xform {
    vec2 origin{};
    vec2 ax{1, 0};
    vec2 ay{0, 1};
    vec2 operator()(vec2 p) const { return origin + ax * p.x + ay * p.y; }
    float scale_x() const { return ax.length(); }
    float scale_y() const { return ay.length(); }
};

class geometry_batch {
public:
    explicit geometry_batch(SDL_Renderer* r);
    ~geometry_batch();
    geometry_batch(const geometry_batch&) = delete;
    geometry_batch& operator=(const geometry_batch&) = delete;

    // Flushes when the texture changes; nullptr draws plain colour.
    void set_texture(SDL_Texture* t);
    // Flushes and clips the following shapes (nullptr: no clip).
    void set_clip(const SDL_Rect* r);
    void flush();

    // --- shapes, in pixels -------------------------------------------------------------------
    void fill_convex(const vec2* pts, int n, rgba c, bool aa = true);
    // Each vertex its own colour (gradients); no feather.
    void fill_convex_colors(const vec2* pts, const rgba* cols, int n);
    void fill_rect(vec2 min, vec2 max, rgba c, bool aa = true);
    void fill_rect_gradient(vec2 min, vec2 max, rgba top, rgba bottom);
    void fill_rounded_rect(vec2 center, vec2 half, float radius, rgba c);
    void fill_circle(vec2 center, float radius, rgba c);
    void fill_ellipse(const xform& f, vec2 center, vec2 radii, rgba c);  // in f's local units
    void ring(vec2 center, float r_outer, float r_inner, rgba c);
    // An arc band from angle a0 to a1 (radians, counter-clockwise on screen is negative y).
    void arc(vec2 center, float r_outer, float r_inner, float a0, float a1, rgba c);
    void line(vec2 a, vec2 b, float width, rgba c);
    // A textured quad: p[4] corners (top-left, top-right, bottom-right, bottom-left), uv in 0..1.
    void textured_quad(const vec2 p[4], const SDL_FPoint uv[4], rgba c);

    // Points of a rounded rectangle (clockwise on screen) in f's local units, into out.
    static void rounded_rect_points(const xform& f, vec2 center, vec2 half, float radius_local, std::vector<vec2>& out);
    // Segments for a curve of `radius_px` whose chords stay within a quarter pixel.
    static int segments_for(float radius_px, float sweep_radians = 6.2831853f);

    // Measuring: from begin_measure() to end_measure() shapes are only looked at, never sent to
    // SDL (flushes drop them), and end_measure() gives the box around every vertex pushed (false
    // when nothing was). The sprite cache sizes a painter's picture this way before drawing it.
    void begin_measure();
    bool end_measure(vec2& min, vec2& max);
    bool measuring() const { return measuring_; }

    // Counters since construction: triangles sent and SDL_RenderGeometry calls.
    uint64_t triangles() const { return triangles_; }
    uint64_t draw_calls() const { return draw_calls_; }

    std::vector<vec2>& scratch() { return scratch_; }

private:
    int push(vec2 p, rgba c, SDL_FPoint uv = {0, 0});

    SDL_Renderer* r_;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* white_ = nullptr;  // what plain colour is drawn with (null if it could not be made)
    bool measuring_ = false;
    vec2 min_{}, max_{};
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<vec2> normals_, scratch_, scratch2_;
    uint64_t triangles_ = 0, draw_calls_ = 0;
};

}  // namespace vb
