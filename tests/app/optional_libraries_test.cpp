// The libraries the game can do without (SDL_mixer, libcurl, SDL_image) are opened when first
// needed, not linked: the built binary does not name them, a headless volley never loads them,
// and a machine without one still plays, with one clear line for what is missing. A missing
// library is stood for by VB_*_LIBRARY naming a file that does not exist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/loopback_http.h"
#include "run_game.h"

namespace vb::testing {
namespace {

constexpr const char* absent_library = "libvb-not-installed.so.0";

// A shot from the launch ball: press, hold, let go at a world point of the play plane.
std::string shot(int frame) {
    std::string s;
    for (const char* verb : {"down", "move", "up"}) s += std::to_string(frame++) + " " + verb + " 0.7 2\n";
    return s;
}

// The game's command line behind `env` (NAME=VALUE words, or ""), and what it printed.
run_result run_with(const std::string& env, const std::vector<std::string>& args) {
    return run_command(env + (env.empty() ? "" : " ") + command_line(VB_BINARY, args));
}

TEST(optional_libraries, the_binary_does_not_link_them) {
    const run_result r = run_command("readelf -d " + shell_quoted(VB_BINARY));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // The dynamic section was read: what the game does link is there.
    ASSERT_NE(r.output.find("(NEEDED)"), std::string::npos) << r.output;
    ASSERT_NE(r.output.find("[libSDL2-2.0.so.0]"), std::string::npos) << r.output;
    for (const char* lib : {"libSDL2_mixer", "libcurl", "libSDL2_image"})
        EXPECT_EQ(r.output.find(std::string("[") + lib), std::string::npos) << lib << " is linked:\n" << r.output;
}

class optional_library_runs : public scratch_folder_test {
protected:
    std::string data() const { return root + "/data"; }
    std::string dump() const { return root + "/dump.json"; }
    void SetUp() override {
        scratch_folder_test::SetUp();
        std::filesystem::create_directory(data());
        write_file(root + "/volley.script", shot(30));
        write_file(root + "/shop.script", "100 click shop_btn\n110 click free_coins_btn\n");
    }
    std::vector<std::string> headless(const char* scene, const char* script, int frames) const {
        std::vector<std::string> a = {"--headless", "--frames", std::to_string(frames), "--scene", scene, "--seed", "5",
                                      "--data-dir", data(),     "--dump-state",         dump()};
        if (script) a.insert(a.end(), {"--script", root + "/" + script});
        return a;
    }
};

// Headless runs never ask for sound, the web or PNGs: a volley plays on a machine that has none
// of them, and does not even load them where they are.
TEST_F(optional_library_runs, a_headless_volley_loads_none_of_them) {
    std::vector<std::string> args = headless("play", "volley.script", 900);
    args.insert(args.end(), {"--mode", "level", "--level", "3", "--connectivity-url", "http://127.0.0.1:9/"});
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "libraries missing" : "libraries there");
        std::string env = "LD_DEBUG=files";
        if (missing)
            for (const char* v : {"VB_MIXER_LIBRARY", "VB_CURL_LIBRARY", "VB_IMAGE_LIBRARY"})
                env += std::string(" ") + v + "=" + absent_library;
        std::filesystem::remove(dump());
        const run_result r = run_with(env, args);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        ASSERT_NE(r.output.find("libSDL2-2.0.so.0"), std::string::npos) << "the loader said nothing:\n" << r.output;
        for (const char* lib : {"libSDL2_mixer", "libcurl", "libSDL2_image", absent_library})
            EXPECT_EQ(r.output.find(lib), std::string::npos) << lib << " was looked for";
        // The volley flew and came home.
        const std::string d = read_file(dump());
        EXPECT_NE(d.find("exit.....brick"), std::string::npos);
        EXPECT_NE(d.find("\"current_ball_state\":\"aim\""), std::string::npos);
    }
}

// Each run twice: with the library where the loader finds it, and with it missing.
enum class run_kind { window, shop, screenshot };
struct missing_case {
    const char* name;
    run_kind how;
    const char* variable;  // names the file the game opens for this library
    int exit_when_missing;
    std::vector<const char*> said_when_missing;
    const char* said_when_there;  // "" when the run with the library just says nothing of it
};
void PrintTo(const missing_case& c, std::ostream* os) { *os << c.name; }

class missing_library : public optional_library_runs, public ::testing::WithParamInterface<missing_case> {};

TEST_P(missing_library, the_game_goes_on_and_says_what_is_missing) {
    const missing_case& c = GetParam();
    loopback_http_server server(200);
    ASSERT_TRUE(server.running());
    std::string env;
    std::vector<std::string> args;
    switch (c.how) {
        case run_kind::window:
            // A window on SDL's dummy drivers: an audio device opens, no display is needed.
            env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
            args = {"--frames",           "30", "--scene", "home", "--data-dir", data(), "--connectivity-url",
                    "http://127.0.0.1:9/"};
            break;
        case run_kind::shop:
            // The shop's check against a server that answers.
            args = headless("home", "shop.script", 300);
            args.insert(args.end(), {"--ad-fill", "0", "--connectivity-url", server.url()});
            break;
        case run_kind::screenshot:
            args = headless("home", nullptr, 5);
            args.insert(args.end(), {"--screenshot", root + "/home.png", "--connectivity-url", "http://127.0.0.1:9/"});
            break;
    }
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "there");
        const std::string vars =
            env + (missing ? std::string(env.empty() ? "" : " ") + c.variable + "=" + absent_library : "");
        std::filesystem::remove(dump());
        const run_result r = run_with(vars, args);
        const std::string said = r.output + read_file(dump());
        EXPECT_EQ(r.exit_code, missing ? c.exit_when_missing : 0) << r.output;
        for (const char* line : c.said_when_missing)
            EXPECT_EQ(said.find(line) != std::string::npos, missing) << line << "\n" << said;
        if (missing) {
            EXPECT_NE(said.find(absent_library), std::string::npos) << "no line names the file:\n" << said;
        } else if (*c.said_when_there) {
            EXPECT_NE(said.find(c.said_when_there), std::string::npos) << said;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    optional_libraries, missing_library,
    ::testing::Values(
        missing_case{"sound_in_a_window", run_kind::window, "VB_MIXER_LIBRARY", 0, {"sound off: no SDL_mixer ("}, ""},
        missing_case{"web_check_in_the_shop",
                     run_kind::shop,
                     "VB_CURL_LIBRARY",
                     0,
                     {"web off: no libcurl (", "no net............"},
                     "available net"},
        missing_case{"screenshot",
                     run_kind::screenshot,
                     "VB_IMAGE_LIBRARY",
                     1,
                     {"cannot write the screenshot", "no SDL_image ("},
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vb::testing
