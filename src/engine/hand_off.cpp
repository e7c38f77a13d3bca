/*
 * Carries answers between threads as text and runs the handler registered for each source. A
 * writer packs values into a payload, an address posts it if the hub still lives, and dispatch
 * looks up the handler by source name; a reader takes the values back in the order written. One
 * mutex guards the handler map, the queue, the counter and the replay flag. Handlers run with that
 * mutex free, so they can open, close or post without deadlock.
 */
#include "engine/hand_off.h"

#include <charconv>
#include <cmath>

namespace vb {

payload_writer& payload_writer::add(int64_t v) {
    text_ += std::to_string(v);
    text_ += ' ';
    return *this;
}

payload_writer& payload_writer::add(double v) {
    char buf[64];
    // The shortest text that reads back as the same double, so 0.1 gives "0.1 "; 64 bytes hold any
    // double in this form.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    text_.append(buf, r.ptr);
    text_ += ' ';
    return *this;
}

payload_writer& payload_writer::add(std::string_view v) {
    text_ += std::to_string(v.size());
    text_ += ':';
    text_ += v;
    text_ += ' ';
    return *this;
}

bool payload_reader::token(std::string_view& out) {
    const size_t blank = rest_.find(' ');
    // Failure sticks: once ok_ is false, every later read fails too. A blank at position 0 would
    // be an empty token.
    if (!ok_ || blank == std::string_view::npos || blank == 0) return ok_ = false;
    out = rest_.substr(0, blank);
    rest_.remove_prefix(blank + 1);
    return true;
}

bool payload_reader::read(int64_t& v) {
    std::string_view t;
    if (!token(t)) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return ok_ = r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool payload_reader::read(double& v) {
    std::string_view t;
    if (!token(t)) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars also accepts "inf" and "nan", so the finite test is what refuses them.
    return ok_ = r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}

bool payload_reader::read(std::string& v) {
    const size_t colon = rest_.find(':');
    size_t n = 0;
    if (!ok_ || colon == std::string_view::npos || colon == 0 || colon > 10) return ok_ = false;
    auto r = std::from_chars(rest_.data(), rest_.data() + colon, n);
    // For "3:a b " colon is 1 and n is 3: four bytes follow the colon, just the n + 1 needed, and
    // the blank is at index 5. The size test comes first so that the index stays in range.
    if (r.ec != std::errc() || r.ptr != rest_.data() + colon || rest_.size() - colon - 1 < n + 1 ||
        rest_[colon + 1 + n] != ' ')
        return ok_ = false;
    v.assign(rest_.substr(colon + 1, n));
    rest_.remove_prefix(colon + 2 + n);
    return true;
}

void hand_off_address::post(std::string payload) const {
    if (auto hub = hub_.lock()) hub->post(source_, std::move(payload));
}

hand_off_port& hand_off_port::operator=(hand_off_port&& o) noexcept {
    if (this != &o) {
        // The old source must be closed before its hub and name are overwritten, or its handler
        // would stay registered.
        close();
        hub_ = std::move(o.hub_);
        source_ = std::move(o.source_);
    }
    return *this;
}

hand_off_address hand_off_port::address() const {
    if (!hub_) return {};
    return hand_off_address(hub_, source_);
}

void hand_off_port::close() {
    if (!hub_) return;
    hub_->close(source_);
    hub_.reset();
}

std::string hand_off_hub::name(std::string_view kind) {
    return std::string(kind) + "#" + std::to_string(next_number_++);
}

hand_off_port hand_off_hub::open(std::string_view kind, hand_off_handler handler) {
    hand_off_port p;
    std::lock_guard<std::mutex> lock(m_);
    p.source_ = name(kind);
    handlers_[p.source_] = {std::make_shared<hand_off_handler>(std::move(handler)), false};
    p.hub_ = shared_from_this();
    return p;
}

hand_off_address hand_off_hub::open_once(std::string_view kind, hand_off_handler handler) {
    std::lock_guard<std::mutex> lock(m_);
    std::string source = name(kind);
    handlers_[source] = {std::make_shared<hand_off_handler>(std::move(handler)), true};
    return hand_off_address(weak_from_this(), std::move(source));
}

void hand_off_hub::close(const std::string& source) {
    std::shared_ptr<hand_off_handler> gone;
    {
        std::lock_guard<std::mutex> lock(m_);
        auto it = handlers_.find(source);
        if (it == handlers_.end()) return;
        // Destroying a handler may destroy a port it captured, whose close() takes this same
        // mutex.
        gone = std::move(it->second.handler);
        handlers_.erase(it);
    }
    // `gone` (and what its handler holds) goes here, outside the lock.
}

void hand_off_hub::post(std::string source, std::string payload) {
    std::lock_guard<std::mutex> lock(m_);
    if (replaying_) return;
    queued_.push_back({std::move(source), std::move(payload)});
}

void hand_off_hub::inject(std::string source, std::string payload) {
    std::lock_guard<std::mutex> lock(m_);
    queued_.push_back({std::move(source), std::move(payload)});
}

void hand_off_hub::dispatch(hand_off_observer* observer) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (queued_.empty()) return;
        // Answers posted by a handler land in the emptied queued_ and wait for the next dispatch,
        // so this loop walks a list that posts can't change.
        running_.swap(queued_);
    }
    for (const answer& a : running_) {
        if (observer) observer->handed_off(a.source, a.payload);
        std::shared_ptr<hand_off_handler> h;
        {
            std::lock_guard<std::mutex> lock(m_);
            auto it = handlers_.find(a.source);
            if (it != handlers_.end()) {
                h = it->second.handler;
                // Erased before the handler runs, so a second answer to the same source finds
                // nothing; h keeps the handler alive.
                if (it->second.once) handlers_.erase(it);
            }
        }
        // Held by a reference of its own: the handler may close its own source.
        if (h && *h) (*h)(a.payload);
    }
    running_.clear();
}

void hand_off_hub::set_replaying(bool on) {
    std::lock_guard<std::mutex> lock(m_);
    replaying_ = on;
}

bool hand_off_hub::replaying() const {
    std::lock_guard<std::mutex> lock(m_);
    return replaying_;
}

size_t hand_off_hub::open_sources() const {
    std::lock_guard<std::mutex> lock(m_);
    return handlers_.size();
}

}  // namespace vb
