// The replay recorder at the engine's input boundary: what it writes reads back as it went in,
// and a recording stops at its bound with a last line that says so.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/engine.h"
#include "engine/replay.h"

namespace vb {
namespace {

// Binary mode keeps the length of the result equal to the file's size, which the bound check
// relies on. A file that can't be opened gives an empty string.
std::string read_all(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct recorder_case {
    const char* what;
    size_t bound;
    int frames;
    replay_data::ending end;
};

TEST(replay_recorder, reads_back_what_reached_the_engine_and_stops_at_its_bound) {
    const recorder_case cases[] = {
        {"within the bound", max_replay_bytes, 300, replay_data::ending::finished},
        {"over the bound", 2000, 300, replay_data::ending::stopped},
    };
    // The process id keeps test processes that run side by side off each other's file. Both cases
    // use the same path, and "wb" empties it for the second.
    const std::string file = std::filesystem::temp_directory_path() / ("vb_recorder_" + std::to_string(getpid()));
    for (const recorder_case& c : cases) {
        SCOPED_TRACE(c.what);
        engine e;
        const hand_off_port port = e.hand_offs().open("test", [](const std::string&) {});
        replay_data header;
        header.version = "9";
        header.screen_w = e.screen_w();
        header.screen_h = e.screen_h();
        header.args.push_back({"levels_dir", "a folder\nwith a line break", 0});
        {
            // The inner block ends the recorder's life before the file is read back; nothing else
            // here closes the handle.
            replay_recorder rec(std::fopen(file.c_str(), "wb"), header, c.bound);
            e.set_recorder(&rec);
            // Counting from 1 makes f equal to the frame number in the file, so the checks can
            // work out each expected value from that number alone.
            for (int f = 1; f <= c.frames; ++f) {
                // Finger ids of a device are any 64-bit value; the file names them 1 to 10.
                e.push_input({input_event::touch_down, {1.25f * f, 2.f / 3.f}, int64_t{1} << 40});
                e.push_input({input_event::touch_up, {1.25f * f, 2.f / 3.f}, int64_t{1} << 40});
                // The last byte varies with f: 7 is a control byte, 147 lies above ASCII, and 280
                // wraps to 24. With the line break and the backslash it tries the escaping of the
                // text.
                if (f % 7 == 0) port.address().post(std::string("line\nbreak \\ ") + char(f));
                if (f == 50) e.set_screen_size(600, 1000);
                if (f == 70) rec.suspended();  // before frame 70, as a window pumps its events
                e.frame(1.f / (50 + f));
            }
            rec.finish(e.time().frame_count);
            // The engine outlives the recorder, so it has to drop the pointer while the recorder
            // still exists.
            e.set_recorder(nullptr);
        }
        const std::string text = read_all(file);
        // The bound covers the whole file, including the last line that tells of the stop.
        EXPECT_LE(text.size(), c.bound);
        const replay_parse_result r = parse_replay(text, "9");
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.data.end, c.end);
        EXPECT_EQ(r.data.args[0].value, "a folder\nwith a line break");
        if (c.end == replay_data::ending::finished)
            EXPECT_EQ(r.data.frames.size(), static_cast<size_t>(c.frames));
        else
            EXPECT_LT(r.data.frames.size(), static_cast<size_t>(c.frames));
        // This runs for the stopped recording too: it may hold fewer frames, but each one it holds
        // must be complete.
        for (const replay_frame& f : r.data.frames) {
            SCOPED_TRACE(f.number);
            EXPECT_EQ(f.step_seconds, 1.f / (50 + static_cast<float>(f.number)));
            size_t inputs = 0, answers = 0, screens = 0, suspends = 0;
            for (const replay_item& it : f.items) {
                if (it.kind == replay_item::input) {
                    ++inputs;
                    EXPECT_EQ(it.ev.px.x, 1.25f * static_cast<float>(f.number));
                    // Two thirds has no finite decimal form, so exact equality shows that no bit
                    // of the float was lost.
                    EXPECT_EQ(it.ev.px.y, 2.f / 3.f);
                    EXPECT_EQ(it.ev.finger, 1);
                }
                if (it.kind == replay_item::hand_off) {
                    ++answers;
                    EXPECT_EQ(it.text, port.source());
                    EXPECT_EQ(it.payload, std::string("line\nbreak \\ ") + char(f.number));
                }
                if (it.kind == replay_item::screen) ++screens;
                if (it.kind == replay_item::suspend) ++suspends;
            }
            // Frame 70 carries the most: two touches, one answer since 70 is a multiple of 7, and
            // one suspend. Frame 50 has two touches and the new screen size.
            EXPECT_EQ(inputs, 2u);
            EXPECT_EQ(answers, f.number % 7 == 0 ? 1u : 0u);
            EXPECT_EQ(screens, f.number == 50 ? 1u : 0u);
            EXPECT_EQ(suspends, f.number == 70 ? 1u : 0u);
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace vb
