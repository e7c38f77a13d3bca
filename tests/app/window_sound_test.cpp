// Sound in a window: the device opens on a worker while the window starts, and the mixer joins
// the running game between frames. Where a device opens, the game's music reaches it (SDL's disk
// driver keeps what it plays); where none does, the game plays on in silence after one line.
// The window is SDL's dummy video driver: no display is needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_game.h"

namespace vb::testing {
namespace {

struct window_sound_case {
    const char* name;
    const char* audio_driver;  // SDL_AUDIODRIVER
    bool heard;                // the disk file holds sound
    int no_device_lines;       // "sound off: no audio device (" lines said
};

void PrintTo(const window_sound_case& c, std::ostream* os) { *os << c.name; }

class window_sound : public scratch_folder_fixture<::testing::TestWithParam<window_sound_case>> {};

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_P(window_sound, music_reaches_a_device_that_opens_and_none_is_needed) {
    const window_sound_case c = GetParam();
    const std::string data = root + "/data", dump = root + "/dump.json", heard = root + "/heard.raw";
    std::filesystem::create_directory(data);
    // Three seconds of home: the device, the synthesised samples and the music all arrive.
    const std::string env = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=") + c.audio_driver +
                            " SDL_DISKAUDIOFILE=" + shell_quoted(heard);
    const run_result r =
        run_command(env + " " +
                    command_line(VB_BINARY, {"--frames", "180", "--scene", "home", "--data-dir", data, "--dump-state",
                                             dump, "--connectivity-url", "http://127.0.0.1:9/"}));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Said once, on the game's output, and kept among the dump's recent lines.
    EXPECT_EQ(count_of(r.output, "sound off: no audio device ("), static_cast<size_t>(c.no_device_lines)) << r.output;
    EXPECT_EQ(count_of(read_file(dump), "sound off: no audio device ("), static_cast<size_t>(c.no_device_lines));

    const std::string raw = read_file(heard);
    size_t loud = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        const auto v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
        loud += v > 200 || v < -200;
    }
    if (c.heard) {
        EXPECT_GT(loud, 44100u) << "the music was not heard: " << raw.size() << " bytes written";
    } else {
        EXPECT_EQ(loud, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(window, window_sound,
                         ::testing::Values(window_sound_case{"a_device", "disk", true, 0},
                                           window_sound_case{"no_device", "vb_no_such_driver", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vb::testing
