#pragma once
// Timed routines: C++20 coroutines that wait on the game clock between their steps.
//
//   vb::routine run_after_some_time() {
//       co_await vb::wait_seconds{0.3f};   // game seconds: time scale 0 freezes the wait
//       ...
//       co_await vb::wait_end_of_frame{};  // after this frame has been rendered
//       co_await vb::next_frame{};         // the routine phase of the next frame
//   }
//   routine_handle h = start_routine(run_after_some_time());
//
// Traps:
// - A routine runs synchronously up to its first co_await when started.
// - It stops (its frame is destroyed, locals included) when its behaviour's object is switched
//   off or destroyed, or through stop_routine(handle). A routine may stop itself, or switch its
//   own object off: the frame is then destroyed once it has suspended.
// - A wait set in a frame never resumes in the routine phase of that same frame, so a
//   wait_seconds{0} loop advances one frame per step instead of spinning; wait_end_of_frame set
//   before the end of a frame resumes at the end of that frame.
// - Capture nothing by reference that may die before the routine does; behaviours own the data.
// - Frames come from free lists by size class (routine_frames), not from the heap each time: a
//   routine started in every contact costs no allocation once as many of its size have lived at
//   once as will again, or as many as were reserved. The lists keep what they were given until
//   their thread ends.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace vb {

namespace routine_frames {
// A block of at least `bytes`, aligned for any type. Frames larger than the largest class come
// from the heap as usual.
void* take(std::size_t bytes);
// Gives back a block from take(bytes), with the same `bytes`.
void give(void* block, std::size_t bytes) noexcept;
// Blocks kept for reuse in this thread, over every class (for tests and figures).
std::size_t kept();
// Room for `count` frames of `bytes` each, made now, so that that many more can be alive at once
// than without it before the heap is asked again (frames of other routines share the room).
// release() hands it back for a later reserve() of the same class; the blocks stay kept. Nothing
// happens where frames are not pooled (AddressSanitizer).
void reserve(std::size_t bytes, std::size_t count);
void release(std::size_t bytes, std::size_t count) noexcept;
// The bytes of the latest take() on this thread: the frame size of a routine just called.
std::size_t last_taken() noexcept;
}  // namespace routine_frames

enum class wait_kind : uint8_t { none, seconds, end_of_frame, next_frame };

class routine {
public:
    struct promise_type {
        wait_kind kind = wait_kind::none;
        double resume_at = 0;    // game clock, for wait_kind::seconds
        uint64_t set_frame = 0;  // frame in which the wait was set
        uint64_t set_tick = 0;   // engine phase tick when the wait was set
        // The frame is taken right before the promise is made in it, on the same thread.
        std::size_t frame_bytes = routine_frames::last_taken();

        static void* operator new(std::size_t bytes) { return routine_frames::take(bytes); }
        static void operator delete(void* block, std::size_t bytes) noexcept { routine_frames::give(block, bytes); }

        routine get_return_object() { return routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using handle_type = std::coroutine_handle<promise_type>;

    routine() = default;
    explicit routine(handle_type h) : h_(h) {}
    routine(routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    routine& operator=(routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    routine(const routine&) = delete;
    routine& operator=(const routine&) = delete;
    ~routine() {
        if (h_) h_.destroy();
    }
    handle_type release() { return std::exchange(h_, {}); }
    // The size its frame was asked for: what routine_frames::reserve() needs to keep room for
    // more of the same routine (call the routine, read this, let it go unstarted).
    std::size_t frame_bytes() const { return h_ ? h_.promise().frame_bytes : 0; }

private:
    handle_type h_{};
};

// Identifies a started routine; 0 is "no routine".
struct routine_handle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const routine_handle&) const = default;
};

// Awaitables. They read the clock of the engine that is running (engine::current()).
struct wait_seconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(routine::handle_type h) const noexcept;
    void await_resume() const noexcept {}
};
struct wait_end_of_frame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(routine::handle_type h) const noexcept;
    void await_resume() const noexcept {}
};
struct next_frame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(routine::handle_type h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace vb
