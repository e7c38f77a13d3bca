// The help pages, opened as a player opens them in each scene: the same written pages, the
// page buttons that turn them, and the close that hides them and goes back to the first page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

game_object* find_under(game_object* o, std::string_view name) {
    if (!o) return nullptr;
    if (o->name == name) return o;
    for (game_object* c : o->children())
        if (game_object* hit = find_under(c, name)) return hit;
    return nullptr;
}

struct help_view {
    bool shown = false;
    int page = -1;
    std::vector<std::string> titles;  // every page's title, in order
};

help_view look(engine& e) {
    help_view v;
    game_object* panel = e.find_including_inactive("tutorial_panel");
    game_object* pages = find_under(panel, "pages");
    if (!panel || !pages || !pages->ui_if() || !pages->ui_if()->scroll) return v;
    v.shown = panel->active_in_hierarchy();
    v.page = pages->ui_if()->scroll->current_page;
    for (game_object* page : pages->children())
        if (game_object* title = find_under(page, "page_title"); title && title->ui_if() && title->ui_if()->text)
            v.titles.push_back(title->ui_if()->text->text);
    return v;
}

TEST(HelpPages, BothScenesShowTheSameWrittenPagesAndTurnThem) {
    struct scene_case {
        const char* name;
        std::vector<const char*> open_clicks;  // from the bare scene to the help pages
    };
    const scene_case cases[] = {
        {"home", {"setting_btn", "help_btn"}},
        {"play", {"pause", "setting_btn", "help_btn"}},
    };
    std::vector<std::string> home_titles;
    for (const scene_case& c : cases) {
        SCOPED_TRACE(c.name);
        play_fixture f;
        if (std::string_view(c.name) == "home") {
            f.e->load_scene_now(home_scene_index);
        } else {
            f.start(keys::mode_arcade);
        }
        f.frames(60);
        for (const char* name : c.open_clicks) {
            f.click(name);
            f.frames(40);
        }
        help_view v = look(*f.e);
        ASSERT_TRUE(v.shown);
        EXPECT_EQ(v.page, 0);
        ASSERT_GE(v.titles.size(), 5u);
        if (home_titles.empty())
            home_titles = v.titles;
        else
            EXPECT_EQ(v.titles, home_titles);

        f.click("help_next_btn");
        f.click("help_next_btn");
        EXPECT_EQ(look(*f.e).page, 2);
        f.click("help_prev_btn");
        EXPECT_EQ(look(*f.e).page, 1);
        f.click("help_close_btn");
        f.frames(2);
        v = look(*f.e);
        EXPECT_FALSE(v.shown);
        EXPECT_EQ(v.page, 0) << "the next opening starts at the first page";
    }
}

}  // namespace
}  // namespace vb::testing
