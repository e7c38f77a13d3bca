#pragma once
// A thread of its own that runs the jobs handed to it one at a time, in the order they came.
// Jobs run on the worker, never on the main thread: what they produce for the game goes back
// as hand-offs (engine/hand_off.h).
//
// At destruction the thread is joined. `on_shutdown` says what happens to jobs still queued:
// dropped (events nobody is left to hear) or run first (writes the player expects to keep).
//
// Forked processes: a child made by fork() (the level bot snapshots a running game that way)
// has no worker thread. There every job runs at once on the posting thread and wait_idle returns
// at once, which is the order a headless run keeps anyway (it waits idle after every post). Such
// a child must leave by _exit: destroying the worker there would join a thread it never had.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace vb {

class serial_worker {
public:
    enum class on_shutdown { drop_queued, finish_queued };

    explicit serial_worker(on_shutdown policy);
    ~serial_worker();
    serial_worker(const serial_worker&) = delete;
    serial_worker& operator=(const serial_worker&) = delete;

    void post(std::function<void()> job);
    // Returns once every job posted so far has run.
    void wait_idle();

private:
    void run();
    bool forked() const;

    const on_shutdown policy_;
    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    uint64_t posted_ = 0, done_ = 0;
    bool stop_ = false;
    const pid_t owner_;   // the process whose thread worker_ is
    std::thread worker_;  // last: the thread starts once everything above exists
};

}  // namespace vb
