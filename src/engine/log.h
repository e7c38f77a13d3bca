#pragma once
// The platform log: one plain line per call. The most recent `kept_lines` lines are kept in
// memory, each cut to `max_kept_bytes` (the state dump and the tests read them back); when echo
// is on, every line is also written whole to stderr as it arrives.
//
// The kept text lives in one arena of `kept_bytes`, allocated with the log and reused in a
// circle, so logging never touches the heap: a line is formatted piece by piece into a fixed
// buffer (log_line("exit.....", tag) or log_line("level ", n, ": ", why): string pieces and
// integers, as std::to_string writes them) and copied into the arena. Traps:
// - The arena also bounds the kept text: when the kept lines average more than
//   kept_bytes / kept_lines bytes, the oldest go before `kept_lines` is reached.
// - A line read back is a view into the arena, valid until the next line is written.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

namespace vb {

class platform_log {
public:
    static constexpr size_t kept_lines = 2048;
    static constexpr size_t max_kept_bytes = 1024;  // a longer line is kept cut, ending in "..."
    static constexpr size_t kept_bytes = 256 * 1024;

    // The kept lines, oldest first, as a read-only container of std::string_view.
    class kept {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = std::string_view;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = std::string_view;
            const_iterator() = default;
            const_iterator(const kept* k, size_t i) : k_(k), i_(i) {}
            std::string_view operator*() const { return (*k_)[i_]; }
            const_iterator& operator++() {
                ++i_;
                return *this;
            }
            const_iterator operator++(int) {
                const_iterator was = *this;
                ++i_;
                return was;
            }
            bool operator==(const const_iterator& o) const { return i_ == o.i_; }

        private:
            const kept* k_ = nullptr;
            size_t i_ = 0;
        };

        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        std::string_view operator[](size_t i) const {
            const entry& e = entries_[(oldest_ + i) % kept_lines];
            return {text_.get() + e.offset, e.length};
        }
        std::string_view front() const { return (*this)[0]; }
        std::string_view back() const { return (*this)[count_ - 1]; }
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, count_}; }

    private:
        friend class platform_log;
        struct entry {
            uint32_t offset, length;
        };
        void push(std::string_view text);
        void clear() { count_ = oldest_ = head_ = 0; }

        std::unique_ptr<char[]> text_{new char[kept_bytes]};
        std::unique_ptr<entry[]> entries_{new entry[kept_lines]};
        size_t count_ = 0, oldest_ = 0;
        size_t head_ = 0;  // arena offset where the next line's text goes
    };

    void line(std::string_view text);
    // One line made of pieces: string pieces and integers.
    template <class... Parts>
    void line_of(const Parts&... parts) {
        pending_length_ = 0;
        (append(parts), ...);
        finish_line();
    }
    const kept& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    void set_echo(bool on) { echo_ = on; }
    // True when some kept line contains `needle` (test helper; linear).
    bool contains(std::string_view needle) const;
    // Told of every device line (device_log_line) as it is written; a replay recorder keeps them.
    void set_device_listener(std::function<void(std::string_view)> listener) { device_listener_ = std::move(listener); }
    void device_line(std::string_view text) {
        line(text);
        if (device_listener_) device_listener_(text);
    }

private:
    void append(std::string_view piece);
    template <class T>
    requires std::integral<T> &&(!std::same_as<T, bool>)&&(!std::same_as<T, char>)void append(T n) {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, n);
        append(std::string_view(digits, static_cast<size_t>(r.ptr - digits)));
    }
    void append(const char* s) { append(std::string_view(s)); }
    void finish_line();

    kept lines_;
    // The line being formatted: its kept part (one byte more than kept, to tell a cut line).
    char pending_[max_kept_bytes + 1];
    size_t pending_length_ = 0;
    bool echo_ = false;
    std::function<void(std::string_view)> device_listener_;
};

// The process-wide log. Game code and the engine both write here.
platform_log& log();
void log_line(std::string_view text);
template <class... Parts>
requires(sizeof...(Parts) > 1) void log_line(const Parts&... parts) { log().line_of(parts...); }
// A line from the device layer (sound device, fonts, the store's disk, scripted input): what
// the machine or the script did, not the game, so a replay carries it instead of waiting for the machine to do it
// again. Main thread only.
inline void device_log_line(std::string_view text) { log().device_line(text); }

// A flag as the game's log lines spell it: "True" or "False".
inline const char* true_false(bool b) { return b ? "True" : "False"; }

}  // namespace vb
