#include "engine/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "engine/log.h"

namespace vb {

namespace {
// A resource file name: letters, digits, '-', '_' and '.', not starting with a dot.
bool safe_name(std::string_view n) {
    if (n.empty() || n.size() > 128 || n.front() == '.') return false;
    for (char c : n) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}

constexpr const char* too_large_reason = "is larger than 1048576 bytes";
static_assert(resources::max_text_bytes == 1048576, "the reason names the cap");

}  // namespace

std::optional<std::string> resources::load_text(std::string_view path, std::string* why) const {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    constexpr std::string_view levels_prefix = "Levels/";
    if (path.substr(0, levels_prefix.size()) != levels_prefix) return refuse("is missing");
    std::string_view file = path.substr(levels_prefix.size());
    if (!safe_name(file)) return refuse("is missing");
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer; the
    // file kind is then taken from the open descriptor, not from a name that may change.
    const std::string full = levels_dir + "/" + std::string(file);
    const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse("is missing");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("is not a regular file");
    }
    // The size is checked again while reading: a file can grow after fstat.
    std::string text;
    if (st.st_size > static_cast<off_t>(max_text_bytes)) {
        ::close(fd);
        return refuse(too_large_reason);
    }
    text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (text.size() > max_text_bytes) break;
            text.resize(std::min(text.size() * 2, max_text_bytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return refuse("cannot be read");
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > max_text_bytes) return refuse(too_large_reason);
    text.resize(got);
    return text;
}

void resources::add_template(object_template t) {
    std::string key = t.name;
    templates_[key] = std::move(t);
}

const object_template* resources::find_template(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

void resources::add_sprite(sprite_info s) {
    std::string key = s.name;
    sprites_[key] = std::move(s);
}

const sprite_info* resources::find_sprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace vb
