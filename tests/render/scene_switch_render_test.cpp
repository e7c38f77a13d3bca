// The first frame drawn after a scene change shows the started scene: parts that the scene's
// start hides (home's loading screen, the play scene's booster burst and "+10" marker) are not
// in the picture. Probe: a part's pixel in that frame is the one the frame has with the part
// switched off by hand.
#include <gtest/gtest.h>

#include <string>

#include "render/render_fixture.h"

namespace vb::testing {
namespace {

TEST(RenderSceneSwitch, TheFirstDrawnFrameOfANewSceneShowsNothingItsStartHides) {
    struct switch_case {
        const char* to;
        int scene;
        std::string_view mode;
        std::vector<const char*> hidden_by_start;  // UI elements or world labels
    };
    const switch_case cases[] = {
        {"home", home_scene_index, {}, {"loading_title", "loader_track"}},
        {"arcade play", play_scene_index, keys::mode_arcade, {"brick_score_reducerelement", "plus_ten"}},
        {"level play", play_scene_index, keys::mode_level, {"brick_score_reducerelement", "plus_ten"}},
    };
    for (const switch_case& c : cases) {
        SCOPED_TRACE(c.to);
        render_fixture f;
        f.write_level(1, map_text("STARS 10/20\n", {{20, 1}}), health_text([](int) { return 5; }));
        f.start(keys::mode_arcade);
        f.step(30);
        if (!c.mode.empty()) f.e->prefs().set_string(keys::level, c.mode);
        f.e->prefs().set_int(keys::level_number, 1);
        f.e->load_scene(c.scene);
        f.step();  // the load happens at this frame's end, and the frame is drawn
        ASSERT_EQ(f.e->active_scene_index(), c.scene);
        for (const char* name : c.hidden_by_start) {
            SCOPED_TRACE(name);
            game_object* part = f.e->find_including_inactive(name);
            ASSERT_NE(part, nullptr);
            const bool world = !part->ui_if() || !part->ui_if()->rect;
            auto probe = [&] { return world ? f.at_world(part->position().xy()) : f.at_ui(*part); };
            const bool was_on = part->active_self();
            f.draw();
            const rgba first = probe();
            part->set_active(false);
            f.draw();
            EXPECT_TRUE(same(first, probe())) << "drawn in the first frame";
            part->set_active(was_on);
        }
    }
}

}  // namespace
}  // namespace vb::testing
