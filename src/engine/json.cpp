#include "engine/json.h"

#include <cmath>
#include <cstdio>

namespace vb {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0 when the first byte does not start one.
size_t utf8_sequence_length(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // the range of the second byte
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        n = 2;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        n = 3;
        if (b0 == 0xe0) lo = 0xa0;  // overlong below U+0800
        if (b0 == 0xed) hi = 0x9f;  // surrogates U+D800..U+DFFF
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        n = 4;
        if (b0 == 0xf0) lo = 0x90;  // overlong below U+10000
        if (b0 == 0xf4) hi = 0x8f;  // above U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < n || byte(1) < lo || byte(1) > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return n;
}

}  // namespace

std::string json_escape(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.front());
        const size_t n = utf8_sequence_length(s);
        if (n == 0) {
            // Log lines can carry bytes from files of any kind; a byte that is not UTF-8 becomes
            // U+FFFD so that the dump stays valid JSON.
            out += "\xef\xbf\xbd";
            s.remove_prefix(1);
            continue;
        }
        if (n > 1) {
            out.append(s.substr(0, n));
            s.remove_prefix(n);
            continue;
        }
        s.remove_prefix(1);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

void json_writer::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
    }
}

json_writer& json_writer::begin_object() {
    separate();
    out_.push_back('{');
    first_.push_back(true);
    return *this;
}
json_writer& json_writer::end_object() {
    out_.push_back('}');
    first_.pop_back();
    return *this;
}
json_writer& json_writer::begin_array() {
    separate();
    out_.push_back('[');
    first_.push_back(true);
    return *this;
}
json_writer& json_writer::end_array() {
    out_.push_back(']');
    first_.pop_back();
    return *this;
}
json_writer& json_writer::key(std::string_view k) {
    separate();
    out_ += json_escape(k);
    out_.push_back(':');
    after_key_ = true;
    return *this;
}
json_writer& json_writer::value(std::string_view s) {
    separate();
    out_ += json_escape(s);
    return *this;
}
json_writer& json_writer::value(bool b) {
    separate();
    out_ += b ? "true" : "false";
    return *this;
}
json_writer& json_writer::value(int64_t i) {
    separate();
    out_ += std::to_string(i);
    return *this;
}
json_writer& json_writer::value(double d) {
    separate();
    if (!std::isfinite(d)) {
        out_ += "null";
        return *this;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", d);
    out_ += buf;
    return *this;
}
json_writer& json_writer::null() {
    separate();
    out_ += "null";
    return *this;
}

}  // namespace vb
