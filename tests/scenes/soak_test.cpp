// A long arcade session through the real play scene must not grow: the log, the sounds asked
// for and everything else that play touches are bounded, so after a warm-up the resident set
// stays flat however many turns follow. A lost game is started again, as the restart button
// does, so the turns keep coming.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "play_fixture.h"

namespace vb::testing {
namespace {

long resident_bytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

struct session {
    play_fixture f{11};
    long turns = 0, games = 0, frames = 0;

    void new_game() {
        f.start("no");
        ++games;
        f.run_until([&] { return f.gm().tap_to_start_game && f.aiming(); }, 120);
    }
    // One turn: an aim that sweeps the field from turn to turn, then the volley until every ball
    // is back (the fall-down booster ends one that takes too long, as a player would).
    void turn() {
        const float angle = (25.f + static_cast<float>((turns * 37) % 131)) * 3.14159265f / 180.f;
        const vec3 from = f.gm().ball->position();
        f.shoot({from.x + 3.f * std::cos(angle), from.y + 3.f * std::sin(angle)});
        ++turns;
        for (int n = 0; f.shot().current_ball_state != ball_state::aim; ++n) {
            if (f.shot().current_ball_state == ball_state::endGame) return new_game();
            if (n == 600) f.gm().ball_fall_down();
            if (n > 1200) return new_game();  // never expected: a volley that does not end
            f.frames(1);
            ++frames;
        }
    }
    void turns_until(long n) {
        while (turns < n) turn();
    }
};

TEST(Soak, ThousandsOfArcadeTurnsKeepMemoryFlat) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "ASan's quarantine and shadow memory make the resident set meaningless";
#elif defined(VB_EMULATOR)
    GTEST_SKIP() << "under the emulator the resident set is the emulator's, and the emulated turns take minutes";
#endif
    session s;
    s.new_game();
    s.turns_until(250);  // warm-up: pools, caches and rings fill
    const long warm = resident_bytes();
    ASSERT_GT(warm, 0);
    const long warm_frames = s.frames;
    s.turns_until(2000);
    const long grown = resident_bytes() - warm;
    std::printf("soak: %ld turns, %ld games, %ld frames after warm-up, resident %+ld KB\n", s.turns, s.games,
                s.frames - warm_frames, grown / 1024);
    EXPECT_LT(grown, 3l << 20);
}

}  // namespace
}  // namespace vb::testing
