#include "engine/log.h"

#include <cstdio>
#include <cstring>

namespace vb {

void platform_log::kept::push(std::string_view text) {
    if (head_ + text.size() > kept_bytes) head_ = 0;
    // The oldest lines give way: for the count, and where the new text will lie. Lines lie in
    // the arena in the order written, wrapping once to its start, so whatever stands in the way
    // is always the oldest.
    while (count_ > 0) {
        const entry& o = entries_[oldest_];
        const bool in_the_way = o.offset < head_ + text.size() && head_ < o.offset + o.length;
        if (count_ < kept_lines && !in_the_way) break;
        oldest_ = (oldest_ + 1) % kept_lines;
        --count_;
    }
    if (count_ == 0) oldest_ = head_ = 0;
    std::memcpy(text_.get() + head_, text.data(), text.size());
    entries_[(oldest_ + count_) % kept_lines] = {static_cast<uint32_t>(head_), static_cast<uint32_t>(text.size())};
    ++count_;
    head_ += text.size();
}

void platform_log::append(std::string_view piece) {
    const size_t room = sizeof pending_ - pending_length_;
    const size_t n = piece.size() < room ? piece.size() : room;
    std::memcpy(pending_ + pending_length_, piece.data(), n);
    pending_length_ += n;
    if (echo_) std::fwrite(piece.data(), 1, piece.size(), stderr);
}

void platform_log::finish_line() {
    if (pending_length_ > max_kept_bytes) {
        std::memcpy(pending_ + max_kept_bytes - 3, "...", 3);
        pending_length_ = max_kept_bytes;
    }
    lines_.push({pending_, pending_length_});
    if (echo_) std::fputc('\n', stderr);
}

void platform_log::line(std::string_view text) {
    pending_length_ = 0;
    append(text);
    finish_line();
}

bool platform_log::contains(std::string_view needle) const {
    for (std::string_view l : lines_)
        if (l.find(needle) != std::string_view::npos) return true;
    return false;
}

platform_log& log() {
    static platform_log instance;
    return instance;
}

void log_line(std::string_view text) { log().line(text); }

}  // namespace vb
