// Phone and tablet windows through the built game in a real window (Xvfb): a tall window is
// filled to its edges, a wider one keeps 9:16 between bars, the HUD stays on the screen and
// takes a press, and the field stands in the middle.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "board/play_layout.h"
#include "frontend/Camera_sclaer_script.h"
#include "render/renderer.h"
#include "run_window.h"

namespace fs = std::filesystem;

namespace {

struct window_case {
    int w, h;
    bool side_bars;  // wider than 9:16: bars left and right, none above and below
};

void PrintTo(const window_case& c, std::ostream* os) { *os << c.w << " x " << c.h << " px window"; }

struct picture {
    SDL_Surface* s = nullptr;
    explicit picture(const std::string& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~picture() { SDL_FreeSurface(s); }
    vb::rgba at(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

bool is_bar(vb::rgba c) {
    const vb::rgba bar = vb::to_rgba(vb::renderer::bar_color);
    return c.r == bar.r && c.g == bar.g && c.b == bar.b;
}

class TallWindow : public vb::testing::scratch_folder_fixture<::testing::TestWithParam<window_case>> {
protected:
    void SetUp() override {
        if (!vb::testing::why_no_window_runs().empty()) GTEST_SKIP() << vb::testing::why_no_window_runs();
        scratch_folder_fixture::SetUp();
    }
};

TEST_P(TallWindow, FillsTheScreenKeepsTheHudOnItAndTheFieldCentred) {
    const window_case c = GetParam();
    const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    const std::string script = root + "/script", dump = root + "/dump.json", shot = root + "/shot.png";
    fs::create_directory(root + "/data");
    // The pause button pressed through SDL's queue, as a mouse would.
    std::ofstream(script) << "40 click pause\n";
    const vb::testing::run_result r = vb::testing::run_game_in_window(
        {"--window", size, "--scene", "play", "--mode", "arcade", "--frames", "70", "--script", script, "--dump-state",
         dump, "--screenshot", shot, "--data-dir", root + "/data", "--connectivity-url", "http://127.0.0.1:9/"},
        "1600x2600x24");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::ifstream in(dump);
    const std::string d{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(d.find("\"open_panels\":[\"pause_panel\"]"), std::string::npos) << d;

    const picture p(shot);
    ASSERT_NE(p.s, nullptr) << IMG_GetError();
    ASSERT_EQ(p.s->w, c.w);
    ASSERT_EQ(p.s->h, c.h);
    // Above and below: never a bar; at the sides only when the window is wider than 9:16.
    EXPECT_FALSE(is_bar(p.at(c.w / 2, 0)));
    EXPECT_FALSE(is_bar(p.at(c.w / 2, c.h - 1)));
    EXPECT_EQ(is_bar(p.at(0, c.h / 2)), c.side_bars);
    EXPECT_EQ(is_bar(p.at(c.w - 1, c.h / 2)), c.side_bars);
    // The launch ball, white under the pause panel's dimming, in the middle of the picture at the
    // height the camera's fit puts it.
    const SDL_Rect vp = vb::renderer::letterbox(c.w, c.h);
    const float half = vb::Camera_sclaer_script::fitted_size(vp.w, vp.h, vb::play_layout::view_half_height);
    const int ball_y = vp.y + static_cast<int>(vp.h * 0.5f - vb::play_layout::launch_y * vp.h / (2 * half));
    const vb::rgba ball = p.at(vp.x + vp.w / 2, ball_y);
    EXPECT_GT(ball.r, 90);
    EXPECT_GT(ball.g, 90);
    EXPECT_GT(ball.b, 90);
}

INSTANTIATE_TEST_SUITE_P(app, TallWindow,
                         ::testing::Values(window_case{1080, 2340, false}, window_case{1080, 1920, false},
                                           window_case{1440, 1920, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
