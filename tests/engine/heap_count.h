#pragma once
// Counting the heap from inside the test binary. tests/engine/alloc_test.cpp replaces global
// operator new and malloc for all of vb_tests; they count only between begin() and end(), from
// any thread, so every other test runs as usual. Under ASan nothing is replaced (ASan owns the
// allocator) and replaced() is false: tests that count must skip.
//
// With sites on, each counted allocation also keeps its call stack (the first few thousand since
// forget_sites()), so a failure can say where the heap was touched: sites_report() names them,
// and may itself allocate (call it after end()).
#include <string>

namespace vb::testing::heap {

bool replaced();
// Counts from zero; with `sites`, call stacks are kept too (added to those kept before); with
// `this_thread_only`, only the calling thread's allocations count (workers are not the frame).
void begin(bool sites = false, bool this_thread_only = false);
void forget_sites();
long end();  // stops counting; the number of allocations since begin()
long count();
// The kept call stacks grouped by stack, most frequent first, at most `groups` of them.
std::string sites_report(int groups = 8);

}  // namespace vb::testing::heap
