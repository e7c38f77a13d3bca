// The log and the silent audio backend keep only recent history: a long game must not grow them
// for ever, and what they keep must still read oldest first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/components.h"
#include "engine/log.h"

namespace {

using vb::platform_log;

// Each row numbers its lines from 0, so the text of a line tells whether the right ones were
// dropped.
TEST(platform_log, keeps_the_most_recent_lines_oldest_first_and_cuts_long_ones) {
    constexpr size_t kept = platform_log::kept_lines;
    struct row {
        size_t written;
        size_t first_kept;  // the number of the oldest line still kept
    };
    const row rows[] = {{0, 0}, {1, 0}, {kept, 0}, {kept + 1, 1}, {3 * kept + 5, 2 * kept + 5}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.written);
        platform_log log;
        for (size_t i = 0; i < r.written; ++i) log.line("line " + std::to_string(i));
        ASSERT_EQ(log.lines().size(), std::min(r.written, kept));
        size_t expected = r.first_kept;
        for (std::string_view l : log.lines()) EXPECT_EQ(l, "line " + std::to_string(expected++));
        // Ending at the written count shows that the last line kept is the newest one.
        EXPECT_EQ(expected, r.written);
        // With nothing written, r.written - 1 would wrap round to a huge unsigned number.
        if (r.written > 0) {
            EXPECT_TRUE(log.contains("line " + std::to_string(r.written - 1)));
        }
    }

    platform_log log;
    log.line(std::string(platform_log::max_kept_bytes, 'a'));
    // One byte over the limit loses four, as the three dots count towards the limit too.
    log.line(std::string(platform_log::max_kept_bytes + 1, 'b'));
    EXPECT_EQ(log.lines().front(), std::string(platform_log::max_kept_bytes, 'a'));
    EXPECT_EQ(log.lines().back(), std::string(platform_log::max_kept_bytes - 3, 'b') + "...");
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    // Writing must start afresh after a clear.
    log.line("after");
    EXPECT_EQ(log.lines().front(), "after");
}

TEST(silent_audio, keeps_the_most_recent_plays) {
    vb::silent_audio audio;
    vb::audio_clip clip{"hit", {}};
    const size_t written = 2 * vb::silent_audio::kept_plays + 3;
    // The volume serves as the play's number, so front must be kept_plays + 3.
    for (size_t i = 0; i < written; ++i) audio.play(clip, static_cast<float>(i), false);
    ASSERT_EQ(audio.plays.size(), vb::silent_audio::kept_plays);
    EXPECT_EQ(audio.plays.front().volume, static_cast<float>(written - vb::silent_audio::kept_plays));
    EXPECT_EQ(audio.plays.back().volume, static_cast<float>(written - 1));
    EXPECT_TRUE(std::all_of(audio.plays.begin(), audio.plays.end(), [](const auto& p) { return p.clip == "hit"; }));
}

}  // namespace
