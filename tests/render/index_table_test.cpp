// The renderer's per-object table: entries survive growing and forgetting (every probe chain
// stays whole), forgotten ones are gone, and once it has held a scene's worth of objects,
// adding, finding and forgetting them again allocate nothing.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/heap_count.h"
#include "render/index_table.h"

namespace vb::testing {
namespace {

// Scattered keys, so that many share a home slot (a run of indices would spread evenly).
uint64_t key_of(uint64_t k) {
    uint64_t z = k * 0xBF58476D1CE4E5B9ull;
    return k == 0 ? 0 : (z ^ (z >> 29)) * 7;
}

TEST(IndexTable, EntriesSurviveGrowingAndForgettingAndForgottenOnesAreGone) {
    index_table<uint64_t> t(16);
    constexpr uint64_t n = 3000;  // grows from 16 slots many times over; key 0 included
    for (uint64_t k = 0; k < n; ++k) t.get(key_of(k)) = k;
    ASSERT_EQ(t.size(), n);
    t.forget_if([](uint64_t, uint64_t v) { return v % 3 == 0; });
    EXPECT_EQ(t.size(), n - n / 3);
    for (uint64_t k = 0; k < n; ++k) {
        const uint64_t* v = t.find(key_of(k));
        if (k % 3 == 0) {
            EXPECT_EQ(v, nullptr) << k;
        } else {
            ASSERT_NE(v, nullptr) << k;
            EXPECT_EQ(*v, k);
        }
        EXPECT_EQ(t.find(key_of(k) + 1), nullptr) << k;
    }
    // Added again, a forgotten key starts from a fresh value.
    EXPECT_EQ(t.get(key_of(3)), 0u);
    EXPECT_EQ(t.size(), n - n / 3 + 1);
}

TEST(IndexTable, ASceneWorthOfObjectsComingAndGoingAllocatesNothingOnceHeld) {
    if (!heap::replaced()) GTEST_SKIP() << "ASan owns operator new";
    index_table<int> t;
    // Objects are made with new creation indices all the time; some hundreds live at once.
    uint64_t next = 1;
    auto round = [&] {
        for (int i = 0; i < 300; ++i) t.get(next++) = 1;
        t.forget_if([&](uint64_t key, int) { return key + 300 < next; });
    };
    for (int i = 0; i < 3; ++i) round();
    heap::begin(false, true);
    for (int i = 0; i < 20; ++i) round();
    EXPECT_EQ(heap::end(), 0);
    EXPECT_EQ(t.size(), 300u);
}

}  // namespace
}  // namespace vb::testing
