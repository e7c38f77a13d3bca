// Room kept for routine frames: a behaviour whose routines pile up (one per hit, one per ball)
// reserves their frames when it wakes, so that play never waits on the heap for them, and a
// scene loaded again reuses the room the last one released instead of making more.
#include <gtest/gtest.h>

#include <vector>

#include "engine/heap_count.h"
#include "engine/routine.h"

namespace {

using namespace vb;
namespace heap = vb::testing::heap;

// A frame of its own size class: larger than any routine of the game, so nothing else in this
// thread shares its blocks.
routine big_frame(int seed) {
    volatile char pad[1500];
    pad[0] = static_cast<char>(seed);
    co_await next_frame{};
    pad[1] = pad[0];
}

TEST(RoutineFrames, ReservedRoomHoldsThatManyFramesAtOnceWithoutTheHeap) {
    if (!heap::replaced()) GTEST_SKIP() << "ASan owns operator new, and frames are not pooled";
    const std::size_t bytes = big_frame(0).frame_bytes();
    ASSERT_GT(bytes, 1500u);
    constexpr std::size_t room = 40;
    std::vector<routine> alive;
    alive.reserve(2 * room);

    routine_frames::reserve(bytes, room);
    const std::size_t kept = routine_frames::kept();
    heap::begin();
    for (std::size_t i = 0; i < room; ++i) alive.push_back(big_frame(static_cast<int>(i)));
    EXPECT_EQ(heap::end(), 0) << "every frame within the room comes from it";
    alive.clear();
    EXPECT_EQ(routine_frames::kept(), kept);

    // Released and reserved again, as a scene unloaded and loaded again: the same blocks serve.
    routine_frames::release(bytes, room);
    heap::begin();
    routine_frames::reserve(bytes, room);
    EXPECT_EQ(heap::end(), 0);
    EXPECT_EQ(routine_frames::kept(), kept);

    // Another reservation on top is room of its own: twice as many alive at once.
    routine_frames::reserve(bytes, room);
    heap::begin();
    for (std::size_t i = 0; i < 2 * room; ++i) alive.push_back(big_frame(static_cast<int>(i)));
    EXPECT_EQ(heap::end(), 0);
    alive.clear();
    routine_frames::release(bytes, 2 * room);
}

}  // namespace
