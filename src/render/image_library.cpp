/*
 * A static local opens SDL_image and looks up its PNG writer on the first call; later calls reuse
 * that outcome, so a failed load is not retried.
 */
#include "render/image_library.h"

#include "render/runtime_library.h"

namespace vb {

namespace {

struct loaded_image {
    runtime_library lib{"libSDL2_image-2.0.so.0", "VB_IMAGE_LIBRARY"};
    image_functions f;
    loaded_image() { lib.bind(f.SavePNG, "IMG_SavePNG"); }
};

}  // namespace

const image_functions* image_library(std::string* why) {
    static const loaded_image image;
    if (image.lib.ok()) return &image.f;
    if (why) *why = "no SDL_image (" + image.lib.why() + ")";
    return nullptr;
}

}  // namespace vb
