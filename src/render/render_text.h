#pragma once
// Text for the renderer, with SDL_ttf and DejaVu Sans Bold.
//
// Two caches, so that an unchanged string never makes a texture again:
// - glyph atlases, one per pixel size, for strings made only of digits and a few signs
//   (brick numbers, counters, "x12", "+10"); each holds every glyph plain and outlined, so a
//   number that changes every frame costs quads, not textures;
// - one texture per label (text and pixel size) for everything else, dropped when unused for
//   a few seconds of frames.
// An atlas is its size's metrics and glyph boxes (a few kB, kept for up to max_atlases sizes)
// and the textures made from its sheet when first drawn from: each part (plain or outlined)
// in each state it is copied in, and copies of a part tinted in a colour. Only the textures
// count in max_atlas_bytes; the white sheet they come from is rendered when needed and not kept.
// Sheets hold the glyphs' ink only, packed in rows, not their whole line-high boxes. A new
// texture pushes out the textures of the least recently drawn atlases not drawn this frame (a
// number that swells through many sizes would otherwise keep textures for each of them); their
// metrics stay, so placing a label by a size drawn long ago makes no texture.
//
// Measuring a text that is not all atlas glyphs asks SDL_ttf (slow, and it changes the font's
// size); the widths are kept per (text, size) in a small bounded table instead, so the labels a
// frame measures again cost a lookup.
//
// Sizes are the font's pixel size, rounded to whole pixels: glyphs are rendered at the size they
// are drawn, so the software renderer (which samples without filtering) stays crisp.
// Vertical placement centres the digits' and capitals' height on the given point.
// Line breaks ("\n") break lines: the lines are placed by the alignment, the block is centred
// vertically on the point, and breaks at the end of a text draw nothing.
// Glyphs and labels are copied with SDL_RenderCopy, modulated by their colour, not sent as
// quads: SDL's software renderer would turn each quad into such a copy anyway, with its source
// rectangle rounded from the quad's texture coordinates (a pixel off now and then: a scaled copy,
// through a temporary surface where it crosses the output's edge). A sheet or label copied in
// more than one modulation state (a dark outline, then white; a shadow; a fade) keeps a texture
// per state there (texture_states.h); an atlas's states count in its bytes.
// Traps: the font may be missing (then nothing is drawn and `ok()` is false); every texture made
// here is counted in `textures_created`.
#include <SDL.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math.h"
#include "render/render_batch.h"
#include "render/texture_states.h"

typedef struct _TTF_Font TTF_Font;

namespace vb {

class text_system {
public:
    enum class align { left, center, right };

    text_system(SDL_Renderer* r, uint64_t& textures_created);
    ~text_system();
    text_system(const text_system&) = delete;
    text_system& operator=(const text_system&) = delete;

    bool ok() const { return font_ != nullptr; }

    // True when every character of `s` has a glyph in the atlases.
    static bool atlas_can_draw(std::string_view s);

    // Width and drawn height (digit height) of `s` at `px`, in pixels.
    float measure(std::string_view s, int px);

    // Draws `s` with its digit-height box centred vertically on `at.y`; `at.x` is the left
    // edge, centre or right edge by `how`. An outline colour with alpha 0 draws no outline;
    // `shadow_px` > 0 draws the text's shadow that far below in `shadow`. `steady`: the colours
    // stay from frame to frame (not a fade), so a digit string is copied glyph by glyph from
    // copies of its atlas tinted in them (made once per colour, at most max_tints per size);
    // otherwise it goes into the batch as quads.
    void draw(geometry_batch& b, std::string_view s, int px, vec2 at, align how, rgba fill, rgba outline = {0, 0, 0, 0},
              rgba shadow = {0, 0, 0, 0}, float shadow_px = 0, bool steady = false);

    // Call once a frame after drawing: forgets label textures that were not drawn lately.
    void end_frame();
    // Forgets every atlas and label texture (after the renderer lost them).
    void clear();

    // Glyph copies sent since construction.
    uint64_t copies() const { return copies_; }

    size_t cached_labels() const { return labels_.size(); }
    size_t atlas_count() const { return atlases_.size(); }

private:
    struct glyph {
        SDL_Rect fill{}, outline{};  // in the atlas, pixels
        // The same with their empty border cut off: what is drawn (transparent texels change
        // nothing, and copying them is most of a number's cost on the software renderer).
        SDL_Rect fill_ink{}, outline_ink{};
        int advance = 0;
    };
    struct atlas {
        ~atlas();
        // The white glyphs: plain [0] (the sheet's rows above outline_top) and outlined [1] (the
        // rows from there), apart so that a dark outline and a white fill each keep one state.
        state_textures parts[2];
        int outline_top = 0;
        // Copies of one part tinted, by packed colour and part (bit 32: outlined).
        std::unordered_map<uint64_t, SDL_Texture*> tints;
        int w = 0, h = 0;
        int outline_px = 1;
        int ascent = 0;
        int digit_top = 0;  // from the glyph box top to the digits' top
        int digit_h = 0;
        int line_skip = 0;
        int px = 0;
        size_t bytes = 0;  // the parts' textures and the tints
        size_t part_bytes[2] = {0, 0};
        uint64_t last_used = 0;  // the frame it was last asked for (placing, measuring or drawing)
        uint64_t drawn = 0;      // the frame one of its textures was last copied from
        // Gives back every texture; the metrics and glyph boxes stay.
        void drop_textures();
        glyph glyphs[128];
    };
    struct label {
        state_textures texture;
        int w = 0, h = 0;
        uint64_t last_used = 0;
    };
    static constexpr size_t max_tints = 16;
    static constexpr size_t max_atlas_bytes = size_t{8} << 20;
    // Sizes whose metrics are kept (a few kB each, no texture); past it the least recently asked
    // for not asked for this frame goes.
    static constexpr size_t max_atlases = 64;
    atlas* atlas_for(int px);
    // The white glyphs of `a`'s size packed in a sheet (the caller frees it), the outlined ones
    // in rows of their own below the plain ones; fills in `a`'s metrics and glyph boxes (in the
    // sheet). The same every time for one size.
    SDL_Surface* render_sheet(atlas& a);
    // Gives back the textures of atlases not drawn from this frame, least recently drawn first,
    // until the textures fit max_atlas_bytes (`keep`'s are never let go).
    void trim_atlases(const atlas* keep);
    // Forgets the least recently used sizes past max_atlases.
    void forget_atlases();
    // The plain or the outlined part of `a`'s sheet as it looks modulated by `c`.
    SDL_Texture* tinted(atlas& a, bool outlined, rgba c);
    // The white glyphs of `a`, plain or outlined, for copies modulated by `c`.
    SDL_Texture* sheet_for(atlas& a, bool outlined, rgba c);
    // `s` (freed here) as a blended, unfiltered texture, counted in created_; null on failure.
    SDL_Texture* texture_from(SDL_Surface* s);
    // A texture of one part of `sheet` (rendered for `a`).
    SDL_Texture* part_texture(SDL_Surface* sheet, const atlas& a, bool outlined);
    label* label_for(std::string_view s, int px, align how);
    // The label's white text as a texture (w x h), or null.
    SDL_Texture* render_label(std::string_view s, int px, align how, int& w, int& h);
    // Copies `src` of `t` to (x, y) modulated by `c`; counted in copies_.
    void copy(SDL_Texture* t, const SDL_Rect& src, int x, int y, rgba c);
    static bool multi_line(std::string_view s);
    static std::string_view without_final_breaks(std::string_view s);
    void set_size(int px);
    float measure_with_font(std::string_view s, int px);
    // Widths of texts measured through SDL_ttf: set-associative, least recently used out.
    struct measured {
        std::string text;
        uint64_t hash = 0;
        uint64_t used = 0;
        int px = 0;  // 0: empty slot
        float width = 0;
    };
    static constexpr size_t measure_ways = 4, measure_sets = 128;
    measured measured_[measure_sets * measure_ways];
    uint64_t measure_clock_ = 0;

    SDL_Renderer* r_;
    bool per_state_ = false;  // maps_blits(r_)
    uint64_t& created_;
    TTF_Font* font_ = nullptr;
    int font_px_ = 0;
    std::unordered_map<int, std::unique_ptr<atlas>> atlases_;
    size_t atlas_bytes_ = 0;
    std::unordered_map<std::string, label> labels_;
    std::string key_;
    std::string line_;  // one line of a text being measured
    uint64_t frame_ = 0;
    uint64_t copies_ = 0;
};

}  // namespace vb
