// The settings-file reader: its errors quote the file, so they must be safe to print.
#include <gtest/gtest.h>

#include <string>

#include "engine/settings_file.h"

namespace {

// A reader that knows one key, "name", and refuses every other key by quoting it.
bool read(std::string_view text, std::string& error) {
    return vb::read_settings_lines(
        text,
        [](std::string_view key, std::string_view, std::string& why) {
            if (key == "name") return true;
            why = "unknown setting '" + std::string(key) + "'";
            return false;
        },
        error);
}

TEST(settings_file, errors_spell_out_every_byte_that_is_not_printable) {
    struct row {
        const char* name;
        std::string text;
        std::string error;
    };
    const row rows[] = {
        {"plain", "name = a\nsize = 3\n", "line 2: unknown setting 'size'"},
        {"terminal escape in a key", "\x1b[2J\x1b]0;x\x07 = 1\n", "line 1: unknown setting '\\x1b[2J\\x1b]0;x\\x07'"},
        {"nul in a key", std::string("a\0b = 1\n", 8), "line 1: unknown setting 'a\\x00b'"},
        {"tab, delete and high bytes", "a\tb\x7f\xc3\xa9\xff = 1\n",
         "line 1: unknown setting 'a\\tb\\x7f\\xc3\\xa9\\xff'"},
        {"a line that is not a setting",
         "\x9b"
         "31m\n",
         "line 1: expected 'key = value', got '\\x9b31m'"},
        {"a carriage return inside a line", "x\ry\n", "line 1: expected 'key = value', got 'x\\ry'"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string error;
        EXPECT_FALSE(read(r.text, error));
        EXPECT_EQ(error, r.error);
    }
}

}  // namespace
