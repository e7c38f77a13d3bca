// Closing the help returns its pages to the first, in the play scene and on the home screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frontend/Home_manager.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

struct help_case {
    const char* name;
    bool play;  // the play scene, else the home screen
};

class help_close_pages : public ::testing::TestWithParam<help_case> {};

TEST_P(help_close_pages, the_help_reopens_on_its_first_page) {
    play_fixture f;
    std::function<void()> open, close;
    if (GetParam().play) {
        f.start("no");
        f.frames(30);
        open = [&] { f.gm().help(); };
        close = [&] { f.gm().help_close(); };
    } else {
        f.e->load_scene_now(home_scene_index);
        f.frames(1);
        Home_manager* home = f.e->find_behaviour<Home_manager>();
        ASSERT_NE(home, nullptr);
        open = [home] { home->help(); };
        close = [home] { home->help_close(); };
    }
    open();
    f.frames(1);
    game_object* pages = f.e->find("pages");
    ASSERT_TRUE(pages && pages->active_in_hierarchy() && pages->ui_if()->scroll);
    ASSERT_NE(pages->parent(), nullptr);
    pages->ui_if()->scroll->go_to_page(1);  // a swipe to page 2
    close();
    f.frames(1);
    open();
    f.frames(1);
    EXPECT_EQ(pages->ui_if()->scroll->current_page, 0);
}

INSTANTIATE_TEST_SUITE_P(help, help_close_pages, ::testing::Values(help_case{"play", true}, help_case{"home", false}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vb::testing
