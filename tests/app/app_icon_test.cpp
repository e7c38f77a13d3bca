// The game's icon: drawn by its painters in memory, and written by --render-icon as the PNG the
// desktop's menu shows.
#include "app/app_icon.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "run_game.h"

namespace fs = std::filesystem;

namespace {

struct pixel {
    int r, g, b, a;
};

pixel at(SDL_Surface* s, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
    uint8_t r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// Icon units (-0.5..0.5, y up) to a pixel of a size x size picture.
pixel at_unit(SDL_Surface* s, float x, float y) {
    const float size = static_cast<float>(s->w);
    return at(s, static_cast<int>((x + 0.5f) * size), static_cast<int>((0.5f - y) * size));
}

int spread(pixel p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}); }

TEST(app_icon_test, the_icon_is_a_rounded_card_of_bricks_and_the_launch_ball_with_clear_corners) {
    for (int size : {48, 128, 256}) {
        SCOPED_TRACE(size);
        std::string why;
        auto icon = vb::draw_app_icon(size, &why);
        ASSERT_TRUE(icon) << why;
        SDL_Surface* s = icon->surface();
        ASSERT_EQ(s->w, size);
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(at(s, x, y).a, 0) << "corner " << x << "," << y;
        // The backdrop between the bricks and the ball: opaque and dark.
        const pixel field = at_unit(s, 0.3f, -0.3f);
        EXPECT_EQ(field.a, 255);
        EXPECT_LT(field.r + field.g + field.b, 120);
        // Three bricks of three bright colours, left to right.
        pixel bricks[3];
        for (int i = 0; i < 3; ++i) {
            bricks[i] = at_unit(s, 0.29f * static_cast<float>(i - 1), 0.2f);
            EXPECT_EQ(bricks[i].a, 255);
            EXPECT_GT(spread(bricks[i]), 100) << "brick " << i;
        }
        EXPECT_NE(bricks[0].r, bricks[1].r);
        EXPECT_NE(bricks[1].r, bricks[2].r);
        // The launch ball, white.
        const pixel ball = at_unit(s, 0.04f, -0.29f);
        EXPECT_GT(std::min({ball.r, ball.g, ball.b}), 230);
    }
}

TEST(app_icon_test, render_icon_writes_the_drawing_as_a_png_with_its_transparency) {
    char pattern[] = "/tmp/vb_icon_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string file = dir + "/icon.png";

    const auto res = vb::testing::run_game({"--render-icon", "64", file});
    ASSERT_EQ(res.exit_code, 0) << res.output;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    auto drawn = vb::draw_app_icon(64, nullptr);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(png->w, 64);
    ASSERT_EQ(png->h, 64);
    int differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const pixel a = at(png, x, y), b = at(drawn->surface(), x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(at(png, 0, 0).a, 0);
    SDL_FreeSurface(png);

    // Somewhere it cannot write: exit 1, naming the file.
    const auto bad = vb::testing::run_game({"--render-icon", "64", dir + "/nowhere/icon.png"});
    EXPECT_EQ(bad.exit_code, 1) << bad.output;
    EXPECT_NE(bad.output.find("nowhere/icon.png"), std::string::npos) << bad.output;
    fs::remove_all(dir);
}

}  // namespace
