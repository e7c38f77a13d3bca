#include "engine/log.h"

#include <cstdio>

namespace vb {

void platform_log::line(std::string_view text) {
    // Assigned into a reused slot: once the ring is full, a line no longer than the one it
    // replaces costs no allocation.
    std::string& slot = lines_.push_slot();
    if (text.size() <= max_kept_bytes) {
        slot.assign(text);
    } else {
        slot.assign(text.substr(0, max_kept_bytes - 3));
        slot += "...";
    }
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

bool platform_log::contains(std::string_view needle) const {
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

platform_log& log() {
    static platform_log instance;
    return instance;
}

void log_line(std::string_view text) { log().line(text); }

}  // namespace vb
