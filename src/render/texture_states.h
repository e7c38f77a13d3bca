#pragma once
// One picture as several textures, one for each state it is copied in (SDL's software renderer).
//
// There a texture is a surface whose blit onto the output is mapped once and kept. Its colour
// mod, alpha mod, blend mode and scaling are flags of that map: a copy in other flags than the
// copy before (a glyph sheet copied dark for an outline and then white, a picture copied whole
// and then fading, copied as it is and then swollen) maps the blit again, and the new map
// registers itself with the output surface on the heap, every copy. Other values in the same
// flags (one alpha, then another) keep the map. So a picture copied in several states gets a
// texture for each, and each texture stays in its own state; that costs the picture's pixels
// once more per state it is really copied in (at most `count`), and the owner counts them.
//
// Other renderers keep no such map: there the first texture made serves every state.
//
// Traps: the textures belong to the holder's owner (destroy() before its renderer goes); `make`
// must give the same pixels every time.
#include <SDL.h>

#include <cstdint>
#include <utility>

namespace vb {

// The software renderer's state of a copy modulated by (r, g, b, a): colour modulated (bit 0) and
// alpha modulated (bit 1), as SDL sets its flags (a mod of 255 is none).
inline int mod_state(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (r != 255 || g != 255 || b != 255 ? 1 : 0) | (a != 255 ? 2 : 0);
}

// Does `r` map blits, so that a texture wants one copy per state? (the software renderer)
bool maps_blits(SDL_Renderer* r);

struct state_textures {
    static constexpr int count = 4;
    SDL_Texture* t[count] = {};
    // Made before the state it is copied in was known: the first state asked for takes it.
    SDL_Texture* fresh = nullptr;

    // The texture for `state` (0 .. count - 1). With `per_state`, each state has its own, made by
    // `make()` when first asked for; otherwise the first one made serves all. Null when `make`
    // fails.
    template <class Make>
    SDL_Texture* get(int state, bool per_state, Make&& make) {
        if (!t[state] && fresh) std::swap(t[state], fresh);
        if (!per_state) {
            for (SDL_Texture* x : t)
                if (x) return x;
            return t[0] = make();
        }
        if (!t[state]) t[state] = make();
        return t[state];
    }
    // How many textures are made.
    int made() const {
        int n = fresh ? 1 : 0;
        for (SDL_Texture* x : t) n += x ? 1 : 0;
        return n;
    }
    void destroy() {
        for (SDL_Texture*& x : t) {
            if (x) SDL_DestroyTexture(x);
            x = nullptr;
        }
        if (fresh) SDL_DestroyTexture(fresh);
        fresh = nullptr;
    }
};

}  // namespace vb
