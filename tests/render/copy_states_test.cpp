// Copies in several states on SDL's software renderer: a picture copied whole, faded, swollen
// and swollen across the output's edge, text copied as outline, fill, shadow and fading, all in
// one frame, make no heap allocation once each has been seen (each state has a texture of its
// own, so SDL never maps a blit again); and a swollen copy clipped at the edge still shows the
// picture an unclipped copy shows.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/heap_count.h"
#include "render/render_text.h"
#include "render/renderer.h"

namespace vb::testing {
namespace {

// Vertical bands, four pixels wide, in turn red and blue, over a 24 x 24 square whose origin is
// its top-left corner.
const auto paint_bands = [](geometry_batch& b, text_system*, vec2 o) {
    for (int i = 0; i < 6; ++i) {
        const float x = o.x + static_cast<float>(i) * 4.f;
        b.fill_rect({x, o.y}, {x + 4.f, o.y + 24.f}, i % 2 ? rgba{0, 0, 255, 255} : rgba{255, 0, 0, 255}, false);
    }
};

struct copy_case {
    const char* what;
    vec2 at;
    uint8_t alpha;
    float scale;
};

TEST(CopyStates, CopiesOfOnePictureAndOfTextInEveryStateAllocateNothingOnceSeen) {
    if (!heap::replaced()) GTEST_SKIP() << "ASan owns operator new";
    software_target target(200, 120);
    ASSERT_TRUE(target.ok());
    uint64_t made = 0;
    sprite_cache cache(target.sdl(), made);
    geometry_batch batch(target.sdl());
    text_system text(target.sdl(), made);
    ASSERT_TRUE(text.ok());
    const copy_case copies[] = {
        {"whole", {10, 10}, 255, 1.f},
        {"faded", {50, 10}, 128, 1.f},
        {"whole again", {90, 10}, 255, 1.f},
        {"swollen", {10, 60}, 255, 1.3f},
        {"swollen and faded", {50, 60}, 100, 1.3f},
        {"swollen across the left edge", {-6, 40}, 255, 1.3f},
        {"swollen and faded across the bottom edge", {150, 110}, 90, 1.2f},
    };
    sprite_cache::key k;
    k.w[0] = 42;
    bool drawn[std::size(copies)] = {};
    auto frame = [&](int n) {
        for (size_t i = 0; i < std::size(copies); ++i)
            drawn[i] = cache.draw(k, copies[i].at, 0, copies[i].alpha, false, paint_bands, copies[i].scale);
        // A label with its shadow, a number outlined, the same number fading out.
        const uint8_t fade = static_cast<uint8_t>(250 - 20 * (n % 5));
        text.draw(batch, "Tap to aim", 20, {100, 95}, text_system::align::center, {255, 255, 255, 255}, {0, 0, 0, 0},
                  {0, 0, 0, 70}, 2);
        text.draw(batch, "+12", 18, {170, 20}, text_system::align::center, {255, 220, 60, 255}, {20, 20, 30, 220});
        text.draw(batch, "+12", 18, {170, 45}, text_system::align::center, {255, 220, 60, fade}, {20, 20, 30, fade});
        batch.flush();
        text.end_frame();
        cache.end_frame();
    };
    frame(0);
    for (size_t i = 0; i < std::size(copies); ++i) EXPECT_TRUE(drawn[i]) << copies[i].what;
    frame(1);
    for (int n = 2; n < 6; ++n) {
        heap::forget_sites();
        heap::begin(true, true);
        frame(n);
        const long count = heap::end();
        EXPECT_EQ(count, 0) << "frame " << n << ":\n" << heap::sites_report(4);
    }
    EXPECT_EQ(cache.size(), 1u);
}

// The same swollen copy drawn on a target big enough to hold it and on one whose edge cuts it:
// where both show it, they agree, up to the source pixel the cut edge starts on.
TEST(CopyStates, ASwollenCopyCutByTheEdgeShowsWhatTheWholeCopyShows) {
    struct cut {
        const char* what;
        vec2 at;  // on the small target
        float scale;
    };
    const cut cuts[] = {
        {"left", {-9, 20}, 1.3f},
        {"top", {20, -7}, 1.5f},
        {"right", {50, 20}, 1.3f},
        {"bottom and left", {-11, 47}, 1.7f},
    };
    constexpr int small = 64, margin = 64;
    for (const cut& c : cuts) {
        SCOPED_TRACE(c.what);
        software_target whole(small + 2 * margin, small + 2 * margin), cut_target(small, small);
        ASSERT_TRUE(whole.ok() && cut_target.ok());
        uint64_t made = 0;
        sprite_cache on_whole(whole.sdl(), made), on_cut(cut_target.sdl(), made);
        sprite_cache::key k;
        k.w[0] = 7;
        ASSERT_TRUE(on_whole.draw(k, {c.at.x + margin, c.at.y + margin}, 0, 255, false, paint_bands, c.scale));
        ASSERT_TRUE(on_cut.draw(k, c.at, 0, 255, false, paint_bands, c.scale));
        SDL_RenderFlush(whole.sdl());
        SDL_RenderFlush(cut_target.sdl());
        int painted = 0, off = 0;
        for (int y = 0; y < small; ++y)
            for (int x = 0; x < small; ++x) {
                const rgba got = cut_target.pixel(x, y);
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const rgba want = whole.pixel(x + margin + dx, y + margin + dy);
                        near = got.r == want.r && got.g == want.g && got.b == want.b;
                    }
                const rgba exact = whole.pixel(x + margin, y + margin);
                painted += exact.r != 0 || exact.b != 0 ? 1 : 0;
                off += near ? 0 : 1;
            }
        EXPECT_GT(painted, 200);
        EXPECT_EQ(off, 0) << "pixels that are not the whole copy's, even a pixel away";
    }
}

}  // namespace
}  // namespace vb::testing
