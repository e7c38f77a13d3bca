/*
 * Tells SDL's software renderer from others; a null renderer or failed query gives false.
 */
#include "render/texture_states.h"

namespace vb {

bool maps_blits(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace vb
