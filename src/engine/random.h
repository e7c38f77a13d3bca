#pragma once
// The game's one random generator. Seeded, and the same sequence on every platform: the mapping
// from raw bits to a range is our own, not the standard library's distributions.
#include <cstdint>
#include <random>

namespace vb {

class random_gen {
public:
    explicit random_gen(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed) { gen_.seed(seed); }
    // An integer in [min_inclusive, max_exclusive); min when the range is empty.
    int range(int min_inclusive, int max_exclusive);
    // A float in [0, 1).
    float value();
    // A float in [min, max] (inclusive ends, as games expect of a float range).
    float range(float min_value, float max_value);

private:
    std::mt19937_64 gen_;
};

}  // namespace vb
