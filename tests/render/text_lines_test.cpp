// Line breaks in a label break its lines: pixel probes of text drawn by the renderer's text
// system on a software target (a break drawn as a glyph would be a box inside one long line).
#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"

namespace vb::testing {
namespace {

struct ink_box {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int bands = 0;  // runs of rows holding ink, top to bottom
    int width() const { return right - left + 1; }
};

ink_box ink_of(const std::string& s, text_system::align how, int size_px = 40) {
    software_target target(900, 500);
    uint64_t made = 0;
    text_system text(target.sdl(), made);
    geometry_batch batch(target.sdl());
    SDL_SetRenderDrawColor(target.sdl(), 0, 0, 0, 255);
    SDL_RenderClear(target.sdl());
    text.draw(batch, s, size_px, {450, 250}, how, {255, 255, 255, 255});
    batch.flush();
    ink_box box;
    bool in_band = false;
    for (int y = 0; y < target.h(); ++y) {
        bool row_ink = false;
        for (int x = 0; x < target.w(); ++x) {
            if (target.pixel(x, y).r < 128) continue;
            row_ink = true;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
        if (row_ink && !in_band) ++box.bands;
        in_band = row_ink;
    }
    return box;
}

TEST(TextLines, LineBreaksBreakLinesAndTheBlockStaysCentred) {
    struct case_t {
        std::string text;
        int lines;
        std::string widest;  // the line the block is as wide as
    };
    const case_t cases[] = {
        {"TRY AGAIN", 1, "TRY AGAIN"},
        {"TRY\nAGAIN", 2, "AGAIN"},
        {"Check internet connection and try again.\n", 1, "Check internet connection and try again."},
        {"ONE\nTWO\nTHREE", 3, "THREE"},
    };
    const ink_box one_line = ink_of("TRY AGAIN", text_system::align::center);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.text);
        const ink_box box = ink_of(c.text, text_system::align::center);
        ASSERT_GE(box.right, 0) << "nothing drawn";
        EXPECT_EQ(box.bands, c.lines);
        const ink_box widest = ink_of(c.widest, text_system::align::center);
        EXPECT_NEAR(box.width(), widest.width(), 2);
        // Centred on the point both ways: across as its widest line alone, down as one line.
        EXPECT_NEAR((box.left + box.right) / 2, (widest.left + widest.right) / 2, 2);
        EXPECT_NEAR((box.top + box.bottom) / 2, (one_line.top + one_line.bottom) / 2, 6);
    }
}

}  // namespace
}  // namespace vb::testing
