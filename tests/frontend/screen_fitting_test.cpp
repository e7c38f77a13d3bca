// Screen fitting: the camera's fit to tall screens, the canvas choice for the one tablet size,
// and the camera script's buttons.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <functional>

#include "frontend/Camera_sclaer_script.h"
#include "frontend/resolution_changer.h"
#include "render/renderer.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

// Checks how a screen's size shapes what the player sees, from single scripts up to whole scenes.
// The first two groups build a bare engine with the size under test, add one script, run a frame
// and read the result. The window group first turns a window into the engine's screen, then loads
// the real play and home scenes and measures their elements in pixels. The last group calls the
// camera script's button handlers in a paused play scene. The size must be set before the scene or
// frame that reads it, so the tests do that first.
engine::config screen(int w, int h) {
    engine::config cfg;
    cfg.screen_w = w;
    cfg.screen_h = h;
    return cfg;
}

// size is the orthographic size expected after one frame, not an input.
struct fit_case {
    int w, h;
    float size;
};

// googletest finds this by argument type and uses it in failure messages; without it a struct is
// printed as raw bytes.
void PrintTo(const fit_case& c, std::ostream* os) { *os << c.w << " x " << c.h << " px"; }
// A case's name: its screen, "1080x2160".
template <class Case>
std::string screen_name(const ::testing::TestParamInfo<Case>& info) {
    // googletest wants test names that are unique within a suite and made of letters, digits and
    // underscores, so two rows of one suite can't share the same width and height.
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

class CameraFit : public ::testing::TestWithParam<fit_case> {};

TEST_P(CameraFit, SizeFollowsTheScreenRatioAtStart) {
    const fit_case c = GetParam();
    engine e(screen(c.w, c.h));
    game_object& cam = e.create("Main Camera");
    cam.add_camera().orthographic_size = 7.5f;  // the scene's own size
    cam.add_behaviour<Camera_sclaer_script>();
    e.frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(cam.camera_if()->orthographic_size, c.size);
}

INSTANTIATE_TEST_SUITE_P(ScreenFitting, CameraFit,
                         ::testing::Values(fit_case{1080, 2160, 8.4f}, fit_case{1080, 2340, 8.9f},
                                           fit_case{1080, 1920, 7.5f}),
                         screen_name<fit_case>);

TEST(ScreenFitting, PlaySceneCameraFitsATallPhone) {
    play_fixture f;
    // Set before start, so the scene's camera script already meets the tall screen in its first
    // frame.
    f.e->set_screen_size(1080, 2340);
    f.start("no");
    f.frames(1);
    EXPECT_FLOAT_EQ(f.e->main_camera()->orthographic_size, 8.9f);
}

struct canvas_case {
    int w, h;
    bool tablet_canvas;
};

void PrintTo(const canvas_case& c, std::ostream* os) { *os << c.w << " x " << c.h << " px"; }

class CanvasChoice : public ::testing::TestWithParam<canvas_case> {};

// The choice goes by exact size, not by shape or area: 1536x2048 turns the tablet canvas on and
// the normal one off, while the same numbers swapped, 2048x1536, must leave the normal canvas in
// use.
TEST_P(CanvasChoice, OnlyTheExactTabletSizeGetsItsOwnCanvas) {
    const canvas_case c = GetParam();
    // The log is shared by the engines of this test program, so old lines go first; otherwise the
    // width looked for at the end could come from an earlier case.
    log().clear();
    engine e(screen(c.w, c.h));
    game_object& normal = e.create("Canvas");
    game_object& tablet = e.create("mi_Canvas");
    auto* changer = e.create("resolution").add_behaviour<resolution_changer>();
    // The script gets both canvases by pointer here, so the object names above don't have to match
    // those in the real scenes.
    changer->canvas = &normal;
    changer->mi_canvas = &tablet;
    e.frame(1.f / 60.f);
    EXPECT_EQ(tablet.active_self(), c.tablet_canvas);
    EXPECT_EQ(normal.active_self(), !c.tablet_canvas);
    EXPECT_TRUE(log().contains(std::to_string(c.w)));
}

INSTANTIATE_TEST_SUITE_P(ScreenFitting, CanvasChoice,
                         ::testing::Values(canvas_case{1536, 2048, true}, canvas_case{2048, 1536, false}),
                         screen_name<canvas_case>);

// Windows of phones and tablets through the real scenes: the engine's screen is what the window
// gives it (the whole window, or its 9:16 middle when it is wider).
struct window_case {
    // The window's size. The engine's own screen may be smaller, so the checks use sw and sh
    // instead.
    int w, h;
    float camera_size;
    bool tablet_canvas;
};

void PrintTo(const window_case& c, std::ostream* os) { *os << c.w << " x " << c.h << " px window"; }

// googletest builds a new fixture for each case and calls SetUp before the test body, so the
// screen size is in place before a scene loads.
class WindowFit : public ::testing::TestWithParam<window_case> {
protected:
    play_fixture f;
    int sw = 0, sh = 0;
    void SetUp() override {
        const SDL_Rect screen = renderer::letterbox(GetParam().w, GetParam().h);
        sw = screen.w, sh = screen.h;
        f.e->set_screen_size(sw, sh);
    }
    // The element's rectangle on the screen, whole, and a press at its centre lands on it.
    void expect_on_screen_and_pressable(const char* name) {
        // Names the element in any failure below. A failed ASSERT here leaves just this helper,
        // and the calling test goes on to its next control.
        SCOPED_TRACE(name);
        game_object* o = f.e->find(name);
        ASSERT_NE(o, nullptr);
        screen_rect r;
        ASSERT_TRUE(f.e->ui().rect_of(*o, r));
        // A rectangle is given by centre and size, so an edge is the centre minus or plus half the
        // size: centre 50 with size 100 starts at 0. Half a pixel of slack absorbs rounding.
        EXPECT_GE(r.center_px.x - r.size_px.x / 2, -0.5f);
        EXPECT_LE(r.center_px.x + r.size_px.x / 2, sw + 0.5f);
        EXPECT_GE(r.center_px.y - r.size_px.y / 2, -0.5f);
        EXPECT_LE(r.center_px.y + r.size_px.y / 2, sh + 0.5f);
        const auto& hits = f.e->ui().hit_test(r.center_px);
        ASSERT_FALSE(hits.empty());
        bool on_it = false;
        // The front hit may be a child of the element, such as its label, so the walk climbs the
        // parents until it meets the element. If something unrelated lies on top, the walk ends at
        // null and the check fails.
        for (game_object* h = hits.front(); h && !on_it; h = h->parent()) on_it = h == o;
        EXPECT_TRUE(on_it) << "the press lands on " << hits.front()->name;
    }
    void expect_canvas_choice() {
        // One of the two canvases is expected to be inactive, so the search has to include
        // inactive objects.
        game_object* normal = f.e->find_including_inactive("Canvas");
        game_object* tablet = f.e->find_including_inactive("mi_canvas");
        ASSERT_TRUE(normal && tablet);
        EXPECT_EQ(tablet->active_self(), GetParam().tablet_canvas);
        EXPECT_EQ(normal->active_self(), !GetParam().tablet_canvas);
    }
};

TEST_P(WindowFit, PlaySceneFillsTheScreenWithItsBarsOnTheEdgesAndTheFieldCentred) {
    // Both modes run in the same fixture, so the second pass starts the play scene again on the
    // same engine and screen.
    for (const char* mode : {"no", "yes"}) {
        SCOPED_TRACE(mode);
        f.write_level(1, "MODE 1\nSIZE 15/12\nSTARS 10/20\nUSEDGRID 12\nUSEBALLS 5\n", "");
        f.start(mode);
        f.frames(30);
        EXPECT_FLOAT_EQ(f.e->main_camera()->orthographic_size, GetParam().camera_size);
        expect_canvas_choice();
        // The bars touch the top and bottom edges.
        screen_rect top, bottom;
        ASSERT_TRUE(f.e->ui().rect_of(*f.e->find("TopBorder"), top));
        ASSERT_TRUE(f.e->ui().rect_of(*f.e->find("BottomBorder"), bottom));
        // Pixel y grows downwards: the top bar's upper edge is near 0 and the bottom bar's lower
        // edge near sh.
        EXPECT_NEAR(top.center_px.y - top.size_px.y / 2, 0, 0.5f);
        EXPECT_NEAR(bottom.center_px.y + bottom.size_px.y / 2, sh, 0.5f);
        // The field between them, centred across the screen: walls, ceiling and catcher.
        const vec2 left = f.px({-play_layout::wall_inner_x, 0}), right = f.px({play_layout::wall_inner_x, 0});
        // Points equally far from the middle add up to the full width: on a 1080 wide screen,
        // walls at 40 and 1040 give 1080.
        EXPECT_NEAR(left.x + right.x, static_cast<float>(sw), 1.f);
        EXPECT_GT(f.px({0, play_layout::ceiling_inner_y}).y, top.center_px.y + top.size_px.y / 2);
        EXPECT_LT(f.px({0, play_layout::catcher_top_y}).y, bottom.center_px.y - bottom.size_px.y / 2);
        for (const char* control : {"pause", "slider", "brick_score_reducer"}) expect_on_screen_and_pressable(control);
        // The extra ball button has a different name in each mode, "no" being the arcade one.
        expect_on_screen_and_pressable(std::string_view(mode) == "no" ? "extra_ball_add_btn_arcade"
                                                                      : "extra_ball_add_btn_level");
    }
}

TEST_P(WindowFit, HomeSceneButtonsStayOnTheScreen) {
    f.e->load_scene_now(home_scene_index);
    f.frames(90);
    expect_canvas_choice();
    for (const char* control :
         {"setting_btn", "achievement_btn", "level_mode_btn", "hundred_mode_btn", "more_games_btn"})
        expect_on_screen_and_pressable(control);
}

// Equal shapes must give equal cameras: 540x960 and 1080x1920 both expect 8. The 1440x1920 and
// 1536x2048 windows share a 3:4 shape, yet just the second expects the tablet canvas.
INSTANTIATE_TEST_SUITE_P(ScreenFitting, WindowFit,
                         ::testing::Values(window_case{540, 960, 8.f, false}, window_case{1080, 1920, 8.f, false},
                                           window_case{1080, 2160, 8.4f, false}, window_case{1080, 2340, 8.9f, false},
                                           window_case{720, 1600, 8.9f, false}, window_case{1440, 1920, 8.f, false},
                                           window_case{1536, 2048, 8.f, true}),
                         screen_name<window_case>);

// Counts quit calls in an int that belongs to the test, since the engine takes ownership of the
// platform object and the test keeps no pointer to it.
class recording_platform final : public app_platform {
public:
    explicit recording_platform(int& quits) : quits_(quits) {}
    void quit() override { ++quits_; }
    bool open_url(const std::string&) override { return false; }
    std::string package_identifier() const override { return "test"; }

private:
    int& quits_;
};

struct button_case {
    const char* name;
    std::function<void(Camera_sclaer_script&)> press;
    int scene_after;  // -1: no scene load
    int quits;
};

void PrintTo(const button_case& c, std::ostream* os) { *os << c.name; }

class CameraButtons : public ::testing::TestWithParam<button_case> {};

TEST_P(CameraButtons, PressFromAFrozenPanel) {
    const button_case& c = GetParam();
    play_fixture f;
    int quits = 0;
    f.e->set_platform(std::make_unique<recording_platform>(quits));
    f.start("no");
    f.frames(2);
    // Retry loads the play scene from the play scene, so the scene index alone can't show that a
    // load took place. The marker's disappearance does, and its survival shows that quit loaded
    // nothing.
    f.e->create("scene_marker");  // goes with the scene it was made in
    auto* script = f.e->find("Main Camera")->get_behaviour<Camera_sclaer_script>();
    ASSERT_NE(script, nullptr);
    f.gm().pause_function();  // freezes game time
    c.press(*script);
    f.frames(2);
    EXPECT_EQ(quits, c.quits);
    EXPECT_EQ(f.e->find_including_inactive("scene_marker") == nullptr, c.scene_after >= 0);
    if (c.scene_after >= 0) {
        EXPECT_EQ(f.e->active_scene_index(), c.scene_after);
    }
    // Retry is pressed while game time stands still; the reloaded play scene has to run at normal
    // speed again.
    if (c.scene_after == play_scene_index) {
        EXPECT_EQ(f.e->time_scale(), 1.f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScreenFitting, CameraButtons,
    ::testing::Values(button_case{"Retry", [](Camera_sclaer_script& s) { s.Retry(); }, play_scene_index, 0},
                      button_case{"back", [](Camera_sclaer_script& s) { s.back(); }, home_scene_index, 0},
                      button_case{"quit", [](Camera_sclaer_script& s) { s.quit(); }, -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vb::testing
