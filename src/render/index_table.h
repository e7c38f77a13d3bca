#pragma once
// A table from an object's creation index to what the renderer keeps about it across frames
// (tween states, the colour a shard took), in slots made ahead: finding, adding and forgetting
// entries allocate nothing once the table has reached the size a scene needs. Open addressing
// with linear probing, at most half full; it doubles (allocating) only when more objects are
// kept at once than ever before.
//
// Traps: a pointer from find() or get() holds only until the next get() or forget_if().
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vb {

template <class T>
class index_table {
public:
    explicit index_table(size_t initial_slots = 1024) { grow_to(round_up(initial_slots)); }

    T* find(uint64_t key) {
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            slot& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.value;
        }
    }
    const T* find(uint64_t key) const { return const_cast<index_table*>(this)->find(key); }

    // The entry of `key`, added (value-initialised) when it is new.
    T& get(uint64_t key) {
        if (T* v = find(key)) return *v;
        if ((count_ + 1) * 2 > slots_.size()) grow_to(slots_.size() * 2);
        slot& s = slots_[free_slot(slots_, key)];
        s = slot{key, true, T{}};
        ++count_;
        return s.value;
    }

    // Forgets every entry for which `gone(key, value)` is true.
    template <class Gone>
    void forget_if(Gone&& gone) {
        // Survivors go into the spare slots, which become the table.
        for (slot& s : spare_) s.used = false;
        count_ = 0;
        for (slot& s : slots_) {
            if (!s.used || gone(s.key, s.value)) continue;
            spare_[free_slot(spare_, s.key)] = s;
            ++count_;
        }
        slots_.swap(spare_);
    }

    void clear() {
        for (slot& s : slots_) s.used = false;
        count_ = 0;
    }

    size_t size() const { return count_; }

private:
    struct slot {
        uint64_t key = 0;
        bool used = false;
        T value{};
    };
    static size_t round_up(size_t n) {
        size_t p = 16;
        while (p < n) p *= 2;
        return p;
    }
    size_t home(uint64_t key) const {
        key *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(key >> 32) & mask_;
    }
    size_t free_slot(const std::vector<slot>& in, uint64_t key) const {
        size_t i = home(key);
        while (in[i].used) i = (i + 1) & mask_;
        return i;
    }
    void grow_to(size_t n) {
        std::vector<slot> old;
        old.swap(slots_);
        slots_.assign(n, slot{});
        spare_.assign(n, slot{});
        mask_ = n - 1;
        count_ = 0;
        for (slot& s : old)
            if (s.used) {
                slots_[free_slot(slots_, s.key)] = s;
                ++count_;
            }
    }

    std::vector<slot> slots_, spare_;
    size_t mask_ = 0, count_ = 0;
};

}  // namespace vb
