#include "engine/random.h"

namespace vb {

int random_gen::range(int min_inclusive, int max_exclusive) {
    if (max_exclusive <= min_inclusive) return min_inclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) - min_inclusive);
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = gen_();
    } while (r >= limit);
    return static_cast<int>(min_inclusive + static_cast<int64_t>(r % span));
}

float random_gen::value() {
    // 24 random bits: every float in [0, 1) on a 2^-24 grid, never 1.
    return static_cast<float>(gen_() >> 40) * (1.f / 16777216.f);
}

float random_gen::range(float min_value, float max_value) {
    float t = static_cast<float>(gen_() >> 40) * (1.f / 16777215.f);
    return min_value + (max_value - min_value) * t;
}

}  // namespace vb
