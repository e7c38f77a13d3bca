#pragma once
// Hand-offs: how work on another thread gives its answer to the main thread. An answer is data,
// not code: a source name and a payload text. The main thread registers a handler under the
// source (hand_off_hub::open, which names it "KIND#N", N counting per engine); a worker posts
// (source, payload) through a hand_off_address; the engine's input phase runs the handler of
// each posted answer, in the order posted. An answer whose source has closed is dropped.
//
// Because an answer is data, a replay can record it at the frame it reached the main thread and
// give the same answer at the same frame again without the worker (see replay.h): while the hub
// replays, answers posted live are dropped and only injected ones run.
//
// Contract:
// - open(), close and dispatch are main-thread calls; post() is thread-safe, from any thread.
// - Source numbers are given in the order of open() calls on the main thread, so a run that
//   repeats the main thread's work (a replay) names every source as the recorded run did.
// - A port closes when its owner lets go (on any thread); closing under a dispatch is safe.
// - An address holds the hub weakly: a worker may post after the engine has gone (nothing runs).
// Traps:
// - A handler must decode everything it needs from the payload: a replay has no worker state.
// - Payloads are text of any bytes; keep them small (a replay keeps each one).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class hand_off_hub;

// A payload of several values: numbers in their shortest exact text, strings as LEN:BYTES (any
// bytes), each followed by one blank. The reader takes them back in the same order and fails
// (ok() false) on anything else, so a damaged payload is refused, never half-read.
class payload_writer {
public:
    payload_writer& add(int64_t v);
    payload_writer& add(double v);
    payload_writer& add(std::string_view v);
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

class payload_reader {
public:
    explicit payload_reader(std::string_view text) : rest_(text) {}
    bool read(int64_t& v);
    bool read(double& v);
    bool read(std::string& v);
    // Every value read and nothing left over.
    bool finished() const { return ok_ && rest_.empty(); }
    bool ok() const { return ok_; }

private:
    bool token(std::string_view& out);
    std::string_view rest_;
    bool ok_ = true;
};

using hand_off_handler = std::function<void(const std::string& payload)>;

// Where a worker sends its answer: copyable, cheap, safe on any thread.
class hand_off_address {
public:
    hand_off_address() = default;
    void post(std::string payload) const;
    const std::string& source() const { return source_; }

private:
    friend class hand_off_hub;
    friend class hand_off_port;
    hand_off_address(std::weak_ptr<hand_off_hub> hub, std::string source)
        : hub_(std::move(hub)), source_(std::move(source)) {}
    std::weak_ptr<hand_off_hub> hub_;
    std::string source_;
};

// A registered source; closes it when destroyed. Move-only.
class hand_off_port {
public:
    hand_off_port() = default;
    ~hand_off_port() { close(); }
    hand_off_port(hand_off_port&& o) noexcept : hub_(std::move(o.hub_)), source_(std::move(o.source_)) {}
    hand_off_port& operator=(hand_off_port&& o) noexcept;
    hand_off_port(const hand_off_port&) = delete;
    hand_off_port& operator=(const hand_off_port&) = delete;

    bool is_open() const { return hub_ != nullptr; }
    const std::string& source() const { return source_; }
    hand_off_address address() const;
    void close();

private:
    friend class hand_off_hub;
    std::shared_ptr<hand_off_hub> hub_;
    std::string source_;
};

// Told of every answer as the main thread runs it (a replay recorder).
class hand_off_observer {
public:
    virtual ~hand_off_observer() = default;
    virtual void handed_off(const std::string& source, const std::string& payload) = 0;
};

class hand_off_hub : public std::enable_shared_from_this<hand_off_hub> {
public:
    // Main thread. `kind` is a word without blanks ("web", "ads", "services").
    hand_off_port open(std::string_view kind, hand_off_handler handler);
    // Main thread: a source for one answer, closed once its handler has run (or with the hub).
    hand_off_address open_once(std::string_view kind, hand_off_handler handler);
    // Any thread: queues an answer for the next input phase (dropped while replaying).
    void post(std::string source, std::string payload);
    // Main thread, replays only: queues a recorded answer for the next input phase.
    void inject(std::string source, std::string payload);
    // Main thread: runs every queued answer, telling `observer` of each first.
    void dispatch(hand_off_observer* observer);

    void set_replaying(bool on);
    bool replaying() const;
    size_t open_sources() const;

private:
    friend class hand_off_port;
    void close(const std::string& source);
    struct answer {
        std::string source, payload;
    };
    mutable std::mutex m_;
    struct entry {
        std::shared_ptr<hand_off_handler> handler;
        bool once = false;
    };
    std::string name(std::string_view kind);  // under the lock
    std::map<std::string, entry, std::less<>> handlers_;
    std::vector<answer> queued_, running_;
    uint64_t next_number_ = 1;
    bool replaying_ = false;
};

}  // namespace vb
