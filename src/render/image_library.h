#pragma once
// SDL_image, opened on first use (libSDL2_image-2.0.so.0; see render/runtime_library.h for why
// it is not linked): the game only writes PNGs with it (screenshots, icons).
//
// Contract and traps:
// - image_library() opens the library and looks its functions up once; null when it or one of
//   them is missing, with the reason in `why` (every call that fails gives it), so the caller
//   reports the PNG it could not write. Main thread.
// - VB_IMAGE_LIBRARY, when set, names the file to open instead (tests name one that does not
//   exist).
#include <SDL_image.h>

#include <string>

namespace vb {

struct image_functions {
    decltype(&::IMG_SavePNG) SavePNG = nullptr;
};

const image_functions* image_library(std::string* why = nullptr);

}  // namespace vb
