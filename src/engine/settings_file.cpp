#include "engine/settings_file.h"

namespace vb {

namespace {

// The reasons quote keys, values and whole lines of a file that anyone may have written: every
// byte outside printable ASCII is spelled out, so that no terminal escape, control character or
// NUL from the file reaches the terminal (or cuts the message short).
std::string shown_bytes(std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

std::string_view trim_spaces(std::string_view s) {
    const char* space = " \t\r";
    const size_t b = s.find_first_not_of(space);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(space) - b + 1);
}

bool read_settings_lines(std::string_view text,
                         const std::function<bool(std::string_view key, std::string_view value, std::string& why)>& set,
                         std::string& error) {
    int line_number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = trim_spaces(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        std::string why;
        if (eq == std::string_view::npos)
            why = "expected 'key = value', got '" + std::string(line) + "'";
        else if (set(trim_spaces(line.substr(0, eq)), trim_spaces(line.substr(eq + 1)), why))
            continue;
        error = "line " + std::to_string(line_number) + ": " + shown_bytes(why);
        return false;
    }
    return true;
}

}  // namespace vb
