// A volley in flight must not touch the heap: on a phone a frame that allocates is a frame that
// may stall. Global operator new is replaced for the whole test binary, and so is malloc (Box2D
// takes its memory through b2Alloc, which is malloc), but both only count while `counting` is
// set, so every other test runs as usual. The counters serve the other counting tests too
// (engine/heap_count.h).
#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "engine/heap_count.h"
#include "engine/physics_world_fixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> new_calls{0};
std::atomic<long> malloc_calls{0};

// Call stacks of counted allocations, in a fixed array: the hook must not allocate to keep them.
constexpr int site_depth = 14;
constexpr int max_sites = 4096;
struct site {
    void* pcs[site_depth];
    int depth;
};
site sites[max_sites];
std::atomic<int> site_count{0};
std::atomic<bool> keeping_sites{false};
std::atomic<bool> one_thread{false};
std::atomic<pthread_t> counted_thread{};
thread_local bool in_hook = false;

}  // namespace

// ASan brings its own allocator; replacing it would blind the sanitizer.
#if !defined(__SANITIZE_ADDRESS__)
namespace {

void note(std::atomic<long>& calls) {
    if (!counting.load(std::memory_order_relaxed)) return;
    if (one_thread.load(std::memory_order_relaxed) && !pthread_equal(pthread_self(), counted_thread.load())) return;
    calls.fetch_add(1, std::memory_order_relaxed);
    if (!keeping_sites.load(std::memory_order_relaxed) || in_hook) return;
    const int i = site_count.fetch_add(1, std::memory_order_relaxed);
    if (i >= max_sites) return;
    in_hook = true;  // backtrace() may allocate on its first call
    sites[i].depth = backtrace(sites[i].pcs, site_depth);
    in_hook = false;
}

}  // namespace

extern "C" {
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t n);
void* __libc_memalign(std::size_t align, std::size_t n);
void __libc_free(void* p);

void* malloc(std::size_t n) noexcept {
    note(malloc_calls);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    note(malloc_calls);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) noexcept {
    note(malloc_calls);
    return __libc_realloc(p, n);
}
void free(void* p) noexcept { __libc_free(p); }
}

namespace {

void* counted(std::size_t n, std::size_t align = 0) noexcept {
    note(new_calls);
    if (n == 0) n = 1;
    return align <= alignof(std::max_align_t) ? __libc_malloc(n) : __libc_memalign(align, n);
}

void* counted_or_throw(std::size_t n, std::size_t align = 0) {
    if (void* p = counted(n, align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return counted_or_throw(n); }
void* operator new[](std::size_t n) { return counted_or_throw(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counted_or_throw(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted_or_throw(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return counted(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return counted(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(p); }
#endif

namespace vb::testing::heap {

bool replaced() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

void begin(bool keep_sites, bool this_thread_only) {
    if (keep_sites) {
        void* warm[2];
        backtrace(warm, 2);  // loads the unwinder now, outside the count
    }
    new_calls = 0;
    malloc_calls = 0;
    keeping_sites = keep_sites;
    counted_thread = pthread_self();
    one_thread = this_thread_only;
    counting = true;
}

void forget_sites() { site_count = 0; }

long count() { return new_calls.load() + malloc_calls.load(); }

long end() {
    counting = false;
    keeping_sites = false;
    return count();
}

std::string sites_report(int groups) {
    const int n = std::min(site_count.load(), max_sites);
    std::map<std::vector<void*>, int> by_stack;
    for (int i = 0; i < n; ++i) ++by_stack[std::vector<void*>(sites[i].pcs, sites[i].pcs + sites[i].depth)];
    std::vector<std::pair<int, std::vector<void*>>> order;
    for (auto& [stack, times] : by_stack) order.push_back({times, stack});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string out;
    for (int g = 0; g < groups && g < static_cast<int>(order.size()); ++g) {
        const auto& [times, stack] = order[g];
        out += std::to_string(times) + " x\n";
        char** names = backtrace_symbols(stack.data(), static_cast<int>(stack.size()));
        // The first frame is the counting hook itself (note() is inlined into it).
        for (size_t f = 1; names && f < stack.size(); ++f) out += std::string("    ") + names[f] + "\n";
        std::free(names);
    }
    return out;
}

}  // namespace vb::testing::heap

namespace {

using namespace vb;
namespace tw = vb::test_world;

// Brick bookkeeping as the game does it: a hit counts when the ball leaves.
class damage final : public behaviour {
public:
    static inline long exits = 0;
    int health = 1 << 20;
    void on_collision_exit(game_object&) override {
        --health;
        ++exits;
    }
};

// A repeating call and a timed routine, both busy all through the volley.
class pacer final : public behaviour {
public:
    long ticks = 0, laps = 0;
    void start() override {
        invoke_repeating(
            "tick", [this] { ++ticks; }, 0.f, 0.02f);
        start_routine(lap());
    }

private:
    routine lap() {
        for (;;) {
            co_await wait_seconds{0.01f};
            ++laps;
        }
    }
};

TEST(AllocFrame, AVolleyInFlightAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "ASan owns operator new";
#endif
    engine e;
    tw::board board = tw::build_board(e, 100);
    for (game_object* b : board.bricks) b->add_behaviour<damage>();
    pacer& p = *e.create("pacer").add_behaviour<pacer>();
    for (int i = 0; i < 60; ++i) e.frame(1.f / 60);

    // Several frames, each counted on its own: the 0.02 s call does not fall due in every one.
    const long ticks = p.ticks, laps = p.laps, exits = damage::exits;
    for (int i = 0; i < 6; ++i) {
        new_calls = 0;
        malloc_calls = 0;
        counting = true;
        e.frame(1.f / 60);
        counting = false;
        EXPECT_EQ(new_calls.load(), 0) << "operator new, frame " << 61 + i;
        EXPECT_EQ(malloc_calls.load(), 0) << "malloc, frame " << 61 + i;
    }
    EXPECT_GE(p.ticks - ticks, 4);
    EXPECT_GE(p.laps - laps, 5);
    EXPECT_GT(damage::exits - exits, 0);
}

}  // namespace
