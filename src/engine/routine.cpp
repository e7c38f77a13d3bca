#include "engine/routine.h"

#include <algorithm>
#include <new>

namespace vb::routine_frames {

namespace {

// Classes of 64 bytes up to 4 KiB, doubling; the game's frames are a few hundred bytes.
constexpr std::size_t smallest = 64;
constexpr int classes = 7;

int class_of(std::size_t bytes) {
    std::size_t size = smallest;
    for (int c = 0; c < classes; ++c, size *= 2)
        if (bytes <= size) return c;
    return -1;
}
constexpr std::size_t size_of(int c) { return smallest << c; }

struct free_block {
    free_block* next;
};

// Per thread: routines run on the engine's thread, and a list never needs a lock.
struct lists {
    free_block* head[classes] = {};
    std::size_t count = 0;
    std::size_t spare[classes] = {};  // kept blocks of reservations released, for the next ones
    std::size_t last_bytes = 0;
    ~lists() {
        for (free_block*& h : head)
            while (h) ::operator delete(std::exchange(h, h->next));
    }
};
thread_local lists free_lists;

// Under AddressSanitizer every frame is its own heap block, so a frame used after it is
// destroyed is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

}  // namespace

void* take(std::size_t bytes) {
    free_lists.last_bytes = bytes;
    const int c = pooled ? class_of(bytes) : -1;
    if (c < 0) return ::operator new(bytes);
    lists& l = free_lists;
    if (free_block* b = l.head[c]) {
        l.head[c] = b->next;
        --l.count;
        return b;
    }
    return ::operator new(size_of(c));
}

void give(void* block, std::size_t bytes) noexcept {
    const int c = pooled ? class_of(bytes) : -1;
    if (c < 0) return ::operator delete(block);
    lists& l = free_lists;
    l.head[c] = new (block) free_block{l.head[c]};
    ++l.count;
}

std::size_t kept() { return free_lists.count; }

void reserve(std::size_t bytes, std::size_t count) {
    const int c = pooled ? class_of(bytes) : -1;
    if (c < 0) return;
    lists& l = free_lists;
    const std::size_t reused = std::min(count, l.spare[c]);
    l.spare[c] -= reused;
    for (std::size_t i = reused; i < count; ++i) {
        l.head[c] = new (::operator new(size_of(c))) free_block{l.head[c]};
        ++l.count;
    }
}

void release(std::size_t bytes, std::size_t count) noexcept {
    const int c = pooled ? class_of(bytes) : -1;
    if (c >= 0) free_lists.spare[c] += count;
}

std::size_t last_taken() noexcept { return free_lists.last_bytes; }

}  // namespace vb::routine_frames
