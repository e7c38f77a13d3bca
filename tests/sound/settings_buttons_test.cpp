// The four sound and music buttons of the settings panel work the same on the home screen and
// in play: clicked through the real scenes, they switch the stored volumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saved/saved_keys.h"
#include "scenes/play_fixture.h"

namespace vb::testing {
namespace {

struct settings_case {
    std::string name;
    bool play;
    std::vector<const char*> clicks;  // after the settings panel is open
    float effects, music;             // "music_manager", "music_manager_bg" afterwards
};

class settings_buttons : public ::testing::TestWithParam<settings_case> {};

TEST_P(settings_buttons, each_button_switches_its_volume) {
    const settings_case& c = GetParam();
    play_fixture f;
    if (c.play) {
        f.start("no");
        f.frames(30);
        f.click("pause");
        f.click("setting_btn");
    } else {
        f.e->load_scene_now(home_scene_index);
        f.frames(2);
        f.click("setting_btn");
    }
    ASSERT_TRUE(f.e->find("setting_panel") && f.e->find("setting_panel")->active_in_hierarchy());
    f.frames(1);
    for (const char* name : c.clicks) {
        f.click(name);
        f.frames(1);
    }
    EXPECT_FLOAT_EQ(f.e->prefs().get_float(keys::music_manager), c.effects);
    EXPECT_FLOAT_EQ(f.e->prefs().get_float(keys::music_manager_bg), c.music);
}

std::vector<settings_case> cases() {
    std::vector<settings_case> out;
    for (bool play : {false, true}) {
        const std::string where = play ? "play_" : "home_";
        auto add = [&](const char* what, std::vector<const char*> clicks, float effects, float music) {
            out.push_back({where + what, play, std::move(clicks), effects, music});
        };
        add("both_off", {"button_sound_on", "button_sound_bg_on"}, 0.f, 0.f);
        add("effects_off_and_on", {"button_sound_on", "button_sound_off"}, 1.f, 0.2f);
        add("music_off_and_on", {"button_sound_bg_on", "button_sound_bg_off"}, 1.f, 0.2f);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(sound, settings_buttons, ::testing::ValuesIn(cases()),
                         [](const auto& i) { return i.param.name; });

}  // namespace
}  // namespace vb::testing
