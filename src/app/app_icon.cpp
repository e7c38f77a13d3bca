#include "app/app_icon.h"

#include <SDL.h>

#include "art/app_icon.h"
#include "engine/engine.h"

namespace vb {

std::unique_ptr<software_target> draw_app_icon(int size_px, std::string* why) {
    auto target = std::make_unique<software_target>(size_px, size_px);
    if (!target->ok()) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    // The surface starts transparent; the backdrop's corners must stay so.
    SDL_SetRenderDrawColor(target->sdl(), 0, 0, 0, 0);
    SDL_RenderClear(target->sdl());
    {
        // The engine that was running is current again once this one is gone.
        engine scratch;
        geometry_batch batch(target->sdl());
        paint_app_icon(batch, scratch.create("app_icon"), static_cast<float>(size_px));
    }
    SDL_RenderFlush(target->sdl());
    return target;
}

bool write_app_icon(int size_px, const std::string& file, std::string* why) {
    auto target = draw_app_icon(size_px, why);
    return target && save_png(target->sdl(), file, why, png_alpha::keep);
}

}  // namespace vb
