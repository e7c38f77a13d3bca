#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "render/image_library.h"

namespace vb {

namespace {

const color white{1, 1, 1, 1};
const color outline_ink{0.05f, 0.06f, 0.10f, 0.85f};

bool under_canvas(const game_object& o) {
    for (const game_object* p = &o; p; p = p->parent())
        if (is_canvas_root(*p)) return true;
    return false;
}

float luminance(color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Score pop-ups rise and fade over their second of life.
struct popup_look {
    float rise = 0, alpha = 1, scale = 1;
};
popup_look popup_at(float age) {
    popup_look l;
    const float t = std::clamp(age, 0.f, 1.f);
    l.rise = 0.9f * (1 - (1 - t) * (1 - t));
    l.alpha = t < 0.55f ? 1.f : std::max(0.f, 1 - (t - 0.55f) / 0.45f);
    // The swell goes in two steps, not smoothly: text is drawn from a glyph atlas per pixel
    // size, and a smooth swell would ask for a new size nearly every frame (at 1080 x 1920 a
    // pop-up passed 15 sizes in its 0.15 s, more atlases than their byte bound holds at once).
    l.scale = 1 + 0.35f * std::ceil(2.f * std::max(0.f, 1 - t / 0.15f)) / 2.f;
    return l;
}

const game_object* root_of(const game_object& o) {
    const game_object* r = &o;
    while (r->parent()) r = r->parent();
    return r;
}

uint8_t byte_of(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
uint64_t packed(rgba c) {
    return static_cast<uint64_t>(c.r) | static_cast<uint64_t>(c.g) << 8 | static_cast<uint64_t>(c.b) << 16 |
           static_cast<uint64_t>(c.a) << 24;
}
// Sizes to quarter pixels.
int64_t quarters(float px) { return std::lround(px * 4.f); }
enum class look : uint64_t { world = 1, ui, background, knob };

// Orders `items` by their order, equal ones in collection order, and writes them to `out`.
template <class Item, class Out>
void sort_in_order(std::vector<Item>& items, std::vector<Out*>& out) {
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
    for (size_t i = 0; i < items.size(); ++i) out[i] = items[i].o;
}

// An evenly painted rectangle (centre c, size s on one axis) bigger than the screen's span
// [lo, lo + span] shrinks to the span, placed inside itself so that it covers what shows. Its
// size stays put while it moves, so its cached picture does too. False when nothing shows.
bool crop_even(float& c, float& s, float lo, float span) {
    const float a = c - s * 0.5f, b = c + s * 0.5f;
    if (b <= lo || a >= lo + span) return false;
    if (s <= span) return true;
    const float start = std::clamp(lo, a, b - span);
    s = span;
    c = start + span * 0.5f;
    return true;
}

}  // namespace

// --- sprite cache -------------------------------------------------------------------------------

size_t sprite_cache::key_hash::operator()(const key& k) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t w : k.w) {
        h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
    }
    return static_cast<size_t>(h ^ (h >> 31));
}

sprite_cache::sprite_cache(SDL_Renderer* out, uint64_t& textures_created) : out_(out), created_(textures_created) {
    SDL_RendererInfo info;
    split_ = SDL_GetRendererInfo(out, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The opaque middle of a picture: the middle row's and column's opaque runs, shrunk until every
// pixel inside is opaque (a rounded card loses its corners after a few steps). Empty when small.
SDL_Rect sprite_cache::opaque_inside(const SDL_Surface* pic) {
    auto at = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pic->pixels) +
                                                 static_cast<ptrdiff_t>(y) * pic->pitch)[x] >>
               24;
    };
    const int my = pic->h / 2, mx = pic->w / 2;
    if (at(mx, my) != 255) return {};
    int x0 = mx, x1 = mx + 1, y0 = my, y1 = my + 1;
    while (x0 > 0 && at(x0 - 1, my) == 255) --x0;
    while (x1 < pic->w && at(x1, my) == 255) ++x1;
    while (y0 > 0 && at(mx, y0 - 1) == 255) --y0;
    while (y1 < pic->h && at(mx, y1) == 255) ++y1;
    for (;;) {
        if ((x1 - x0) * (y1 - y0) * 2 < pic->w * pic->h) return {};
        bool full = true;
        for (int y = y0; y < y1 && full; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != 255) {
                    full = false;
                    break;
                }
        if (full) return {x0, y0, x1 - x0, y1 - y0};
        ++x0, --x1, ++y0, --y1;
    }
}

sprite_cache::~sprite_cache() {
    clear();
    scratch_text_.reset();
    scratch_batch_.reset();
    if (scratch_renderer_) SDL_DestroyRenderer(scratch_renderer_);
    if (scratch_) SDL_FreeSurface(scratch_);
}

void sprite_cache::destroy_textures(entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    if (e.inner_texture) SDL_DestroyTexture(e.inner_texture);
    for (SDL_Texture*& t : e.states) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    e.texture = e.inner_texture = nullptr;
}

void sprite_cache::drop(std::unordered_map<key, entry, key_hash>::iterator it) {
    destroy_textures(it->second);
    bytes_ -= it->second.bytes;
    order_.erase(it->second.order);
    entries_.erase(it);
}

void sprite_cache::clear() {
    for (auto& [k, e] : entries_) destroy_textures(e);
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}

void sprite_cache::end_frame() {
    // A scratch bigger than the pictures it is kept for (it only grows by both sides) goes.
    if (scratch_ && static_cast<int64_t>(scratch_->w) * scratch_->h > scratch_keep_px) {
        scratch_text_.reset();
        scratch_batch_.reset();
        if (scratch_renderer_) SDL_DestroyRenderer(scratch_renderer_);
        SDL_FreeSurface(scratch_);
        scratch_renderer_ = nullptr;
        scratch_ = nullptr;
    }
    ++frame_;
}

bool sprite_cache::room_for(size_t bytes) {
    while (!order_.empty() && (entries_.size() + 1 > max_entries || bytes_ + bytes > max_bytes)) {
        auto it = entries_.find(order_.back());
        if (it->second.used == frame_) return false;  // everything left was drawn this frame
        drop(it);
    }
    return entries_.size() + 1 <= max_entries && bytes_ + bytes <= max_bytes;
}

bool sprite_cache::ensure_scratch(int w, int h) {
    if (scratch_ && scratch_->w >= w && scratch_->h >= h) return true;
    int nw = std::max({w, scratch_ ? scratch_->w : 0, 256}), nh = std::max({h, scratch_ ? scratch_->h : 0, 256});
    // Grown by both sides, a long picture after a tall one would make a scratch far bigger than
    // either.
    if (static_cast<int64_t>(nw) * nh > scratch_keep_px) nw = w, nh = h;
    scratch_text_.reset();
    scratch_batch_.reset();
    if (scratch_renderer_) SDL_DestroyRenderer(scratch_renderer_);
    if (scratch_) SDL_FreeSurface(scratch_);
    scratch_renderer_ = nullptr;
    scratch_ = SDL_CreateRGBSurfaceWithFormat(0, nw, nh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!scratch_) return false;
    SDL_FillRect(scratch_, nullptr, 0);
    scratch_renderer_ = SDL_CreateSoftwareRenderer(scratch_);
    if (!scratch_renderer_) return false;
    SDL_SetRenderDrawBlendMode(scratch_renderer_, SDL_BLENDMODE_BLEND);
    scratch_batch_ = std::make_unique<geometry_batch>(scratch_renderer_);
    scratch_text_ = std::make_unique<text_system>(scratch_renderer_, created_);
    return true;
}

void sprite_cache::paint_into(SDL_Surface* dst, SDL_Renderer* r, geometry_batch& b, text_system* t, vec2 phase,
                              bool opaque, paint_fn paint, entry& e) {
    const vec2 origin = phase - vec2{static_cast<float>(e.x0), static_cast<float>(e.y0)};
    paint.fn(paint.ctx, b, t, origin);
    b.flush();
    SDL_RenderFlush(r);
    for (int y = 0; y < e.h; ++y) {
        auto* px =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + static_cast<ptrdiff_t>(y) * dst->pitch);
        for (int x = 0; x < e.w; ++x) {
            const uint32_t v = px[x];
            const uint32_t a = v >> 24;
            if (opaque || a == 255) {
                px[x] = v | 0xFF000000u;
            } else if (a == 0) {
                px[x] = 0;
            } else {
                // Premultiplied to straight colour.
                auto un = [&](int shift) {
                    return std::min(255u, (((v >> shift) & 255u) * 255u + a / 2) / a) << shift;
                };
                px[x] = (a << 24) | un(16) | un(8) | un(0);
            }
        }
    }
    if (!opaque && split_ && static_cast<int64_t>(e.w) * e.h >= split_min_px) e.inner = opaque_inside(dst);
}

bool sprite_cache::make_tile(SDL_Surface* pic, entry& e) {
    const SDL_Rect in = e.inner;
    auto at = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pic->pixels) +
                                                 static_cast<ptrdiff_t>(y) * pic->pitch)[x];
    };
    // Does every row (every column) hold one colour?
    bool rows = true, cols = true;
    for (int y = in.y; y < in.y + in.h && (rows || cols); ++y)
        for (int x = in.x; x < in.x + in.w; ++x) {
            const uint32_t v = at(x, y);
            rows = rows && v == at(in.x, y);
            cols = cols && v == at(x, in.y);
            if (!rows && !cols) break;
        }
    if (!rows && !cols) return false;
    if (rows && cols) {
        // All one colour: a fill, no texture at all.
        e.inner_fill = true;
        e.inner_colour = at(in.x, in.y);
        return true;
    }
    // Rows of one colour: the middle's first tile_span columns, repeated across; columns of one
    // colour: its first tile_span rows, repeated down.
    const bool across = rows;
    const int tw = across ? std::min(in.w, tile_span) : in.w, th = across ? in.h : std::min(in.h, tile_span);
    if (static_cast<int64_t>(tw) * th >= static_cast<int64_t>(in.w) * in.h) return false;  // no smaller
    SDL_Surface* tile = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!tile) return false;
    SDL_Rect src{in.x, in.y, tw, th};
    SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(pic, &src, tile, nullptr);
    e.inner_texture = SDL_CreateTextureFromSurface(out_, tile);
    SDL_FreeSurface(tile);
    if (!e.inner_texture) return false;
    SDL_SetTextureBlendMode(e.inner_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(e.inner_texture, SDL_ScaleModeNearest);
    e.tile_w = tw, e.tile_h = th;
    return true;
}

void sprite_cache::make_inner(SDL_Surface* pic, entry& e) {
    if (e.inner.w <= 0 || make_tile(pic, e)) return;
    // The opaque middle gets a texture of its own that is never blended, so drawing it does not
    // switch the picture's blend mode to and fro.
    SDL_Surface* middle = SDL_CreateRGBSurfaceWithFormat(0, e.inner.w, e.inner.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (middle) {
        SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(pic, &e.inner, middle, nullptr);
        e.inner_texture = SDL_CreateTextureFromSurface(out_, middle);
        SDL_FreeSurface(middle);
    }
    if (e.inner_texture) {
        SDL_SetTextureBlendMode(e.inner_texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(e.inner_texture, SDL_ScaleModeNearest);
    } else {
        e.inner = {0, 0, 0, 0};  // then the whole picture is blended
    }
}

bool sprite_cache::make_in_texture(vec2 phase, bool opaque, paint_fn paint, entry& e) {
    SDL_Texture* tex = SDL_CreateTexture(out_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, e.w, e.h);
    if (!tex) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(tex);
        return false;
    }
    // On the software renderer these are the texture's own pixels: the picture is painted where
    // it stays. Elsewhere SDL lends a buffer of the same size and uploads it on unlock.
    for (int y = 0; y < e.h; ++y)
        std::memset(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, 0, static_cast<size_t>(e.w) * 4);
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(pixels, e.w, e.h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = pic ? SDL_CreateSoftwareRenderer(pic) : nullptr;
    if (r) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        geometry_batch b(r);
        text_system t(r, created_);
        // No copy of the middle here, unless it is a tile: a picture this big would then be
        // held twice; otherwise it is copied whole, blended.
        paint_into(pic, r, b, &t, phase, opaque, paint, e);
        if (e.inner.w > 0 && !make_tile(pic, e)) e.inner = {0, 0, 0, 0};
    }
    if (r) SDL_DestroyRenderer(r);
    if (pic) SDL_FreeSurface(pic);  // the view only
    SDL_UnlockTexture(tex);
    if (!r) {
        SDL_DestroyTexture(tex);
        return false;
    }
    e.texture = tex;
    return true;
}

bool sprite_cache::make(vec2 phase, bool opaque, paint_fn paint, entry& e, bool whole_only) {
    if (!ensure_scratch(1, 1)) return false;
    // First only measure what the painter draws, then paint it.
    scratch_batch_->begin_measure();
    paint.fn(paint.ctx, *scratch_batch_, scratch_text_.get(), phase);
    vec2 mn, mx;
    if (!scratch_batch_->end_measure(mn, mx)) return true;  // empty
    e.x0 = static_cast<int>(std::floor(mn.x)) - 1;
    e.y0 = static_cast<int>(std::floor(mn.y)) - 1;
    e.w = static_cast<int>(std::ceil(mx.x)) + 1 - e.x0;
    e.h = static_cast<int>(std::ceil(mx.y)) + 1 - e.y0;
    const int64_t area = static_cast<int64_t>(e.w) * e.h;
    if (area > 4096 * 4096) return false;
    // Room first (at most the picture and a copy of its middle): a picture the cache cannot keep
    // is not made at all and the caller paints it on the output, rather than a picture as big as
    // the screen being made and let go again at every frame it is drawn.
    if (!room_for(static_cast<size_t>(area) * 4 * (area > scratch_keep_px ? 1 : 2))) return false;
    if (area > scratch_keep_px) {
        if (!make_in_texture(phase, opaque, paint, e)) return false;
        if (whole_only) e.inner = {0, 0, 0, 0};
    } else {
        if (!ensure_scratch(e.w, e.h)) return false;
        // Straightened in the corner of the scratch and handed to SDL as a view of it.
        SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormatFrom(scratch_->pixels, e.w, e.h, 32, scratch_->pitch,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (!pic) return false;
        paint_into(pic, scratch_renderer_, *scratch_batch_, scratch_text_.get(), phase, opaque, paint, e);
        if (whole_only) e.inner = {0, 0, 0, 0};
        make_inner(pic, e);
        e.texture = SDL_CreateTextureFromSurface(out_, pic);
        SDL_FreeSurface(pic);  // the view only: the pixels are the scratch's
        // The scratch stays clear for the next picture.
        for (int y = 0; y < e.h; ++y)
            std::memset(static_cast<uint8_t*>(scratch_->pixels) + static_cast<ptrdiff_t>(y) * scratch_->pitch, 0,
                        static_cast<size_t>(e.w) * 4);
        if (!e.texture) {
            if (e.inner_texture) SDL_DestroyTexture(e.inner_texture);
            e.inner_texture = nullptr;
            return false;
        }
    }
    ++created_;
    SDL_SetTextureBlendMode(e.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeNearest);
    // The middle counts where it has a texture of its own (a tile of it, or a copy of it); a big
    // picture's other middles are copied from the picture itself.
    e.bytes = static_cast<size_t>(area) * 4;
    if (e.inner_texture && e.tile_w > 0)
        e.bytes += static_cast<size_t>(e.tile_w) * static_cast<size_t>(e.tile_h) * 4;
    else if (e.inner_texture)
        e.bytes += static_cast<size_t>(e.inner.w) * static_cast<size_t>(e.inner.h) * 4;
    return true;
}

SDL_Texture* sprite_cache::texture_in(entry& e, int state, bool cached, bool opaque, paint_fn paint) {
    // Only the software output maps blits; a picture let go after this copy has no other copies.
    if (!split_ || !cached || !e.texture) return e.texture;
    if (e.texture_state < 0) e.texture_state = state;
    if (state == e.texture_state) return e.texture;
    if (!e.states[state]) {
        const size_t bytes = static_cast<size_t>(e.w) * static_cast<size_t>(e.h) * 4;
        entry copy;
        if (!room_for(bytes) || !make({0, 0}, opaque, paint, copy, true)) return e.texture;
        if (copy.inner_texture) SDL_DestroyTexture(copy.inner_texture);
        if (!copy.texture || copy.w != e.w || copy.h != e.h) {
            if (copy.texture) SDL_DestroyTexture(copy.texture);
            return e.texture;
        }
        e.states[state] = copy.texture;
        e.bytes += bytes;
        bytes_ += bytes;
    }
    return e.states[state];
}

namespace {

// The part of a copy of source [s, s + sw) scaled onto output [d, d + dw) that falls inside
// [0, limit): the output span clipped, the source span from the pixel the first output pixel
// shows to the one the last shows (sampled at their centres, as SDL's nearest scaling does); the
// pixels between may each move by a source pixel. False when nothing shows.
bool clip_scaled(int& s, int& sw, int& d, int& dw, int limit) {
    const int lo = std::max(d, 0), hi = std::min(d + dw, limit);
    if (hi <= lo || sw <= 0 || dw <= 0) return false;
    if (lo == d && hi == d + dw) return true;
    const double k = static_cast<double>(sw) / static_cast<double>(dw);
    const int s0 = static_cast<int>(std::floor((static_cast<double>(lo - d) + 0.5) * k));
    const int s1 = std::min(sw, static_cast<int>(std::floor((static_cast<double>(hi - d) - 0.5) * k)) + 1);
    if (s1 <= s0) return false;
    s += s0;
    sw = s1 - s0;
    d = lo;
    dw = hi - lo;
    return true;
}

}  // namespace

bool sprite_cache::draw_with(key k, vec2 at, float angle_deg, uint8_t alpha, bool opaque, paint_fn paint, float scale) {
    // The origin to whole pixels: one picture serves every place.
    const float qx = std::round(at.x), qy = std::round(at.y);
    const float ix = qx, iy = qy;
    const vec2 phase{0, 0};
    entry* e = nullptr;
    entry fresh;
    if (auto it = entries_.find(k); it != entries_.end()) {
        e = &it->second;
        order_.splice(order_.begin(), order_, e->order);
    } else {
        if (!make(phase, opaque, paint, fresh)) return false;
        e = &fresh;
        if (room_for(fresh.bytes)) {
            order_.push_front(k);
            fresh.order = order_.begin();
            bytes_ += fresh.bytes;
            e = &entries_.emplace(k, fresh).first->second;
        }
    }
    // A picture the cache has no room for is let go once copied (SDL finishes the copy first).
    struct let_go {
        entry& e;
        ~let_go() { destroy_textures(e); }
    } transient{fresh};
    const bool cached = e != &fresh;
    if (cached) fresh.texture = fresh.inner_texture = nullptr;
    e->used = frame_;
    if (!e->texture || alpha == 0) return true;
    const int faded = alpha != 255 ? 1 : 0;
    auto texture = [&](int state) {
        SDL_Texture* t = texture_in(*e, state, cached, opaque, paint);
        SDL_SetTextureAlphaMod(t, alpha);
        return t;
    };
    const int x = static_cast<int>(ix) + e->x0, y = static_cast<int>(iy) + e->y0;
    if (scale != 1.f) {
        // Grown about the origin.
        const SDL_FPoint centre{(phase.x - static_cast<float>(e->x0)) * scale,
                                (phase.y - static_cast<float>(e->y0)) * scale};
        const SDL_FRect dst{qx - centre.x, qy - centre.y, static_cast<float>(e->w) * scale,
                            static_cast<float>(e->h) * scale};
        if (angle_deg == 0.f) {
            // In whole pixels as the software renderer takes them.
            SDL_Rect src{0, 0, e->w, e->h};
            SDL_Rect d{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                       static_cast<int>(dst.h)};
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(out_, &ow, &oh);
            const bool inside = d.x >= 0 && d.y >= 0 && d.x + d.w <= ow && d.y + d.h <= oh;
            if (!inside && !(clip_scaled(src.x, src.w, d.x, d.w, ow) && clip_scaled(src.y, src.h, d.y, d.h, oh)))
                return true;
            SDL_Texture* t = texture(faded | (src.w != d.w || src.h != d.h ? 2 : 0));
            if (inside)
                SDL_RenderCopyF(out_, t, nullptr, &dst);
            else
                SDL_RenderCopy(out_, t, &src, &d);
        } else {
            SDL_RenderCopyExF(out_, texture(faded), nullptr, &dst, angle_deg, &centre, SDL_FLIP_NONE);
        }
    } else if (angle_deg == 0.f && alpha == 255 && e->inner.w > 0 && (e->inner_texture || e->inner_fill)) {
        // The opaque middle is copied without blending (the software renderer's plain copy is
        // much faster than its blend); the rim around it is blended. A big picture keeps no copy
        // of its middle unless it is a tile, and is otherwise copied whole, blended: switching
        // its own blend mode for the middle would make SDL map its blit again twice a frame, on
        // the heap.
        const SDL_Rect in = e->inner;
        const SDL_Rect parts[4] = {{0, 0, e->w, in.y},
                                   {0, in.y + in.h, e->w, e->h - in.y - in.h},
                                   {0, in.y, in.x, in.h},
                                   {in.x + in.w, in.y, e->w - in.x - in.w, in.h}};
        SDL_Texture* rim = texture(0);
        for (const SDL_Rect& src : parts) {
            if (src.w <= 0 || src.h <= 0) continue;
            const SDL_Rect dst{x + src.x, y + src.y, src.w, src.h};
            SDL_RenderCopy(out_, rim, &src, &dst);
            ++copies_;
        }
        const SDL_Rect dst{x + in.x, y + in.y, in.w, in.h};
        if (e->inner_fill) {
            // An opaque fill is a plain store, faster still than a plain copy. The output's draw
            // state is left as it was found.
            SDL_BlendMode was = SDL_BLENDMODE_BLEND;
            uint8_t r = 0, g = 0, b = 0, a = 0;
            SDL_GetRenderDrawBlendMode(out_, &was);
            SDL_GetRenderDrawColor(out_, &r, &g, &b, &a);
            SDL_SetRenderDrawBlendMode(out_, SDL_BLENDMODE_NONE);
            const uint32_t c = e->inner_colour;
            SDL_SetRenderDrawColor(out_, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c), 255);
            SDL_RenderFillRect(out_, &dst);
            SDL_SetRenderDrawColor(out_, r, g, b, a);
            SDL_SetRenderDrawBlendMode(out_, was);
        } else if (e->tile_w == 0) {
            SDL_RenderCopy(out_, e->inner_texture, nullptr, &dst);
        } else {
            // The tile laid over the middle, unscaled (a plain copy; SDL clips it at the edges).
            for (int ty = 0; ty < in.h; ty += e->tile_h)
                for (int tx = 0; tx < in.w; tx += e->tile_w) {
                    const SDL_Rect src{0, 0, std::min(e->tile_w, in.w - tx), std::min(e->tile_h, in.h - ty)};
                    const SDL_Rect to{dst.x + tx, dst.y + ty, src.w, src.h};
                    SDL_RenderCopy(out_, e->inner_texture, &src, &to);
                }
        }
    } else if (angle_deg == 0.f) {
        const SDL_Rect dst{x, y, e->w, e->h};
        SDL_RenderCopy(out_, texture(faded), nullptr, &dst);
    } else {
        const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(e->w),
                            static_cast<float>(e->h)};
        const SDL_FPoint centre{phase.x - static_cast<float>(e->x0), phase.y - static_cast<float>(e->y0)};
        SDL_RenderCopyExF(out_, texture(faded), nullptr, &dst, angle_deg, &centre, SDL_FLIP_NONE);
    }
    ++copies_;
    return true;
}

// --- renderer -----------------------------------------------------------------------------------

renderer::renderer(SDL_Renderer* r) : r_(r), batch_(r), text_(r, textures_created_), cache_(r, textures_created_) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    sprites_.reserve(2048);
    sorting_.reserve(2048);
    sprite_art_.reserve(2048);
    covers_at_.reserve(2048);
    base_of_.reserve(2048);
    baked_.reserve(2048);
    canvases_.reserve(64);
    labels_.reserve(512);
    SDL_AddEventWatch(on_event, this);
}

renderer::~renderer() { SDL_DelEventWatch(on_event, this); }

int SDLCALL renderer::on_event(void* self, SDL_Event* e) {
    if (e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET)
        static_cast<renderer*>(self)->lost_ = true;
    return 0;
}

void renderer::clear_caches() {
    cache_.clear();
    text_.clear();
}

SDL_Rect renderer::letterbox(int out_w, int out_h) {
    SDL_Rect v{0, 0, std::max(1, out_w), std::max(1, out_h)};
    if (out_w == tablet_w && out_h == tablet_h) return v;
    // Integer arithmetic: only an output wider than 9:16 loses its sides to bars.
    if (static_cast<int64_t>(out_w) * design_h > static_cast<int64_t>(out_h) * design_w) {
        v.w = std::max(1, static_cast<int>((static_cast<int64_t>(out_h) * design_w + design_h / 2) / design_h));
        v.x = (out_w - v.w) / 2;
    }
    return v;
}

// --- observe ------------------------------------------------------------------------------------

void renderer::observe(engine& e) {
    tweens_.observe(e);

    // The button a press landed on keeps the pressed look while the pointer stays on it.
    const input_state& in = e.input();
    pointer_px_ = in.pointer_px;
    if (in.pointer_down) {
        pressed_button_ = 0;
        const auto& hits = e.ui().hit_test(in.pointer_px);
        for (game_object* o = hits.empty() ? nullptr : hits.front(); o; o = o->parent()) {
            const ui_parts* u = o->ui_if();
            if (!u) continue;
            if (u->button) pressed_button_ = o->creation_index();
            if (u->button || u->slider) break;
        }
    }
    pointer_held_ = in.pointer_held;
    if (!pointer_held_) pressed_button_ = 0;

    // Shards take the colour of the solid sprite (a brick) that stood where they appear.
    const uint64_t frame = e.time().frame_count;
    solids_before_.swap(solids_now_);
    solids_now_.clear();
    e.for_each_object([&](game_object& o) {
        const sprite_renderer* s = o.sprite_if();
        if (!s || o.destroyed()) return;
        const painter_registry::world_art art = painters_.world_art_of(s->sprite);
        if (art.takes_colour_of_what_broke) {
            if (shard_color* known = shard_colors_.find(o.creation_index())) {
                known->seen = frame;
                return;
            }
            const vec2 at = o.position().xy();
            color c = white;
            float best = 0.3f;
            for (const solid_spot& b : solids_before_) {
                const float d = (b.at - at).length();
                if (d < best) best = d, c = b.tint;
            }
            shard_colors_.get(o.creation_index()) = shard_color{c, frame};
            return;
        }
        if (art.solid && (!o.parent() || !o.parent()->sprite_if()) && o.active_in_hierarchy())
            solids_now_.push_back({o.position().xy(), s->tint});
    });
    if (frame % 60 == 0) shard_colors_.forget_if([&](uint64_t, const shard_color& s) { return s.seen + 60 < frame; });
}

bool renderer::is_pressed(const game_object& b) const {
    if (!pointer_held_ || pressed_button_ != b.creation_index()) return false;
    screen_rect r;
    return b.eng().ui().rect_of(b, r) && r.contains(pointer_px_);
}

// --- the frame ----------------------------------------------------------------------------------

void renderer::draw(engine& e) {
    int ow = 1, oh = 1;
    SDL_GetRendererOutputSize(r_, &ow, &oh);
    const SDL_Rect vp = letterbox(ow, oh);
    vp_ = vp;
    if (lost_.exchange(false) || ow != out_w_ || oh != out_h_) {
        if (out_w_ != 0) clear_caches();
        out_w_ = ow, out_h_ = oh;
    }

    camera* cam = e.main_camera();
    const color bg = cam ? cam->background : color{0, 0, 0, 1};
    // A faint lift toward the top keeps the flat background from looking dead.
    const rgba top = to_rgba(mix(bg, white, 0.06f)), bottom = to_rgba(bg);
    const bool opaque_bg = top.a == 255 && bottom.a == 255;

    SDL_RenderSetClipRect(r_, nullptr);
    // The bars; nothing to clear when an opaque background covers the whole output.
    if (!opaque_bg || vp.w != ow || vp.h != oh) {
        const rgba bar = to_rgba(bar_color);
        SDL_SetRenderDrawColor(r_, bar.r, bar.g, bar.b, 255);
        SDL_RenderClear(r_);
    }
    batch_.set_clip(&vp);

    const vec2 size{static_cast<float>(vp.w), static_cast<float>(vp.h)};
    auto gradient = [&](geometry_batch& b, text_system*, vec2 o) { b.fill_rect_gradient(o, o + size, top, bottom); };
    if (opaque_bg && static_cast<int64_t>(vp.w) * vp.h >= banded_background_min_px) {
        // Filled in bands of one colour: a picture of it would hold a whole screen (8 MB at
        // 1080x1920) for what is a few dozen colours. Smaller screens keep the picture, whose
        // one copy costs less than the bands' fills there.
        draw_background_bands(vp, top, bottom);
    } else {
        sprite_cache::key bk;
        bk.w[0] = static_cast<uint64_t>(look::background);
        bk.w[1] = static_cast<uint64_t>(vp.w) | static_cast<uint64_t>(vp.h) << 32;
        bk.w[2] = packed(top) | packed(bottom) << 32;
        if (!cache_.draw(bk, {static_cast<float>(vp.x), static_cast<float>(vp.y)}, 0, 255, opaque_bg, gradient)) {
            batch_.set_texture(nullptr);
            gradient(batch_, &text_, {static_cast<float>(vp.x), static_cast<float>(vp.y)});
        }
    }

    if (cam) draw_world(e, vp);

    canvases_.clear();
    for (game_object* o : e.canvas_objects())
        if (!o->destroyed() && o->active_in_hierarchy()) canvases_.push_back(o);
    // std::sort with the collection order as the tie: stable_sort takes a buffer every call.
    sorting_.clear();
    for (game_object* c : canvases_)
        sorting_.push_back({c->ui_if()->canvas_root->sort_order, static_cast<uint32_t>(sorting_.size()), c});
    sort_in_order(sorting_, canvases_);
    const float ui_time = static_cast<float>(e.time().unscaled_time);
    for (game_object* c : canvases_) draw_canvas(*c, vp, ui_time);

    batch_.flush();
    batch_.set_clip(nullptr);
    text_.end_frame();
    cache_.end_frame();
}

// Rows of the same colour make one band; the bands are worked out again only when the
// picture's height or colours change, so a steady frame allocates nothing here.
void renderer::draw_background_bands(const SDL_Rect& vp, rgba top, rgba bottom) {
    const uint64_t key = packed(top) | packed(bottom) << 32;
    if (vp.h != bands_h_ || key != bands_key_) {
        bands_.clear();
        bands_h_ = vp.h, bands_key_ = key;
        auto lerp = [](uint8_t a, uint8_t b, float t) {
            return static_cast<uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - a) * t));
        };
        for (int y = 0; y < vp.h; ++y) {
            // Each row's colour where its centre stands, as the gradient's own fill gives it.
            const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(vp.h);
            const rgba c{lerp(top.r, bottom.r, t), lerp(top.g, bottom.g, t), lerp(top.b, bottom.b, t), 255};
            if (!bands_.empty() && bands_.back().col.r == c.r && bands_.back().col.g == c.g &&
                bands_.back().col.b == c.b) {
                ++bands_.back().rows;
            } else {
                bands_.push_back({y, 1, c});
            }
        }
    }
    batch_.flush();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    for (const band& b : bands_) {
        SDL_SetRenderDrawColor(r_, b.col.r, b.col.g, b.col.b, 255);
        const SDL_Rect rect{vp.x, vp.y + b.first_row, vp.w, b.rows};
        SDL_RenderFillRect(r_, &rect);
    }
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

void renderer::fill_flat(vec2 center, vec2 size, rgba c) {
    const int x0 = static_cast<int>(std::lround(center.x - size.x * 0.5f));
    const int x1 = static_cast<int>(std::lround(center.x + size.x * 0.5f));
    const int y0 = static_cast<int>(std::lround(center.y - size.y * 0.5f));
    const int y1 = static_cast<int>(std::lround(center.y + size.y * 0.5f));
    const SDL_Rect want{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect rect;
    if (!SDL_IntersectRect(&want, &vp_, &rect)) return;
    batch_.flush();
    // An opaque fill is a plain store, far faster than a blend on the software renderer.
    SDL_SetRenderDrawBlendMode(r_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(r_, &rect);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

// --- world --------------------------------------------------------------------------------------

xform renderer::sprite_frame(const game_object& o, float ppu, vec3 cam, const SDL_Rect& vp) const {
    const vec3 p = o.position();
    const vec3 s = o.lossy_scale();
    const float r = o.rotation_deg() * deg_to_rad;
    const float c = std::cos(r), sn = std::sin(r);
    xform f;
    f.origin = {static_cast<float>(vp.x) + static_cast<float>(vp.w) * 0.5f + (p.x - cam.x) * ppu,
                static_cast<float>(vp.y) + static_cast<float>(vp.h) * 0.5f - (p.y - cam.y) * ppu};
    f.ax = vec2{c, -sn} * (s.x * ppu);
    f.ay = vec2{-sn, -c} * (s.y * ppu);
    return f;
}

// A brick's overlay is a copy of the brick drawn over it for the hit animation; at rest it
// would only paint the same pixels twice.
bool renderer::overlay_at_rest(const game_object& o) const {
    const game_object* parent = o.parent();
    if (!o.anim_if() || !parent || tweens_.world(o).pulsing) return false;
    const sprite_renderer* ps = parent->sprite_if();
    const sprite_renderer* s = o.sprite_if();
    return ps && ps->visible && ps->sprite == s->sprite && ps->tint == s->tint && o.local_position().xy() == vec2{} &&
           o.local_scale().xy() == vec2(1, 1);
}

void renderer::draw_world(engine& e, const SDL_Rect& vp) {
    camera* cam = e.main_camera();
    const float half = std::max(0.01f, cam->orthographic_size);
    const float ppu = static_cast<float>(vp.h) / (2 * half);
    const vec3 cam_at = cam->object().position();

    sprites_.clear();
    labels_.clear();
    e.for_each_object([&](game_object& o) {
        if (o.destroyed()) return;
        const sprite_renderer* s = o.sprite_if();
        const bool sprite = s && s->visible && !s->sprite.empty();
        const bool text = o.ui_if() && o.ui_if()->text && !o.ui_if()->text->text.empty();
        if (!sprite && !text) return;
        if (!o.active_in_hierarchy()) return;
        if (sprite) sprites_.push_back(&o);
        if (text && !under_canvas(o)) labels_.push_back(&o);
    });
    sorting_.clear();
    for (game_object* o : sprites_)
        sorting_.push_back({o->sprite_if()->sorting_order, static_cast<uint32_t>(sorting_.size()), o});
    sort_in_order(sorting_, sprites_);

    // A covering sprite (a square brick) standing exactly on its base (its cell) hides all of the
    // base but its corners: the base is painted into the cover's picture instead of being copied
    // on its own.
    auto spot = [](const game_object& o) {
        const vec3 p = o.position();
        return static_cast<uint64_t>(static_cast<uint32_t>(std::lround(p.x * 256.f))) << 32 |
               static_cast<uint32_t>(std::lround(p.y * 256.f));
    };
    auto upright_still = [&](const game_object& o) {
        return o.rotation_deg() == 0.f && !tweens_.world(o).pulsing && o.sprite_if()->tint.a >= 1.f;
    };
    sprite_art_.clear();
    covers_at_.clear();
    for (size_t i = 0; i < sprites_.size(); ++i) {
        game_object* o = sprites_[i];
        sprite_art_.push_back(painters_.world_art_of(o->sprite_if()->sprite));
        if (sprite_art_.back().covers_base && (!o->parent() || !o->parent()->sprite_if()) && upright_still(*o))
            covers_at_.push_back({spot(*o), static_cast<uint32_t>(i)});
    }
    // Where two covers stand on one spot, the first collected takes the base.
    std::sort(covers_at_.begin(), covers_at_.end(), [](const cover_at& a, const cover_at& b) {
        return a.spot != b.spot ? a.spot < b.spot : a.sprite < b.sprite;
    });
    base_of_.assign(sprites_.size(), -1);
    baked_.assign(sprites_.size(), 0);
    if (!covers_at_.empty()) {
        for (size_t i = 0; i < sprites_.size(); ++i) {
            const game_object& o = *sprites_[i];
            const painter_registry::world_art& art = sprite_art_[i];
            if (!art.bakes_into_owner || !art.key || overlay_at_rest(o) || !upright_still(o)) continue;
            const uint64_t at = spot(o);
            auto it = std::lower_bound(covers_at_.begin(), covers_at_.end(), at,
                                       [](const cover_at& c, uint64_t v) { return c.spot < v; });
            if (it == covers_at_.end() || it->spot != at) continue;
            if (sprites_[it->sprite]->lossy_scale().xy() != o.lossy_scale().xy()) continue;
            baked_[i] = 1;
            if (base_of_[it->sprite] < 0) base_of_[it->sprite] = static_cast<int32_t>(i);
        }
    }

    const float game_time = static_cast<float>(e.time().time);
    const float vx0 = static_cast<float>(vp.x), vy0 = static_cast<float>(vp.y);
    const float vx1 = vx0 + static_cast<float>(vp.w), vy1 = vy0 + static_cast<float>(vp.h);
    batch_.set_texture(nullptr);
    for (size_t i = 0; i < sprites_.size(); ++i) {
        game_object* o = sprites_[i];
        const sprite_renderer& s = *o->sprite_if();
        const painter_registry::world_art& art = sprite_art_[i];
        if (baked_[i] || overlay_at_rest(*o)) continue;
        xform f = sprite_frame(*o, ppu, cam_at, vp);
        color tint = s.tint;
        float fade = 1, swell = 1;
        const world_visual wv = tweens_.world(*o);
        if (wv.pulsing) {
            // The hit flash: a lighter copy that swells and fades with each pulse (a cached one
            // is the same picture, copied larger and fainter).
            swell = 1 + 0.14f * wv.pulse;
            tint = mix(tint, white, 0.55f);
            fade = 0.8f * wv.pulse;
        }
        // Effects reach further than their square; everything else stays inside it.
        const float reach = (tweens_.is_effect(*o) ? 4.f * ppu : 0.f) + 0.75f * swell * (f.ax.length() + f.ay.length());
        if (f.origin.x + reach < vx0 || f.origin.x - reach > vx1 || f.origin.y + reach < vy0 ||
            f.origin.y - reach > vy1)
            continue;
        world_paint p{batch_, &text_, *o, f, tint, ppu, game_time, tweens_.age(*o)};
        if (const shard_color* sc = shard_colors_.find(o->creation_index())) p.source = sc->tint;
        const int32_t bi = base_of_[i];
        const painter_registry::world_art* base = bi >= 0 ? &sprite_art_[static_cast<size_t>(bi)] : nullptr;
        const color base_tint = bi >= 0 ? sprites_[static_cast<size_t>(bi)]->sprite_if()->tint : color{};
        if (art.key && draw_cached(art, p, fade, swell, base, base_tint)) continue;
        p.tint.a *= fade;
        p.f.ax = p.f.ax * swell;
        p.f.ay = p.f.ay * swell;
        batch_.set_texture(nullptr);
        if (base) {
            world_paint c = p;
            c.tint = base_tint;
            base->paint(c);
        }
        art.paint(p);
    }
    draw_world_labels(e, vp, ppu, cam_at);
}

bool renderer::draw_cached(const painter_registry::world_art& art, const world_paint& p, float fade, float swell,
                           const painter_registry::world_art* under, color under_tint) {
    // Only a turned, scaled square is a copy of the upright picture: no shear, no mirror.
    const vec2 ax = p.f.ax, ay = p.f.ay;
    const float sx = ax.length(), sy = ay.length();
    if (sx < 0.5f || sy < 0.5f) return false;
    if (std::fabs(dot(ax, ay)) > 1e-3f * sx * sy || ax.x * ay.y - ax.y * ay.x > 0) return false;
    float angle = -std::atan2(-ax.y, ax.x) / deg_to_rad;
    if (std::fabs(angle) < 0.01f) angle = 0;
    const int64_t qx = quarters(sx), qy = quarters(sy);
    sprite_cache::key k;
    k.w[0] = reinterpret_cast<uintptr_t>(art.paint);
    k.w[1] = static_cast<uint64_t>(look::world) | static_cast<uint64_t>(qx) << 8 | static_cast<uint64_t>(qy) << 32;
    k.w[2] = packed(to_rgba(p.tint)) | static_cast<uint64_t>(art.key(p)) << 32;
    // The base's painter by the low half of its address: painters are code of one program, so
    // two of them differ there. Its tint is opaque, so the word is never 0 (no base).
    if (under)
        k.w[3] = packed(to_rgba(under_tint)) |
                 uint64_t{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(under->paint))} << 32;
    // Painters see the frame upright at the quantised size, wherever the cache puts it.
    auto paint = [&](geometry_batch& b, text_system* t, vec2 o) {
        world_paint q{b,      t,
                      p.obj,  xform{o, {static_cast<float>(qx) * 0.25f, 0}, {0, -static_cast<float>(qy) * 0.25f}},
                      p.tint, p.px_per_unit,
                      p.time, p.age};
        q.source = p.source;
        if (under) {
            world_paint c = q;
            c.tint = under_tint;
            under->paint(c);
        }
        art.paint(q);
    };
    batch_.flush();
    return cache_.draw(k, p.f.origin, angle, byte_of(fade), false, paint, swell);
}

bool renderer::draw_cached(const painter_registry::ui_art& art, const ui_paint& p, float fade) {
    const int64_t qx = quarters(p.size.x), qy = quarters(p.size.y);
    if (qx < 2 || qy < 2) return false;
    const int64_t unit = std::lround(p.unit_px * 1024.f);
    sprite_cache::key k;
    k.w[0] = reinterpret_cast<uintptr_t>(art.paint);
    k.w[1] = static_cast<uint64_t>(look::ui) | static_cast<uint64_t>(qx) << 8 | static_cast<uint64_t>(qy) << 32;
    k.w[2] = packed(to_rgba(p.col)) | static_cast<uint64_t>(art.key(p)) << 32;
    k.w[3] = static_cast<uint64_t>(unit) |
             static_cast<uint64_t>(std::lround(std::clamp(p.fill, 0.f, 1.f) * 4096.f)) << 24 |
             (p.button ? 1ull : 0ull) << 40 | (p.pressed ? 1ull : 0ull) << 41;
    auto paint = [&](geometry_batch& b, text_system* t, vec2 o) {
        ui_paint q{b,
                   t,
                   p.obj,
                   o,
                   {static_cast<float>(qx) * 0.25f, static_cast<float>(qy) * 0.25f},
                   static_cast<float>(unit) / 1024.f,
                   p.col,
                   p.fill,
                   p.time,
                   p.button,
                   p.pressed};
        art.paint(q);
    };
    batch_.flush();
    return cache_.draw(k, p.center, 0, byte_of(fade), false, paint);
}

void renderer::draw_world_labels(engine& /*e*/, const SDL_Rect& vp, float ppu, vec3 cam) {
    for (game_object* o : labels_) {
        const ui_text& t = *o->ui_if()->text;
        const vec3 p = o->position();
        vec2 at{static_cast<float>(vp.x) + static_cast<float>(vp.w) * 0.5f + (p.x - cam.x) * ppu,
                static_cast<float>(vp.y) + static_cast<float>(vp.h) * 0.5f - (p.y - cam.y) * ppu};
        float size = t.font_size * ppu;
        float alpha = t.col.a;
        bool steady = true;
        if (const game_object* root = root_of(*o); root != o && tweens_.is_effect(*root)) {
            steady = false;
            const popup_look l = popup_at(tweens_.age(*root));
            at.y -= l.rise * ppu;
            alpha *= l.alpha;
            size *= l.scale;
        }
        // A number inside its brick fits the room the brick's art leaves it, with a margin for
        // the outline.
        const game_object* parent = o->parent();
        if (parent && parent->sprite_if()) {
            const vec2 lp = o->local_position().xy();
            if (std::fabs(lp.x) <= 0.5f && std::fabs(lp.y) <= 0.5f) {
                const vec3 ps = parent->lossy_scale();
                const float box_w = std::fabs(ps.x) * ppu, box_h = std::fabs(ps.y) * ppu;
                const vec2 room = painters_.world_art_of(parent->sprite_if()->sprite).label_room;
                const float max_w = box_w * room.x;
                size = std::min(size, box_h * room.y);
                const float w = text_.measure(t.text, static_cast<int>(std::lround(size)));
                if (w > max_w && w > 0) size *= max_w / w;
            }
        }
        const int px = static_cast<int>(std::lround(size));
        if (px < 4 || alpha <= 0.01f) continue;
        const text_system::align how = t.align == ui_text::left    ? text_system::align::left
                                       : t.align == ui_text::right ? text_system::align::right
                                                                   : text_system::align::center;
        text_.draw(batch_, t.text, px, at, how, to_rgba(t.col, alpha / std::max(0.001f, t.col.a)),
                   to_rgba(outline_ink, alpha), to_rgba({0, 0, 0, 0.35f}, alpha), std::max(1.f, px * 0.08f), steady);
    }
    batch_.set_texture(nullptr);
}

// --- UI -----------------------------------------------------------------------------------------

void renderer::draw_canvas(game_object& root, const SDL_Rect& vp, float time) {
    const float s = root.ui_if()->canvas_root->scale_for(vp.w, vp.h);
    ui_xf xf{{static_cast<float>(vp.x) + static_cast<float>(vp.w) * 0.5f,
              static_cast<float>(vp.y) + static_cast<float>(vp.h) * 0.5f},
             s};
    const vec2 size{static_cast<float>(vp.w) / s, static_cast<float>(vp.h) / s};
    for (game_object* c : root.children()) walk_ui(*c, {0, 0}, size, xf, 1.f, time);
}

// Mirrors ui_system's layout (anchor x parent size + local position, size x |scale|), with the
// tweens applied on top: a scaled or faded element takes its children with it.
void renderer::walk_ui(game_object& o, vec2 parent_center, vec2 parent_size, ui_xf xf, float alpha, float time) {
    if (!o.active_self() || o.destroyed()) return;
    ui_parts* u = o.ui_if();
    vec2 center = parent_center, size = parent_size;
    if (u && u->rect && !u->canvas_root) {
        const vec3 lp = o.local_position();
        const vec3 ls = o.local_scale();
        center = parent_center + vec2{u->rect->anchor.x * parent_size.x, u->rect->anchor.y * parent_size.y} +
                 vec2{lp.x, lp.y};
        size = u->rect->size_in(parent_size, ls);
        const ui_visual v = tweens_.ui(o);
        alpha *= v.alpha;
        if (alpha <= 0.004f || v.scale <= 0.001f) return;
        const vec2 shift = center + v.offset - center * v.scale;
        xf = {{xf.o.x + shift.x * xf.s, xf.o.y - shift.y * xf.s}, xf.s * v.scale};
        bool pressed = false, disabled = false;
        draw_element(o, xf(center), size * xf.s, xf.s, alpha, time, pressed, disabled);
        if (disabled) alpha *= 0.6f;
        if (pressed) xf.o.y += 6.f * xf.s;
    }
    if (u && u->scroll && u->scroll->page_count > 0 && o.child_count() == static_cast<size_t>(u->scroll->page_count)) {
        // One child per page: only the current one shows.
        if (game_object* page = o.child(static_cast<size_t>(u->scroll->current_page)))
            walk_ui(*page, center, size, xf, alpha, time);
    } else {
        for (game_object* c : o.children()) walk_ui(*c, center, size, xf, alpha, time);
    }
    if (u && u->scroll && u->scroll->page_count > 1) {
        // Page dots under the view.
        const int n = u->scroll->page_count;
        const float gap = 34.f * xf.s, r = 9.f * xf.s;
        const vec2 c = xf(center - vec2{0, size.y * 0.5f - 30.f});
        batch_.set_texture(nullptr);
        for (int i = 0; i < n; ++i) {
            const vec2 at{c.x + (static_cast<float>(i) - (n - 1) * 0.5f) * gap, c.y};
            const bool on = i == u->scroll->current_page;
            batch_.fill_circle(at, on ? r : r * 0.7f, to_rgba({1, 1, 1, on ? 0.95f : 0.35f}, alpha));
        }
    }
}

void renderer::draw_element(game_object& o, vec2 c, vec2 size, float unit_px, float alpha, float time, bool& pressed,
                            bool& disabled) {
    ui_parts& u = *o.ui_if();
    const bool button = u.button != nullptr;
    disabled = (button && !u.button->interactable) || (u.slider && !u.slider->interactable);
    pressed = button && !disabled && is_pressed(o);
    if (u.image) {
        color col = u.image->col;
        if (disabled) {
            const float l = luminance(col);
            col = mix(col, {l, l, l, col.a}, 0.75f);
            col.a *= 0.55f;
        }
        if (pressed) col = scaled(col, 0.86f);
        if (col.a * alpha > 0.002f) {
            // Cached pictures take the fade of their tweens as alpha; others paint it in.
            ui_paint p{batch_, &text_, o, c, size, unit_px, col, u.image->fill_amount, time, button, pressed};
            const painter_registry::ui_art art = painters_.ui_art_of(u.image->sprite);
            // A backdrop far bigger than the screen is painted at the size that shows.
            bool shows = true;
            if (art.even && p.fill >= 1.f)
                shows = crop_even(p.center.x, p.size.x, static_cast<float>(vp_.x), static_cast<float>(vp_.w)) &&
                        crop_even(p.center.y, p.size.y, static_cast<float>(vp_.y), static_cast<float>(vp_.h));
            if (shows && art.even && p.fill >= 1.f && p.size.x * p.size.y >= flat_fill_min_px) {
                // One colour over a big rectangle (a backdrop, the dim behind a panel): filled on
                // the output, with no picture of it kept (a full screen's is 8 MB at 1080x1920).
                fill_flat(p.center, p.size, to_rgba(col, alpha));
            } else if (shows && (!art.key || !draw_cached(art, p, alpha))) {
                p.col.a *= alpha;
                batch_.set_texture(nullptr);
                art.paint(p);
            }
        }
    }
    if (u.slider) {
        const ui_slider& s = *u.slider;
        const float span = s.max_value - s.min_value;
        const float t = span != 0 ? std::clamp((s.value - s.min_value) / span, 0.f, 1.f) : 0.f;
        batch_.set_texture(nullptr);
        if (!u.image)
            batch_.fill_rounded_rect(c, {size.x * 0.5f, size.y * 0.15f}, size.y * 0.15f,
                                     to_rgba({1, 1, 1, 0.2f}, alpha));
        const vec2 knob =
            s.horizontal ? vec2{c.x - size.x * 0.5f + t * size.x, c.y} : vec2{c.x, c.y + size.y * 0.5f - t * size.y};
        const float r = std::round(0.5f * std::min(size.x, size.y) * 0.95f * 4.f) * 0.25f;
        const float a = alpha * (disabled ? 0.5f : 1.f);
        auto paint_knob = [&](geometry_batch& b, text_system*, vec2 at) {
            b.fill_circle(at + vec2{0, r * 0.12f}, r, to_rgba({0, 0, 0, 0.35f}));
            b.fill_circle(at, r, to_rgba({0.30f, 0.78f, 0.96f, 1}));
            b.fill_circle(at, r * 0.62f, to_rgba(white));
        };
        sprite_cache::key kk;
        kk.w[0] = static_cast<uint64_t>(look::knob);
        kk.w[1] = static_cast<uint64_t>(quarters(r));
        batch_.flush();
        if (!cache_.draw(kk, knob, 0, byte_of(a), false, paint_knob)) {
            batch_.fill_circle(knob + vec2{0, r * 0.12f}, r, to_rgba({0, 0, 0, 0.35f}, a));
            batch_.fill_circle(knob, r, to_rgba({0.30f, 0.78f, 0.96f, 1}, a));
            batch_.fill_circle(knob, r * 0.62f, to_rgba(white, a));
        }
    }
    if (u.text && !u.text->text.empty()) {
        const ui_text& t = *u.text;
        float px = t.font_size * unit_px;
        // A label never spills out of its box: long text shrinks.
        const float w = text_.measure(t.text, static_cast<int>(std::lround(px)));
        if (w > size.x && w > 0) px *= std::max(0.5f, size.x / w);
        const int ipx = static_cast<int>(std::lround(px));
        const float a = alpha * t.col.a;
        if (ipx >= 4 && a > 0.004f) {
            vec2 at = c;
            text_system::align how = text_system::align::center;
            if (t.align == ui_text::left) at.x = c.x - size.x * 0.5f, how = text_system::align::left;
            if (t.align == ui_text::right) at.x = c.x + size.x * 0.5f, how = text_system::align::right;
            color fill = t.col;
            fill.a = 1;
            const bool light = luminance(t.col) > 0.5f;
            text_.draw(batch_, t.text, ipx, at, how, to_rgba(fill, a), {0, 0, 0, 0},
                       light ? to_rgba({0, 0, 0, 0.28f}, a) : rgba{0, 0, 0, 0}, light ? std::max(1.f, px * 0.06f) : 0);
            batch_.set_texture(nullptr);
        }
    }
}

// --- memory targets and PNGs --------------------------------------------------------------------

software_target::software_target(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
}

software_target::~software_target() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

rgba software_target::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
    uint32_t v = 0;
    std::memcpy(&v, row + static_cast<ptrdiff_t>(x) * 4, 4);
    rgba c;
    SDL_GetRGBA(v, surface_->format, &c.r, &c.g, &c.b, &c.a);
    c.a = 255;
    return c;
}

bool save_png(SDL_Renderer* r, const std::string& path, std::string* why, png_alpha alpha) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (why) *why = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    if (ok && alpha == png_alpha::opaque) {
        // The picture is opaque whatever the target's alpha says.
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
        }
    }
    std::string no_library;
    const image_functions* image = ok ? image_library(&no_library) : nullptr;
    if (ok) ok = image && image->SavePNG(s, path.c_str()) == 0;
    if (!ok && why) *why = no_library.empty() ? SDL_GetError() : no_library;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace vb
