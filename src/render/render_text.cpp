/*
 * Draws strings for the renderer by one of three routes and keeps what each makes for later
 * frames. draw places the text from its size's metrics, then copies digit strings glyph by glyph
 * from pre-tinted or white sheets, and other strings as one picture per label; while the batch is
 * measuring, it adds boxes instead. One font object serves all sizes, so code that reads metrics
 * or renders sets the size first. The frame counter stamps what is used, and the trimming code
 * spares what carries the current stamp, so end_frame must run once after each frame's drawing.
 */
#include "render/render_text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace vb {

namespace {

// These are all ASCII, so a character found here is also a valid index into the 128 entries of
// atlas::glyphs. The line break is absent, which sends text of several lines down the label route.
constexpr std::string_view atlas_chars = "0123456789+-xX/:.,% ";
constexpr int max_px = 400;
// Labels not drawn for this many frames give their texture back.
constexpr uint64_t label_idle_frames = 240;

// Tried in this order; the first file that opens is used.
const char* const font_paths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
};

// Takes an unsigned char so that callers can use the same value as an array index; the bytes of a
// multi-byte UTF-8 character are never found here.
bool in_atlas(unsigned char c) { return atlas_chars.find(static_cast<char>(c)) != std::string_view::npos; }

// The smallest part of `r` (on an ARGB8888 sheet) that holds every texel with some alpha.
SDL_Rect ink_box(const SDL_Surface* sheet, const SDL_Rect& r) {
    // The box starts inside out (left edge at the far right, right edge at the far left), so the
    // first inked texel sets all four sides, and a box still inside out at the end means there was
    // no ink.
    int x0 = r.x + r.w, y0 = r.y + r.h, x1 = r.x, y1 = r.y;
    for (int y = r.y; y < r.y + r.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(sheet->pixels) +
                                                            static_cast<ptrdiff_t>(y) * sheet->pitch);
        for (int x = r.x; x < r.x + r.w; ++x) {
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        }
    }
    if (x1 <= x0 || y1 <= y0) return {r.x, r.y, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The rows of `sheet` that hold its plain glyphs (above outline_top) or its outlined ones, as a
// view of the sheet's pixels (freed before the sheet); null when that part has no rows.
SDL_Surface* part_view(SDL_Surface* sheet, int outline_top, bool outlined) {
    const int y0 = outlined ? outline_top : 0, y1 = outlined ? sheet->h : outline_top;
    if (y1 <= y0) return nullptr;
    // The view shares the sheet's pixels and pitch instead of copying them. Freeing the view
    // leaves those pixels alone, but reading it after the sheet is freed would read released
    // memory.
    return SDL_CreateRGBSurfaceWithFormatFrom(
        static_cast<uint8_t*>(sheet->pixels) + static_cast<ptrdiff_t>(y0) * sheet->pitch, sheet->w, y1 - y0, 32,
        sheet->pitch, SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace

text_system::text_system(SDL_Renderer* r, uint64_t& textures_created)
    : r_(r), per_state_(maps_blits(r)), created_(textures_created) {
    // Both early returns leave font_ null, which measure and draw test before they touch the font.
    if (TTF_Init() != 0) {
        device_log_line(std::string("text: SDL_ttf did not start: ") + TTF_GetError());
        return;
    }
    for (const char* p : font_paths)
        if ((font_ = TTF_OpenFont(p, 32))) break;
    if (!font_) {
        device_log_line("text: DejaVu Sans Bold not found (package fonts-dejavu-core); text is not drawn");
        return;
    }
    // Must agree with the size the font was opened at, because set_size skips the call to SDL_ttf
    // when the two sizes match.
    font_px_ = 32;
    TTF_SetFontHinting(font_, TTF_HINTING_LIGHT);
}

text_system::~text_system() {
    // The font is closed before SDL_ttf shuts down, since closing it needs the library's state.
    clear();
    if (font_) TTF_CloseFont(font_);
    if (TTF_WasInit()) TTF_Quit();
}

text_system::atlas::~atlas() { drop_textures(); }

// Sets the atlas's own count to zero but knows nothing of the system's total, so a caller must
// take `bytes` off atlas_bytes_ before this runs, or the total stays too high for good.
void text_system::atlas::drop_textures() {
    parts[0].destroy();
    parts[1].destroy();
    for (auto& [c, t] : tints) SDL_DestroyTexture(t);
    tints.clear();
    bytes = 0;
}

SDL_Texture* text_system::tinted(atlas& a, bool outlined, rgba c) {
    // One byte per channel, red lowest, with the part in bit 32: opaque white gives 0xFFFFFFFF for
    // the plain glyphs and 0x1FFFFFFFF for the outlined ones.
    const uint64_t k = static_cast<uint64_t>(c.r) | static_cast<uint64_t>(c.g) << 8 | static_cast<uint64_t>(c.b) << 16 |
                       static_cast<uint64_t>(c.a) << 24 | static_cast<uint64_t>(outlined ? 1 : 0) << 32;
    // Stamped before a texture is made, so that this atlas counts as drawn this frame when the
    // trimming runs.
    a.drawn = frame_;
    if (auto it = a.tints.find(k); it != a.tints.end()) return it->second;
    if (a.tints.size() >= max_tints) return nullptr;
    SDL_Surface* sheet = render_sheet(a);
    if (!sheet) return nullptr;
    // Only the part the copies come from: the plain glyphs, or the outlined ones.
    SDL_Surface* part = part_view(sheet, a.outline_top, outlined);
    SDL_Surface* s = part ? SDL_CreateRGBSurfaceWithFormat(0, part->w, part->h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (!s) {
        if (part) SDL_FreeSurface(part);
        SDL_FreeSurface(sheet);
        return nullptr;
    }
    // What modulating the white sheet by the colour gives, worked out once.
    for (int y = 0; y < s->h; ++y) {
        // Rows are reached through the pitch, since a surface may pad its rows. The view's pitch
        // is the sheet's, while the new surface has its own.
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(part->pixels) +
                                                            static_cast<ptrdiff_t>(y) * part->pitch);
        auto* dst =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const uint32_t v = src[x];
            // The sheet is white, so a colour channel becomes the tint's own value (255 * m /
            // 255), while alpha scales the glyph's coverage: coverage 128 under a tint alpha of
            // 128 gives 128 * 128 / 255 = 64, rounded down.
            auto mod = [&](int shift, uint8_t m) { return (((v >> shift) & 255u) * m / 255u) << shift; };
            dst[x] = mod(24, c.a) | mod(16, c.r) | mod(8, c.g) | mod(0, c.b);
        }
    }
    // Read now because texture_from frees the surface, whether or not it succeeds.
    const size_t sheet_bytes = static_cast<size_t>(s->h) * static_cast<size_t>(s->pitch);
    SDL_FreeSurface(part);
    SDL_FreeSurface(sheet);
    SDL_Texture* t = texture_from(s);
    if (!t) return nullptr;
    // Stored and counted only after the texture exists, so a failure is not remembered and the
    // next draw tries again.
    a.tints.emplace(k, t);
    a.bytes += sheet_bytes;
    atlas_bytes_ += sheet_bytes;
    trim_atlases(&a);
    return t;
}

// Runs after a new texture has been counted. Atlases without textures are passed over: dropping
// one would free nothing and the loop would choose it again. The total may stay above the limit
// within a frame when what remains was drawn in that frame.
void text_system::trim_atlases(const atlas* keep) {
    while (atlas_bytes_ > max_atlas_bytes) {
        atlas* oldest = nullptr;
        for (auto& [px, held] : atlases_) {
            atlas& a = *held;
            if (&a == keep || a.bytes == 0 || a.drawn == frame_) continue;
            if (!oldest || a.drawn < oldest->drawn) oldest = &a;
        }
        if (!oldest) return;  // all drawn this frame
        // The subtraction comes first because drop_textures clears the atlas's count.
        atlas_bytes_ -= oldest->bytes;
        oldest->drop_textures();
    }
}

// An atlas asked for in this frame is never removed, so the pointer atlas_for has just handed out
// survives the call. With 64 sizes held, a 65th normally pushes out the one asked for longest ago.
void text_system::forget_atlases() {
    // The metrics alone are small; they go only when more sizes are asked for than max_atlases.
    while (atlases_.size() > max_atlases) {
        auto oldest = atlases_.end();
        for (auto it = atlases_.begin(); it != atlases_.end(); ++it) {
            const atlas& a = *it->second;
            if (a.last_used == frame_) continue;
            if (oldest == atlases_.end() || a.last_used < oldest->second->last_used) oldest = it;
        }
        if (oldest == atlases_.end()) return;  // all used this frame
        // Erasing runs the atlas's destructor, which destroys its textures, so their bytes leave
        // the total first.
        atlas_bytes_ -= oldest->second->bytes;
        atlases_.erase(oldest);
    }
}

// Empties the caches but keeps the font open, so later calls fill them again on demand. Pointers
// from atlas_for or label_for are dead after this.
void text_system::clear() {
    for (auto& [k, l] : labels_) l.texture.destroy();
    atlases_.clear();
    atlas_bytes_ = 0;
    labels_.clear();
    // A size of 0 marks the slot empty; the old string's storage stays for the next text put
    // there.
    for (measured& m : measured_) m.px = 0;
}

// The sheet stays the caller's to free; only the view made here is consumed by texture_from.
SDL_Texture* text_system::part_texture(SDL_Surface* sheet, const atlas& a, bool outlined) {
    SDL_Surface* view = part_view(sheet, a.outline_top, outlined);
    return view ? texture_from(view) : nullptr;
}

// Takes over the surface on success and failure alike, so callers must not free it or read it
// afterwards. The counter rises only for textures that were really made.
SDL_Texture* text_system::texture_from(SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s);
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    ++created_;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

SDL_Texture* text_system::sheet_for(atlas& a, bool outlined, rgba c) {
    state_textures& part = a.parts[outlined ? 1 : 0];
    // Compared with the count after the request: a rise means a texture was added and its bytes
    // must be charged, while reusing one changes no total.
    const int before = part.made();
    a.drawn = frame_;
    // The sheet is rendered inside the callback, so a texture that already exists costs no glyph
    // rendering.
    SDL_Texture* t = part.get(mod_state(c.r, c.g, c.b, c.a), per_state_, [&]() -> SDL_Texture* {
        SDL_Surface* sheet = render_sheet(a);
        if (!sheet) return nullptr;
        SDL_Texture* made = part_texture(sheet, a, outlined);
        SDL_FreeSurface(sheet);
        return made;
    });
    if (part.made() > before) {
        // Worked out when the atlas was created, because by now the sheet is already freed.
        const size_t bytes = a.part_bytes[outlined ? 1 : 0];
        a.bytes += bytes;
        atlas_bytes_ += bytes;
        trim_atlases(&a);
    }
    return t;
}

void text_system::copy(SDL_Texture* t, const SDL_Rect& src, int x, int y, rgba c) {
    if (!t || src.w <= 0 || src.h <= 0 || c.a == 0) return;
    // Colour and alpha are set before each copy because they belong to the texture and would
    // otherwise carry over from its previous use.
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    const SDL_Rect dst{x, y, src.w, src.h};
    SDL_RenderCopy(r_, t, &src, &dst);
    ++copies_;
}

// True for an empty string too; measure and draw turn empty text away before they ask.
bool text_system::atlas_can_draw(std::string_view s) {
    for (char c : s)
        if (!in_atlas(static_cast<unsigned char>(c))) return false;
    return true;
}

// Anything that renders or reads metrics goes through here first, since the font may have been
// left at another size. Setting a size makes SDL_ttf drop its rendered glyphs, so an unchanged
// size is skipped.
void text_system::set_size(int px) {
    if (px != font_px_) {
        TTF_SetFontSize(font_, px);
        font_px_ = px;
    }
}

// Atlases sit behind unique_ptr, so the returned pointer stays good when the map grows. It lasts
// until the atlas is forgotten, which cannot happen in the frame it was asked for unless clear is
// called.
text_system::atlas* text_system::atlas_for(int px) {
    auto it = atlases_.find(px);
    if (it != atlases_.end()) {
        it->second->last_used = frame_;
        return it->second.get();
    }
    auto a = std::make_unique<atlas>();
    a->last_used = frame_;
    a->px = px;
    // Rendering is what fills in the metrics and glyph boxes. If the sheet cannot be allocated,
    // the metrics and advances are already set while the ink boxes stay empty, so text is still
    // measured but no glyph is copied.
    if (SDL_Surface* sheet = render_sheet(*a)) {
        for (int part = 0; part < 2; ++part) {
            // What one texture of this part weighs: its rows times the sheet's pitch. A sheet 1000
            // texels wide has a pitch of 4000 bytes, so 50 rows count as 200000.
            const int rows = part == 1 ? sheet->h - a->outline_top : a->outline_top;
            a->part_bytes[part] = static_cast<size_t>(rows) * static_cast<size_t>(sheet->pitch);
        }
        // Not kept, and no texture made yet: many sizes only place or measure a label, most
        // atlases are copied from in one part only (a label's digits plain, a brick's number
        // tinted), and each texture renders the sheet again when it is first needed.
        SDL_FreeSurface(sheet);
    }
    atlas* raw = a.get();
    atlas_bytes_ += raw->bytes;
    atlases_.emplace(px, std::move(a));
    forget_atlases();
    return raw;
}

// The layout must be repeatable: textures are cut from sheets rendered at different times, yet all
// are read through the one set of boxes stored in the atlas. A change that made packing depend on
// anything but the size would shift glyphs in textures already made.
SDL_Surface* text_system::render_sheet(atlas& atl) {
    atlas* a = &atl;
    const int px = atl.px;
    set_size(px);
    a->ascent = TTF_FontAscent(font_);
    // About an eighth of the size and at least one pixel: size 32 gives 3.84, rounded to 4, and
    // size 4 gives 0.48, which would round to nothing.
    a->outline_px = std::max(1, static_cast<int>(std::lround(px * 0.12f)));
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    // The digit zero stands for the height of all digits. With an ascent of 30 and a zero reaching
    // from 0 to 23 above the baseline, digit_top is 7 and digit_h is 23.
    TTF_GlyphMetrics32(font_, '0', &minx, &maxx, &miny, &maxy, &adv);
    a->digit_top = a->ascent - maxy;
    a->digit_h = maxy - miny;
    a->line_skip = TTF_FontLineSkip(font_);

    // Render every glyph plain and outlined, then pack them in rows.
    struct piece {
        unsigned char c;
        bool outlined;
        SDL_Surface* s;
    };
    std::vector<piece> pieces;
    const SDL_Color white{255, 255, 255, 255};
    for (int pass = 0; pass < 2; ++pass) {
        // The plain pass comes first: its pieces must precede the outlined ones for the packing
        // below, and advances are taken while the outline is off, so both kinds of glyph step by
        // the same distance.
        TTF_SetFontOutline(font_, pass ? a->outline_px : 0);
        for (char ch : atlas_chars) {
            const auto c = static_cast<unsigned char>(ch);
            SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, c, white);
            if (!s) continue;
            pieces.push_back({c, pass == 1, s});
            if (pass == 0 && TTF_GlyphMetrics32(font_, c, &minx, &maxx, &miny, &maxy, &adv) == 0)
                a->glyphs[c].advance = adv;
        }
    }
    // The font is shared with labels and measuring, which would come out outlined and wider if
    // this were left set.
    TTF_SetFontOutline(font_, 0);
    // Only each glyph's ink is packed (a glyph's surface is the font's whole line high, and for
    // digits and signs most of it is empty); its box is placed around the packed ink where the
    // surface would have stood, so that ink.x - box.x and ink.y - box.y stay what they were.
    std::vector<SDL_Rect> inks;
    // The ink search reads 32-bit ARGB texels, so other formats are converted first. A failed
    // conversion leaves a null surface and an empty ink box, keeping `inks` in step with `pieces`.
    for (auto& p : pieces) {
        if (p.s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(p.s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(p.s);
            p.s = c;
        }
        inks.push_back(p.s ? ink_box(p.s, {0, 0, p.s->w, p.s->h}) : SDL_Rect{0, 0, 0, 0});
    }
    const int row_limit = 1024;
    int x = 0, y = 0, row_h = 0, w = 0;
    std::vector<SDL_Rect> places;
    a->outline_top = 0;
    bool outlined_rows = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const piece& p = pieces[i];
        if (p.outlined && !outlined_rows) {
            // The outlined glyphs start a row of their own.
            outlined_rows = true;
            // Closes a started row so that no row holds both kinds and the sheet can be cut at
            // outline_top. With one plain row 23 texels high, the outlined part starts at row 24,
            // after the one-texel gap.
            if (x > 0) {
                x = 0;
                y += row_h + 1;
                row_h = 0;
            }
            a->outline_top = y;
        }
        const SDL_Rect& ink = inks[i];
        // A space has no ink but keeps its advance. The empty entry holds its index, since pieces,
        // inks and places are read side by side below.
        if (ink.w <= 0) {
            places.push_back({0, 0, 0, 0});
            continue;
        }
        // With x at 1000, a glyph 30 wide would need 1031 columns including its gap, so it starts
        // the next row.
        if (x + ink.w + 1 > row_limit) {
            x = 0;
            y += row_h + 1;
            row_h = 0;
        }
        places.push_back({x, y, ink.w, ink.h});
        x += ink.w + 1;
        row_h = std::max(row_h, ink.h);
        w = std::max(w, x);
    }
    // At least one texel each way, so that a surface can be created even when nothing was packed.
    a->w = std::max(1, w);
    a->h = std::max(1, y + row_h);
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (sheet) {
        SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 255, 255, 255, 0));
        for (size_t i = 0; i < pieces.size(); ++i) {
            glyph& g = a->glyphs[pieces[i].c];
            SDL_Rect& box = pieces[i].outlined ? g.outline : g.fill;
            SDL_Rect& ink = pieces[i].outlined ? g.outline_ink : g.fill_ink;
            ink = places[i];
            if (ink.w <= 0 || !pieces[i].s) {
                box = ink = {0, 0, 0, 0};
                continue;
            }
            // Without blending, the glyph's texels replace those of the sheet, so their coverage
            // arrives unchanged.
            SDL_SetSurfaceBlendMode(pieces[i].s, SDL_BLENDMODE_NONE);
            // The destination is a copy because SDL writes the clipped rectangle back into it,
            // which could alter the stored ink box.
            SDL_Rect src = inks[i], dst = ink;
            SDL_BlitSurface(pieces[i].s, &src, sheet, &dst);
            // Only its offset from the ink matters, so it may overlap neighbours or start at a
            // negative position. Ink found at (2, 7) in the surface and packed at (40, 24) gives a
            // box at (38, 17), and drawing recovers the 2 and 7 by subtraction.
            box = {ink.x - inks[i].x, ink.y - inks[i].y, pieces[i].s->w, pieces[i].s->h};
        }
    }
    for (auto& p : pieces)
        if (p.s) SDL_FreeSurface(p.s);
    return sheet;
}

bool text_system::multi_line(std::string_view s) { return s.find('\n') != std::string_view::npos; }

// "12\n\n" becomes "12", and text made of breaks alone becomes empty, which callers then skip.
// Breaks at the start or in the middle stay.
std::string_view text_system::without_final_breaks(std::string_view s) {
    while (!s.empty() && s.back() == '\n') s.remove_suffix(1);
    return s;
}

text_system::label* text_system::label_for(std::string_view s, int px, align how) {
    const bool lines = multi_line(s);
    // The size's bytes and the alignment byte have a fixed length, so the text after them cannot
    // be confused with either. The buffer is a member so that lookups reuse its storage.
    key_.assign(reinterpret_cast<const char*>(&px), sizeof px);
    // Only lines of different widths depend on the alignment.
    key_.push_back(lines ? static_cast<char>(how) : '\0');
    key_.append(s);
    auto it = labels_.find(key_);
    if (it != labels_.end()) {
        it->second.last_used = frame_;
        return &it->second;
    }
    label l;
    l.last_used = frame_;
    // Rendered at once because the label's width and height come from it. A label that failed is
    // kept as well, so its text is not rendered again on each frame it is asked for.
    l.texture.fresh = render_label(s, px, how, l.w, l.h);
    return &labels_.emplace(key_, l).first->second;
}

// Writes w and h only on success, so a failed label keeps the zeros it started with.
SDL_Texture* text_system::render_label(std::string_view s, int px, align how, int& w, int& h) {
    set_size(px);
    const std::string text(s);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surf = nullptr;
    if (multi_line(s)) {
        // A wrap length of 0 breaks at the line breaks only; each line is placed as the text is.
        TTF_SetFontWrappedAlign(font_, how == align::center  ? TTF_WRAPPED_ALIGN_CENTER
                                       : how == align::right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_LEFT);
        surf = TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), white, 0);
    } else {
        surf = TTF_RenderUTF8_Blended(font_, text.c_str(), white);
    }
    if (!surf) return nullptr;
    w = surf->w;
    h = surf->h;
    return texture_from(surf);
}

float text_system::measure(std::string_view s, int px) {
    s = without_final_breaks(s);
    if (!font_ || s.empty()) return 0;
    // The same upper limit as in draw, so the width belongs to the size that is really drawn.
    px = std::clamp(px, 1, max_px);
    if (atlas_can_draw(s)) {
        atlas* a = atlas_for(px);
        int w = 0;
        // Adds the same advances that draw steps by, so centred and right-aligned numbers land
        // exactly. Advances of 20, 22 and 22 for "x12" give 64.
        for (char c : s) w += a->glyphs[static_cast<unsigned char>(c)].advance;
        return static_cast<float>(w);
    }
    // FNV-1a over the text and the size.
    uint64_t h = 0xcbf29ce484222325ull ^ static_cast<uint64_t>(px);
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    // A text can sit only in the four slots of its set: a hash with remainder 2 looks in slots 8
    // to 11.
    measured* set = &measured_[(h % measure_sets) * measure_ways];
    measured* victim = set;
    for (size_t i = 0; i < measure_ways; ++i) {
        measured& m = set[i];
        // The text is compared last, after the cheap tests, and settles the case of two texts with
        // equal hashes.
        if (m.px == px && m.hash == h && m.text == s) {
            m.used = ++measure_clock_;
            return m.width;
        }
        // An empty slot beats a filled one, and once one is chosen a filled slot cannot replace
        // it; among filled slots the one used longest ago gives way.
        if (m.px == 0 || (victim->px != 0 && m.used < victim->used)) victim = &m;
    }
    victim->text.assign(s);
    victim->hash = h;
    victim->px = px;
    victim->width = measure_with_font(s, px);
    victim->used = ++measure_clock_;
    return victim->width;
}

float text_system::measure_with_font(std::string_view s, int px) {
    set_size(px);
    // The widest line.
    int widest = 0;
    // The loop runs while `from` is at most the length: "ab\ncde" is cut at 0 to 2 and 3 to 6,
    // then `from` becomes 7 and ends it. An empty line counts as width 0.
    for (size_t from = 0; from <= s.size();) {
        size_t to = s.find('\n', from);
        if (to == std::string_view::npos) to = s.size();
        line_.assign(s.substr(from, to - from));
        int w = 0, h = 0;
        if (!line_.empty()) TTF_SizeUTF8(font_, line_.c_str(), &w, &h);
        widest = std::max(widest, w);
        from = to + 1;
    }
    return static_cast<float>(widest);
}

void text_system::draw(geometry_batch& b, std::string_view s, int px, vec2 at, align how, rgba fill, rgba outline,
                       rgba shadow, float shadow_px, bool steady) {
    s = without_final_breaks(s);
    // The font test must come before atlas_for, which uses the font without checking it.
    if (!font_ || s.empty() || px < 2) return;
    px = std::min(px, max_px);
    // Placement uses the atlas's digit box, also for labels, so that a counter and its title
    // line up whatever they hold.
    atlas* a = atlas_for(px);
    const float width = measure(s, px);
    float left = at.x;
    if (how == align::center) left -= width * 0.5f;
    if (how == align::right) left -= width;
    // Whole pixels keep glyphs crisp and make the later casts to int exact. For a point at y 100,
    // with digit_top 7 and digit_h 23, the top is 100 - 7 - 11.5 = 81.5, rounded to 82.
    left = std::round(left);
    float top = std::round(at.y - static_cast<float>(a->digit_top) - static_cast<float>(a->digit_h) * 0.5f);
    if (multi_line(s)) {
        // The block of lines is centred on the point: the first line goes up by half the rest.
        const auto breaks = static_cast<float>(std::count(s.begin(), s.end(), '\n'));
        // Three lines have two breaks, so with a line skip of 38 the first line moves up by 38 and
        // the middle one stays on the point.
        top = std::round(top - 0.5f * breaks * static_cast<float>(a->line_skip));
    }
    const float sh = std::round(shadow_px);

    // The copies go straight to the renderer, past the batch, so the batch is flushed first;
    // otherwise shapes queued earlier would land on top of the text.
    if (atlas_can_draw(s) && steady && !b.measuring()) {
        // Copies from atlases tinted in the colours: a plain blended blit for the software
        // renderer, where modulated copies or quads take its slow per-pixel path.
        b.flush();
        const float ol = static_cast<float>(a->outline_px);
        auto pass = [&](bool outlined, float dy, rgba c) {
            if (c.a == 0) return;
            SDL_Texture* tex = tinted(*a, outlined, c);
            if (!tex) return;
            // An outlined glyph's surface is larger by the outline on each side, so it starts that
            // much further left and up to sit around the plain glyph.
            const float shift = outlined ? ol : 0.f;
            float x = left;
            for (char ch : s) {
                const glyph& g = a->glyphs[static_cast<unsigned char>(ch)];
                const SDL_Rect& box = outlined ? g.outline : g.fill;
                const SDL_Rect& ink = outlined ? g.outline_ink : g.fill_ink;
                if (ink.w > 0) {
                    const SDL_Rect dst{static_cast<int>(x - shift) + ink.x - box.x,
                                       static_cast<int>(top - shift + dy) + ink.y - box.y, ink.w, ink.h};
                    // Boxes are in whole-sheet rows, but the outlined texture begins at
                    // outline_top, so that is taken off: row 24 of the sheet is row 0 there when
                    // outline_top is 24.
                    const SDL_Rect src{ink.x, ink.y - (outlined ? a->outline_top : 0), ink.w, ink.h};
                    SDL_RenderCopy(r_, tex, &src, &dst);
                    ++copies_;
                }
                x += static_cast<float>(g.advance);
            }
        };
        // Painted from back to front, each pass over the one before. The shadow takes the outlined
        // shape when there is an outline, so it matches the full silhouette; an offset below half
        // a pixel rounds to 0 and draws none.
        if (sh > 0) pass(outline.a > 0, sh, shadow);
        pass(true, 0, outline);
        pass(false, 0, fill);
        return;
    }
    const bool measuring = b.measuring();
    // Measuring a picture only needs the boxes: quads, never sent. Drawing copies directly, after
    // what the batch holds.
    if (measuring)
        b.set_texture(nullptr);
    else
        b.flush();
    // The texture coordinates are all zero because these quads serve for their extent alone.
    auto box_at = [&](const SDL_Rect& src, float x, float y) {
        const vec2 p[4] = {{x, y}, {x + src.w, y}, {x + src.w, y + src.h}, {x, y + src.h}};
        const SDL_FPoint uv[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
        b.textured_quad(p, uv, {255, 255, 255, 255});
    };
    if (atlas_can_draw(s)) {
        const float ol = static_cast<float>(a->outline_px);
        auto pass = [&](bool outlined, float dy, rgba c) {
            if (c.a == 0) return;
            // No texture is requested while measuring, so measuring a digit string neither fills
            // the caches nor stamps the atlas as drawn.
            SDL_Texture* tex = measuring ? nullptr : sheet_for(*a, outlined, c);
            if (!measuring && !tex) return;
            float x = left;
            for (char ch : s) {
                const glyph& g = a->glyphs[static_cast<unsigned char>(ch)];
                const SDL_Rect& box = outlined ? g.outline : g.fill;
                const SDL_Rect& ink = outlined ? g.outline_ink : g.fill_ink;
                const float gx = x + static_cast<float>(ink.x - box.x) - (outlined ? ol : 0.f);
                const float gy = top + dy + static_cast<float>(ink.y - box.y) - (outlined ? ol : 0.f);
                if (ink.w > 0 && measuring)
                    box_at(ink, gx, gy);
                else if (ink.w > 0)
                    copy(tex, {ink.x, ink.y - (outlined ? a->outline_top : 0), ink.w, ink.h}, static_cast<int>(gx),
                         static_cast<int>(gy), c);
                x += static_cast<float>(g.advance);
            }
        };
        if (sh > 0) pass(outline.a > 0, sh, shadow);
        pass(true, 0, outline);
        pass(false, 0, fill);
        return;
    }
    // The pointer stays valid through both calls to place, since nothing in between adds or
    // removes labels.
    label* l = label_for(s, px, how);
    auto place = [&](float x, float y, rgba c) {
        const SDL_Rect whole{0, 0, l->w, l->h};
        if (measuring) {
            box_at(whole, x, y);
            return;
        }
        if (c.a == 0) return;
        // Rendering the same text at the same size gives the label's known dimensions again, so
        // these copies are thrown away.
        int w = 0, h = 0;
        SDL_Texture* t =
            l->texture.get(mod_state(c.r, c.g, c.b, c.a), per_state_, [&] { return render_label(s, px, how, w, h); });
        copy(t, whole, static_cast<int>(x), static_cast<int>(y), c);
    };
    // A label that never got a texture has no picture or size to place, so this applies to
    // measuring as well.
    if (l->texture.made() == 0) return;
    if (sh > 0 && shadow.a > 0) place(left, top + sh, shadow);
    place(left, top, fill);
}

void text_system::end_frame() {
    // From here on, nothing counts as used this frame, so atlases become open to trimming again.
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = labels_.begin(); it != labels_.end();) {
        // The sweep runs every 60th frame, so a label goes a little after its limit: last used in
        // frame 100, it is due once the counter passes 340 and is dropped at 360.
        if (it->second.last_used + label_idle_frames < frame_) {
            it->second.texture.destroy();
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vb
