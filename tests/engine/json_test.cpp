// The JSON writer's strings: escapes, and text that is not UTF-8 (log lines can carry bytes from
// a binary level file or a script), which must still give a valid document.
#include <gtest/gtest.h>

#include <string>

#include "engine/json.h"

namespace {

TEST(json_escape, every_string_comes_out_as_valid_json_text) {
    const std::string fffd = "\xef\xbf\xbd";
    struct row {
        const char* name;
        std::string in;
        std::string out;  // without the quotes
    };
    const row rows[] = {
        {"plain", "abc", "abc"},
        {"escapes", "a\"b\\c\nd\re\tf", "a\\\"b\\\\c\\nd\\re\\tf"},
        {"control bytes", std::string("\x01\x1f", 2) + std::string(1, '\0'), "\\u0001\\u001f\\u0000"},
        {"two, three and four byte sequences", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb1",
         "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb1"},
        {"highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"stray continuation byte", "a\x80z", "a" + fffd + "z"},
        {"lead byte at the end", "a\xe2\x82", "a" + fffd + fffd},
        {"lead byte before ascii", "\xc3z", fffd + "z"},
        {"overlong slash", "\xc0\xaf", fffd + fffd},
        {"overlong three byte", "\xe0\x80\xaf", fffd + fffd + fffd},
        {"surrogate", "\xed\xa0\x80", fffd + fffd + fffd},
        {"above U+10FFFF", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"never a lead byte", "\xf5\xff", fffd + fffd},
        {"escape after a bad byte", "\xff\"", fffd + "\\\""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(vb::json_escape(r.in), "\"" + r.out + "\"");
    }
}

TEST(json_writer, keys_are_made_valid_utf8_too) {
    vb::json_writer w;
    w.begin_object().key("k\xfe").value("v\xc3").end_object();
    EXPECT_EQ(w.str(), "{\"k\xef\xbf\xbd\":\"v\xef\xbf\xbd\"}");
}

}  // namespace
