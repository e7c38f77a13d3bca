#pragma once
// The platform log: one plain line per call. The most recent `kept_lines` lines are kept in
// memory, each cut to `max_kept_bytes` (the state dump and the tests read them back), so a long
// game's log stays a few hundred kilobytes; when echo is on, every line is also written whole to
// stderr as it arrives.
#include <functional>
#include <string>
#include <string_view>

#include "engine/bounded_ring.h"

namespace vb {

class platform_log {
public:
    static constexpr size_t kept_lines = 2048;
    static constexpr size_t max_kept_bytes = 1024;  // a longer line is kept cut, ending in "..."

    void line(std::string_view text);
    // The kept lines, oldest first.
    const bounded_ring<std::string>& lines() const { return lines_; }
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
    bounded_ring<std::string> lines_{kept_lines};
    bool echo_ = false;
    std::function<void(std::string_view)> device_listener_;
};

// The process-wide log. Game code and the engine both write here.
platform_log& log();
void log_line(std::string_view text);
// A line from the device layer (sound device, fonts, the store's disk, scripted input): what
// the machine or the script did, not the game, so a replay carries it instead of waiting for the machine to do it
// again. Main thread only.
inline void device_log_line(std::string_view text) { log().device_line(text); }

// A flag as the game's log lines spell it: "True" or "False".
inline const char* true_false(bool b) { return b ? "True" : "False"; }

}  // namespace vb
