#include "engine/json.h"

#include <cmath>
#include <cstdio>

namespace vb {

std::string json_escape(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (unsigned char c : s) {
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
