/*
 * Turns shapes into triangles in output pixels and gathers them in one vertex list and one index
 * list until flush() hands both to SDL. Most shapes build an outline and pass it to fill_convex(),
 * which adds the soft edge; arcs, gradients and textured quads write their own triangles. All
 * vertices go through push(), which also grows the box while measuring. Queued triangles are drawn
 * with the state current at the flush, so changes of texture, clip or measuring flush first.
 */
#include "render/render_batch.h"

#include <algorithm>
#include <cmath>

namespace vb {

namespace {

constexpr float pi = 3.14159265358979f;

uint8_t byte_of(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

vec2 perp(vec2 v) { return {-v.y, v.x}; }

}  // namespace

rgba to_rgba(color c, float alpha) { return {byte_of(c.r), byte_of(c.g), byte_of(c.b), byte_of(c.a * alpha)}; }

color mix(color a, color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

color scaled(color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

geometry_batch::geometry_batch(SDL_Renderer* r) : r_(r) {
    vertices_.reserve(1 << 16);
    indices_.reserve(1 << 17);
    white_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        const Uint32 px = 0xffffffffu;
        SDL_UpdateTexture(white_, nullptr, &px, sizeof px);
        // The feather depends on blending: its outer vertices have alpha 0 and must fade into what
        // lies below.
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
}

geometry_batch::~geometry_batch() {
    // Only the white texel is owned; a texture given to set_texture() stays the caller's. Shapes
    // still queued are dropped, not drawn.
    if (white_) SDL_DestroyTexture(white_);
}

void geometry_batch::set_texture(SDL_Texture* t) {
    if (t == texture_) return;
    flush();
    texture_ = t;
}

void geometry_batch::set_clip(const SDL_Rect* r) {
    flush();
    SDL_RenderSetClipRect(r_, r);
}

void geometry_batch::begin_measure() {
    // Comes before the flag is set, so shapes queued earlier are still drawn.
    flush();
    measuring_ = true;
    // An inside-out box: the first vertex replaces all four limits, and if none comes, min stays
    // above max and end_measure() returns false.
    min_ = {1e30f, 1e30f};
    max_ = {-1e30f, -1e30f};
}

bool geometry_batch::end_measure(vec2& mn, vec2& mx) {
    // The flag must still be set here, or the measured shapes would be drawn.
    flush();
    measuring_ = false;
    mn = min_;
    mx = max_;
    return min_.x <= max_.x && min_.y <= max_.y;
}

void geometry_batch::flush() {
    if (indices_.empty() || measuring_) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    // Plain shapes carry uv (0, 0): the white texel, so the vertex colour is the colour.
    SDL_RenderGeometry(r_, texture_ ? texture_ : white_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    triangles_ += indices_.size() / 3;
    ++draw_calls_;
    vertices_.clear();
    indices_.clear();
}

int geometry_batch::push(vec2 p, rgba c, SDL_FPoint uv) {
    if (measuring_) {
        // Feather vertices count too, so the box includes the soft edge.
        min_ = {std::min(min_.x, p.x), std::min(min_.y, p.y)};
        max_ = {std::max(max_.x, p.x), std::max(max_.y, p.y)};
    }
    vertices_.push_back(SDL_Vertex{{p.x, p.y}, {c.r, c.g, c.b, c.a}, uv});
    // The index holds only until the next flush(), which empties the list.
    return static_cast<int>(vertices_.size()) - 1;
}

int geometry_batch::segments_for(float radius_px, float sweep) {
    if (radius_px <= 0.5f) return 3;
    // Chord sagitta r (1 - cos(t / 2)) <= 0.25 px.
    const float step = 2.f * std::acos(std::max(-1.f, 1.f - 0.25f / radius_px));
    // For a huge radius the step can round to 0; the 0.01 floor keeps the division finite, and the
    // cap of 96 bounds the vertex count.
    const int n = static_cast<int>(std::ceil(sweep / std::max(step, 0.01f)));
    return std::clamp(n, 3, 96);
}

void geometry_batch::fill_convex(const vec2* p, int n, rgba c, bool aa) {
    if (n < 3 || c.a == 0) return;
    if (!aa) {
        const int base = push(p[0], c);
        for (int i = 1; i < n; ++i) push(p[i], c);
        for (int i = 1; i + 1 < n; ++i) {
            indices_.push_back(base);
            indices_.push_back(base + i);
            indices_.push_back(base + i + 1);
        }
        return;
    }
    // Signed area tells which side is out.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const vec2 a = p[i], b = p[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    // The sum is twice the area. Near zero the outline has collapsed to a line or point and has no
    // inside to tell from outside.
    if (std::fabs(area) < 1e-6f) return;
    // For the square (0,0), (1,0), (1,1), (0,1) the sum is 2 and the sign -1; the first edge's
    // perpendicular (0,1) becomes (0,-1), which points away from the square. Either winding, and
    // so a mirrored frame, works.
    const float out_sign = area > 0 ? -1.f : 1.f;
    normals_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        vec2 e = p[(i + 1) % n] - p[i];
        normals_[static_cast<size_t>(i)] = perp(e).normalized() * out_sign;
    }
    rgba clear = c;
    clear.a = 0;
    const int inner = static_cast<int>(vertices_.size());
    for (int i = 0; i < n; ++i) {
        // n0 belongs to the edge that ends at this corner and n1 to the one that starts here; the
        // miter runs halfway between them.
        const vec2 n0 = normals_[static_cast<size_t>((i + n - 1) % n)];
        const vec2 n1 = normals_[static_cast<size_t>(i)];
        vec2 m = (n0 + n1).normalized();
        // A miter, held short at sharp corners where it would spike out.
        const float d = std::max(0.35f, dot(m, n1));
        // At a right angle d is 0.707 and the offset 0.707 px long, which moves both edges by
        // exactly half a pixel. The 0.35 floor limits the offset to about 1.43 px.
        m = m * (0.5f / d);
        // Inner and outer vertices alternate, so corner i has its inner vertex at inner + 2i and
        // its outer one right after; the index loops below rely on this.
        push(p[i] - m, c);
        push(p[i] + m, clear);
    }
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(inner);
        indices_.push_back(inner + 2 * i);
        indices_.push_back(inner + 2 * (i + 1));
    }
    // Two triangles per edge fade from full colour to clear; j wraps to 0 to close the outline.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const int ia = inner + 2 * i, oa = ia + 1, ib = inner + 2 * j, ob = ib + 1;
        indices_.insert(indices_.end(), {ia, oa, ob, ia, ob, ib});
    }
}

void geometry_batch::fill_convex_colors(const vec2* p, const rgba* cols, int n) {
    if (n < 3) return;
    const int base = push(p[0], cols[0]);
    for (int i = 1; i < n; ++i) push(p[i], cols[i]);
    for (int i = 1; i + 1 < n; ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void geometry_batch::fill_rect(vec2 mn, vec2 mx, rgba c, bool aa) {
    const vec2 pts[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
    fill_convex(pts, 4, c, aa);
}

void geometry_batch::fill_rect_gradient(vec2 mn, vec2 mx, rgba top, rgba bottom) {
    const vec2 pts[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
    const rgba cols[4] = {top, top, bottom, bottom};
    fill_convex_colors(pts, cols, 4);
}

void geometry_batch::rounded_rect_points(const xform& f, vec2 c, vec2 h, float r, std::vector<vec2>& out) {
    out.clear();
    r = std::clamp(r, 0.f, std::min(h.x, h.y));
    if (r <= 0) {
        for (vec2 q : {vec2{c.x - h.x, c.y + h.y}, vec2{c.x + h.x, c.y + h.y}, vec2{c.x + h.x, c.y - h.y},
                       vec2{c.x - h.x, c.y - h.y}})
            out.push_back(f(q));
        return;
    }
    // The larger scale decides the segment count, so the more stretched axis is smooth too.
    const float r_px = r * std::max(f.scale_x(), f.scale_y());
    const int seg = std::max(1, segments_for(r_px, pi / 2));
    // Corner centres, walking the outline one way; y up in local units.
    const vec2 centres[4] = {{c.x + h.x - r, c.y + h.y - r},
                             {c.x + h.x - r, c.y - h.y + r},
                             {c.x - h.x + r, c.y - h.y + r},
                             {c.x - h.x + r, c.y + h.y - r}};
    for (int k = 0; k < 4; ++k) {
        // Corners start at 90, 0, -90 and -180 degrees and each turns a quarter back, so one ends
        // at the angle where the next begins. With seg = 12 that makes 4 * 13 = 52 points.
        const float a0 = pi / 2 - k * pi / 2;
        for (int i = 0; i <= seg; ++i) {
            const float a = a0 - (pi / 2) * static_cast<float>(i) / static_cast<float>(seg);
            out.push_back(f({centres[k].x + std::cos(a) * r, centres[k].y + std::sin(a) * r}));
        }
    }
}

void geometry_batch::fill_rounded_rect(vec2 center, vec2 half, float radius, rgba c) {
    // Pixels are y down; a mirror frame keeps the local helper's y up.
    xform f{{0, 0}, {1, 0}, {0, -1}};
    // The centre is negated here and the frame negates it back: with centre y 20 and half height
    // 5, the local top is -20 + 5 = -15 and lands at pixel y 15.
    rounded_rect_points(f, {center.x, -center.y}, half, radius, scratch2_);
    fill_convex(scratch2_.data(), static_cast<int>(scratch2_.size()), c);
}

void geometry_batch::fill_circle(vec2 center, float radius, rgba c) {
    if (radius <= 0) return;
    const int n = segments_for(radius);
    // Uses scratch2_ because scratch_ is lent to callers through scratch() and may hold their
    // points.
    scratch2_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float a = 2 * pi * static_cast<float>(i) / static_cast<float>(n);
        scratch2_[static_cast<size_t>(i)] = {center.x + std::cos(a) * radius, center.y + std::sin(a) * radius};
    }
    fill_convex(scratch2_.data(), n, c);
}

void geometry_batch::fill_ellipse(const xform& f, vec2 center, vec2 radii, rgba c) {
    const float r_px = std::max(radii.x * f.scale_x(), radii.y * f.scale_y());
    if (r_px <= 0) return;
    const int n = segments_for(r_px);
    scratch2_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float a = 2 * pi * static_cast<float>(i) / static_cast<float>(n);
        // Mapped to pixels before the feather is added, so the soft edge stays one pixel wide at
        // any scale.
        scratch2_[static_cast<size_t>(i)] = f({center.x + std::cos(a) * radii.x, center.y + std::sin(a) * radii.y});
    }
    fill_convex(scratch2_.data(), n, c);
}

void geometry_batch::arc(vec2 center, float ro, float ri, float a0, float a1, rgba c) {
    if (ro <= 0 || c.a == 0) return;
    ri = std::max(0.f, ri);
    const int n = std::max(2, segments_for(ro, std::fabs(a1 - a0)));
    rgba clear = c;
    clear.a = 0;
    // Four rows of vertices: outer feather, outer edge, inner edge, inner feather.
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i <= n; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
        const vec2 d{std::cos(a), std::sin(a)};
        push(center + d * (ro + 0.5f), clear);
        push(center + d * (ro - 0.5f), c);
        push(center + d * std::max(0.f, ri + 0.5f), c);
        // With an inner radius of 0.5 or less there is no hole: these vertices meet at the centre
        // and keep the full colour, or a pie would get a clear spot in its middle.
        push(center + d * std::max(0.f, ri - 0.5f), ri > 0.5f ? clear : c);
    }
    for (int i = 0; i < n; ++i) {
        const int a = base + 4 * i, b = a + 4;
        // Three bands join the four rows: outer fade, solid body, inner fade. The two straight
        // ends of an arc get no feather.
        for (int k = 0; k < 3; ++k)
            indices_.insert(indices_.end(), {a + k, b + k, b + k + 1, a + k, b + k + 1, a + k + 1});
    }
}

void geometry_batch::ring(vec2 center, float ro, float ri, rgba c) { arc(center, ro, ri, 0, 2 * pi, c); }

void geometry_batch::line(vec2 a, vec2 b, float width, rgba c) {
    const vec2 d = (b - a).normalized();
    if (d.x == 0 && d.y == 0) return;
    // Half the width goes to each side: a width of 4 shifts the edges by 2 px. The ends are cut
    // square at a and b.
    const vec2 n = perp(d) * (width * 0.5f);
    const vec2 pts[4] = {a + n, b + n, b - n, a - n};
    fill_convex(pts, 4, c);
}

void geometry_batch::textured_quad(const vec2 p[4], const SDL_FPoint uv[4], rgba c) {
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) push(p[i], c, uv[i]);
    // Split along the diagonal from corner 0 to corner 2. The texture must already be chosen with
    // set_texture().
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace vb
