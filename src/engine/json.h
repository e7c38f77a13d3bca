#pragma once
// A small streaming JSON writer for the state dump. Keys and strings are escaped; floats are
// written with enough digits to read back the same value. The output is always valid UTF-8:
// each byte of a string that is not part of a well-formed UTF-8 sequence is written as U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

class json_writer {
public:
    json_writer& begin_object();
    json_writer& end_object();
    json_writer& begin_array();
    json_writer& end_array();
    json_writer& key(std::string_view k);
    json_writer& value(std::string_view s);
    json_writer& value(const char* s) { return value(std::string_view(s)); }
    json_writer& value(const std::string& s) { return value(std::string_view(s)); }
    json_writer& value(bool b);
    json_writer& value(int64_t i);
    json_writer& value(int i) { return value(static_cast<int64_t>(i)); }
    json_writer& value(uint64_t i) { return value(static_cast<int64_t>(i)); }
    json_writer& value(double d);
    json_writer& value(float f) { return value(static_cast<double>(f)); }
    json_writer& null();
    const std::string& str() const { return out_; }

private:
    void separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: nothing written yet
    bool after_key_ = false;
};

std::string json_escape(std::string_view s);

}  // namespace vb
