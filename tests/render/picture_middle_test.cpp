// A cached picture drawn whole on SDL's software renderer shows what painting it on the output
// shows, however its opaque middle is kept: a middle whose rows (or columns) are each one colour
// is kept as a tile of its first columns (rows) laid over the middle side by side, one of a
// single colour is filled, and either must land on the same pixels as the picture, also where the
// output's edge or the clip rectangle cuts it, take no heap, and leave the output's draw colour
// and blend mode as they were (the test clears with them between copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/heap_count.h"
#include "render/render_text.h"
#include "render/renderer.h"

namespace vb::testing {
namespace {

constexpr float rim = 2;  // a half-clear rim about the opaque body
constexpr int out_w = 360, out_h = 340;

using paint_body = rgba (*)(int x, int y);  // the body's colour at (x, y) from its corner
struct body_case {
    const char* what;
    paint_body body;
    int w, h;  // longer than a tile, so that several tiles would lie on it
};

// Rows of one colour (horizontal bands), columns of one colour (a gradient across), one colour,
// and a checker whose middle is none of these (kept as a copy).
rgba rows_of_one(int, int y) { return y % 6 < 3 ? rgba{230, 40, 40, 255} : rgba{40, 40, 230, 255}; }
rgba columns_of_one(int x, int) {
    return {static_cast<uint8_t>(60 + 4 * x), 120, static_cast<uint8_t>(250 - 4 * x), 255};  // 40 wide
}
rgba one_colour(int, int) { return {30, 200, 90, 255}; }
// Cells 4 wide and 5 high: no repeat of it lines up with a tile's span.
rgba checker(int x, int y) { return (x / 4 + y / 5) % 2 ? rgba{250, 250, 250, 255} : rgba{10, 10, 10, 255}; }

// The picture, its body's corner at `o`: the body in runs of one colour along each row (so its
// rows and columns are exactly what the case says) inside a white rim at half alpha.
void paint(geometry_batch& b, const body_case& bc, vec2 o) {
    const auto w = static_cast<float>(bc.w), h = static_cast<float>(bc.h);
    b.fill_rect(o - vec2{rim, rim}, o + vec2{w + rim, h + rim}, {255, 255, 255, 128}, false);
    for (int y = 0; y < bc.h; ++y)
        for (int x = 0; x < bc.w;) {
            const rgba c = bc.body(x, y);
            int run = x + 1;
            while (run < bc.w) {
                const rgba n = bc.body(run, y);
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
    vec2 at;    // the body's corner on the output
    bool clip;  // drawn with the clip rectangle set
};

TEST(PictureMiddle, ACachedPictureShowsWhatPaintingItShowsWhereverItIsCut) {
    const body_case bodies[] = {{"rows of one colour", rows_of_one, 300, 40},
                                {"columns of one colour", columns_of_one, 40, 300},
                                {"one colour", one_colour, 290, 50},
                                {"a checker", checker, 150, 160}};
    const placement places[] = {
        {"inside", {30, 20}, false},
        {"across the left edge", {-17, 25}, false},
        {"across the top edge", {40, -11}, false},
        {"across the right and bottom edges", {310, 300}, false},
        {"across the clip's left and top", {40, 30}, true},
        {"across the clip's right and bottom", {220, 260}, true},
    };
    const SDL_Rect clip{60, 50, 240, 240};
    for (const body_case& body : bodies) {
        for (const placement& p : places) {
            SCOPED_TRACE(std::string(body.what) + ", " + p.what);
            software_target painted(out_w, out_h), copied(out_w, out_h);
            ASSERT_TRUE(painted.ok() && copied.ok());
            for (SDL_Renderer* r : {painted.sdl(), copied.sdl()}) {
                SDL_SetRenderDrawColor(r, 90, 80, 70, 255);
                SDL_RenderClear(r);
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_RenderSetClipRect(r, p.clip ? &clip : nullptr);
            }
            geometry_batch direct(painted.sdl());
            paint(direct, body, p.at);
            direct.flush();
            SDL_RenderFlush(painted.sdl());

            uint64_t made = 0;
            sprite_cache cache(copied.sdl(), made);
            sprite_cache::key k;
            k.w[0] = reinterpret_cast<uintptr_t>(body.body);
            auto picture = [&](geometry_batch& b, text_system*, vec2 o) { paint(b, body, o); };
            // The first copy paints the picture; the one looked at copies what is kept.
            ASSERT_TRUE(cache.draw(k, p.at, 0, 255, false, picture));
            SDL_RenderClear(copied.sdl());
            ASSERT_TRUE(cache.draw(k, p.at, 0, 255, false, picture));
            SDL_RenderFlush(copied.sdl());
            ASSERT_EQ(cache.size(), 1u);

            int body_pixels = 0, body_off = 0, rim_off = 0;
            for (int y = 0; y < out_h; ++y)
                for (int x = 0; x < out_w; ++x) {
                    const rgba want = painted.pixel(x, y), got = copied.pixel(x, y);
                    const float bx = static_cast<float>(x) - p.at.x, by = static_cast<float>(y) - p.at.y;
                    const bool in_body =
                        bx >= 0 && by >= 0 && bx < static_cast<float>(body.w) && by < static_cast<float>(body.h);
                    const bool in_clip =
                        !p.clip || (x >= clip.x && y >= clip.y && x < clip.x + clip.w && y < clip.y + clip.h);
                    const int d =
                        std::max({std::abs(want.r - got.r), std::abs(want.g - got.g), std::abs(want.b - got.b)});
                    body_pixels += in_body && in_clip ? 1 : 0;
                    // The body is opaque: exact. The rim is blended through a straightened
                    // picture: within a few steps of rounding.
                    if (in_body)
                        body_off += d != 0 ? 1 : 0;
                    else
                        rim_off += d > 3 ? 1 : 0;
                }
            EXPECT_GE(body_pixels, 600);
            EXPECT_EQ(body_off, 0) << "pixels of the body that are not what painting it gives";
            EXPECT_EQ(rim_off, 0) << "pixels of the rim far from what painting it gives";
            if (heap::replaced()) {
                // Nor does copying it again take the heap.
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
