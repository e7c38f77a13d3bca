#pragma once
// The game's icon (art/app_icon.h) as a picture in memory: for the window, and for the menu
// icons that the build renders with --render-icon.
#include <memory>
#include <string>

#include "render/renderer.h"

namespace vb {

// Icon sizes --render-icon takes, in pixels a side.
constexpr int min_icon_px = 16;
constexpr int max_icon_px = 1024;

// A picture of size_px x size_px, transparent outside the icon's rounded corners, drawn and
// flushed (its surface holds the pixels). Null with a reason when no picture can be made.
// Makes a scratch engine of its own for the painters' object while it draws: call it between
// frames, never from a behaviour.
std::unique_ptr<software_target> draw_app_icon(int size_px, std::string* why);

// draw_app_icon written as a PNG with its transparency; false with a reason.
bool write_app_icon(int size_px, const std::string& file, std::string* why);

}  // namespace vb
