// A cached picture drawn whole on SDL's software renderer shows what painting it on the output
// shows, however its opaque middle is kept: a middle whose rows (or columns) are each one colour
// is kept as one column (row) and stretched over the middle, and a copy of it must land on the
// same pixels as the picture, also where the output's edge or the clip rectangle cuts it, and
// copy without taking the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/heap_count.h"
#include "render/render_text.h"
#include "render/renderer.h"

namespace vb::testing {
namespace {

constexpr float side_w = 48, side_h = 36, rim = 2;  // the opaque body, and a half-clear rim about it

using paint_body = rgba (*)(int x, int y);  // the body's colour at (x, y) from its corner
// Rows of one colour (horizontal bands), columns of one colour (a gradient across), one colour,
// and a checker whose middle is none of these (kept as a copy).
rgba rows_of_one(int, int y) { return y % 6 < 3 ? rgba{230, 40, 40, 255} : rgba{40, 40, 230, 255}; }
rgba columns_of_one(int x, int) {
    return {static_cast<uint8_t>(60 + 4 * x), 120, static_cast<uint8_t>(250 - 4 * x), 255};
}
rgba one_colour(int, int) { return {30, 200, 90, 255}; }
rgba checker(int x, int y) { return (x / 4 + y / 4) % 2 ? rgba{250, 250, 250, 255} : rgba{10, 10, 10, 255}; }

// The picture, its body's corner at `o`: the body pixel by pixel (as rows or single pixels, so
// the strips it makes are exact) inside a white rim at half alpha.
void paint(geometry_batch& b, paint_body body, vec2 o) {
    b.fill_rect(o - vec2{rim, rim}, o + vec2{side_w + rim, side_h + rim}, {255, 255, 255, 128}, false);
    for (int y = 0; y < static_cast<int>(side_h); ++y)
        for (int x = 0; x < static_cast<int>(side_w);) {
            const rgba c = body(x, y);
            int run = x + 1;
            while (run < static_cast<int>(side_w)) {
                const rgba n = body(run, y);
                if (n.r != c.r || n.g != c.g || n.b != c.b) break;
                ++run;
            }
            const vec2 a{o.x + static_cast<float>(x), o.y + static_cast<float>(y)};
            b.fill_rect(a, a + vec2{static_cast<float>(run - x), 1}, c, false);
            x = run;
        }
}

struct placement {
    const char* what;
    vec2 at;    // the body's corner on a 120 x 90 output
    bool clip;  // drawn with the clip rectangle {20, 15, 70, 50} set
};

TEST(PictureMiddle, ACachedPictureShowsWhatPaintingItShowsWhereverItIsCut) {
    const struct {
        const char* what;
        paint_body body;
    } bodies[] = {{"rows of one colour", rows_of_one},
                  {"columns of one colour", columns_of_one},
                  {"one colour", one_colour},
                  {"a checker", checker}};
    const placement places[] = {
        {"inside", {30, 20}, false},
        {"across the left edge", {-17, 25}, false},
        {"across the top edge", {40, -11}, false},
        {"across the right and bottom edges", {90, 70}, false},
        {"across the clip's left and top", {5, 3}, true},
        {"across the clip's right and bottom", {70, 50}, true},
    };
    const SDL_Rect clip{20, 15, 70, 50};
    for (const auto& body : bodies) {
        for (const placement& p : places) {
            SCOPED_TRACE(std::string(body.what) + ", " + p.what);
            software_target painted(120, 90), copied(120, 90);
            ASSERT_TRUE(painted.ok() && copied.ok());
            for (SDL_Renderer* r : {painted.sdl(), copied.sdl()}) {
                SDL_SetRenderDrawColor(r, 90, 80, 70, 255);
                SDL_RenderClear(r);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_RenderSetClipRect(r, p.clip ? &clip : nullptr);
            }
            geometry_batch direct(painted.sdl());
            paint(direct, body.body, p.at);
            direct.flush();
            SDL_RenderFlush(painted.sdl());

            uint64_t made = 0;
            sprite_cache cache(copied.sdl(), made);
            sprite_cache::key k;
            k.w[0] = reinterpret_cast<uintptr_t>(body.body);
            auto picture = [&](geometry_batch& b, text_system*, vec2 o) { paint(b, body.body, o); };
            // The first copy paints the picture; the one looked at copies what is kept.
            ASSERT_TRUE(cache.draw(k, p.at, 0, 255, false, picture));
            SDL_RenderClear(copied.sdl());
            ASSERT_TRUE(cache.draw(k, p.at, 0, 255, false, picture));
            SDL_RenderFlush(copied.sdl());
            ASSERT_EQ(cache.size(), 1u);

            int body_pixels = 0, body_off = 0, rim_off = 0;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 120; ++x) {
                    const rgba want = painted.pixel(x, y), got = copied.pixel(x, y);
                    const float bx = static_cast<float>(x) - p.at.x, by = static_cast<float>(y) - p.at.y;
                    const bool in_body = bx >= 0 && by >= 0 && bx < side_w && by < side_h;
                    const int d =
                        std::max({std::abs(want.r - got.r), std::abs(want.g - got.g), std::abs(want.b - got.b)});
                    if (in_body &&
                        (!p.clip || (x >= clip.x && y >= clip.y && x < clip.x + clip.w && y < clip.y + clip.h)))
                        ++body_pixels;
                    // The body is opaque: exact. The rim is blended through a straightened
                    // picture: within a few steps of rounding.
                    if (in_body)
                        body_off += d != 0 ? 1 : 0;
                    else
                        rim_off += d > 3 ? 1 : 0;
                }
            EXPECT_GE(body_pixels, 300);
            EXPECT_EQ(body_off, 0) << "pixels of the body that are not what painting it gives";
            EXPECT_EQ(rim_off, 0) << "pixels of the rim far from what painting it gives";
            if (heap::replaced()) {
                // Nor does copying it again take the heap (a scaled copy crossing an edge would:
                // SDL scales it through a surface of its own).
                heap::forget_sites();
                heap::begin(true, true);
                cache.draw(k, p.at, 0, 255, false, picture);
                SDL_RenderFlush(copied.sdl());
                const long n = heap::end();
                EXPECT_EQ(n, 0) << heap::sites_report(4);
            }
        }
    }
}

}  // namespace
}  // namespace vb::testing
