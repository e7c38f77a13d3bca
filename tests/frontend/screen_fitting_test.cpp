// Screen fitting: the camera's fit to tall screens, the canvas choice for the one tablet size,
// and the camera script's buttons.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <functional>

#include "frontend/Camera_sclaer_script.h"
#include "frontend/resolution_changer.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

engine::config screen(int w, int h) {
    engine::config cfg;
    cfg.screen_w = w;
    cfg.screen_h = h;
    return cfg;
}

struct fit_case {
    int w, h;
    float size;
};

void PrintTo(const fit_case& c, std::ostream* os) { *os << c.w << " x " << c.h << " px"; }
// A case's name: its screen, "1080x2160".
template <class Case>
std::string screen_name(const ::testing::TestParamInfo<Case>& info) {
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

TEST_P(CanvasChoice, OnlyTheExactTabletSizeGetsItsOwnCanvas) {
    const canvas_case c = GetParam();
    log().clear();
    engine e(screen(c.w, c.h));
    game_object& normal = e.create("Canvas");
    game_object& tablet = e.create("mi_Canvas");
    auto* changer = e.create("resolution").add_behaviour<resolution_changer>();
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
