// The home screen's "is_play" flag means leaving: while it holds, the home elements and the
// level grid's parts fade and shrink away and stay away; cleared, they come back. Read from the
// tween player the renderer draws with, frame by frame through each half-second transition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/Home_manager.h"
#include "render/render_fixture.h"

namespace vb::testing {
namespace {

enum class way { leaves, returns };

TEST(HomeTween, IsPlayPlaysTheLeavingAnimationAndClearingItBringsTheElementBack) {
    struct case_t {
        const char* what;
        void (*act)(Home_manager&);
        std::vector<const char*> elements;
        way how;
    };
    const case_t cases[] = {
        {"levels button",
         [](Home_manager& h) { h.level_btn(); },
         {"level_mode_btn", "title", "arcade_mode_btn"},
         way::leaves},
        {"a level picked", [](Home_manager& h) { h.levels(1); }, {"grid_header", "grid_hint", "grid"}, way::leaves},
        {"grid closed", [](Home_manager& h) { h.close_shop(); }, {"grid_header", "grid_hint", "grid"}, way::leaves},
        {"grid closed",
         [](Home_manager& h) { h.close_shop(); },
         {"level_mode_btn", "title", "arcade_mode_btn"},
         way::returns},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        render_fixture f;
        f.e->load_scene_now(home_scene_index);
        f.step(90);
        Home_manager* home = f.e->find_behaviour<Home_manager>();
        ASSERT_NE(home, nullptr);
        if (std::string_view(c.what) != "levels button") {
            home->level_btn();  // the grid opens after 0.5 s
            f.step(60);
        }
        c.act(*home);
        std::vector<game_object*> parts;
        for (const char* n : c.elements) parts.push_back(f.e->find_including_inactive(n));
        std::vector<float> before(parts.size(), c.how == way::leaves ? 1.f : 0.f);
        // Through the half second, while the element is still on screen.
        for (int frame = 0; frame < 28; ++frame) {
            f.step();
            for (size_t i = 0; i < parts.size(); ++i) {
                SCOPED_TRACE(std::string(c.elements[i]) + " frame " + std::to_string(frame));
                ASSERT_NE(parts[i], nullptr);
                if (!parts[i]->active_in_hierarchy()) continue;
                const ui_visual v = f.view.tweens().ui(*parts[i]);
                EXPECT_LE(v.scale, 1.001f) << "no pop";
                if (c.how == way::leaves) {
                    EXPECT_LE(v.alpha, before[i] + 1e-4f) << "it never comes back while leaving";
                } else {
                    EXPECT_GE(v.alpha, before[i] - 1e-4f);
                }
                before[i] = v.alpha;
            }
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(c.elements[i]);
            if (parts[i]->active_in_hierarchy()) {
                EXPECT_NEAR(before[i], c.how == way::leaves ? 0.f : 1.f, 0.02f);
            }
        }
    }
}

}  // namespace
}  // namespace vb::testing
