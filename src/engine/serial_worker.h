#pragma once
// A thread of its own that runs the jobs handed to it one at a time, in the order they came.
// Jobs run on the worker, never on the main thread: what they produce for the game goes back
// as hand-offs (engine/hand_off.h).
//
// At destruction the thread is joined. `on_shutdown` says what happens to jobs still queued:
// dropped (events nobody is left to hear) or run first (writes the player expects to keep).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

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

    const on_shutdown policy_;
    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    uint64_t posted_ = 0, done_ = 0;
    bool stop_ = false;
    std::thread worker_;  // last: the thread starts once everything above exists
};

}  // namespace vb
