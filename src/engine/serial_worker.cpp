/*
 * Jobs pass through one mutex-guarded queue: post appends and wakes the thread, run takes from the
 * front, and two running totals let wait_idle see when the work is finished.
 */
#include "engine/serial_worker.h"

#include <unistd.h>

namespace vb {

serial_worker::serial_worker(on_shutdown policy) : policy_(policy), owner_(getpid()), worker_([this] { run(); }) {}

bool serial_worker::forked() const { return getpid() != owner_; }

serial_worker::~serial_worker() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void serial_worker::post(std::function<void()> job) {
    if (forked()) {
        job();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        jobs_.push_back(std::move(job));
        ++posted_;
    }
    wake_.notify_one();
}

void serial_worker::wait_idle() {
    if (forked()) return;
    std::unique_lock<std::mutex> lock(m_);
    // Compares counts because an empty queue can still have a job running: two posted and one
    // finished leaves 2 against 1.
    idle_.wait(lock, [&] { return done_ == posted_; });
}

void serial_worker::run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (stop_ && (policy_ == on_shutdown::drop_queued || jobs_.empty())) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Released so that a job can itself call post without deadlock.
        lock.unlock();
        job();
        lock.lock();
        ++done_;
        idle_.notify_all();
    }
}

}  // namespace vb
