#pragma once
// The platform log: one plain line per call. Every line is kept in memory (the state dump and the
// tests read them back) and, when echo is on, also written to stderr as it arrives.
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class platform_log {
public:
    void line(std::string_view text);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    void set_echo(bool on) { echo_ = on; }
    // True when some kept line contains `needle` (test helper; linear).
    bool contains(std::string_view needle) const;

private:
    std::vector<std::string> lines_;
    bool echo_ = false;
};

// The process-wide log. Game code and the engine both write here.
platform_log& log();
void log_line(std::string_view text);

// A flag as the game's log lines spell it: "True" or "False".
inline const char* true_false(bool b) { return b ? "True" : "False"; }

}  // namespace vb
