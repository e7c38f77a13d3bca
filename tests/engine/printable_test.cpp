#include "engine/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(printable, control_bytes_and_broken_utf8_are_escaped_and_the_rest_passes) {
    using namespace std::string_literals;
    const struct {
        std::string in, out;
    } rows[] = {
        {"line 3: unknown command 'jump'", "line 3: unknown command 'jump'"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},  // a terminal escape
        {"do\0wn"s, "do\\x00wn"},                        // a NUL does not end the text
        {"a\tb\r\n\x7f", "a\\x09b\\x0d\\x0a\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb1", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb1"},  // UTF-8
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},  // U+009B, the one-byte CSI of a C1 terminal
        {"\x9b"
         "2J",
         "\\x9b2J"},                                   // the same as a lone byte
        {"\xc3", "\\xc3"},                             // a sequence cut short at the end
        {"\xc3(", "\\xc3("},                           // ... or by a byte that does not continue it
        {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xff\xfe", "\\xff\\xfe"},
        {"", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.out);
        EXPECT_EQ(vb::printable(r.in), r.out);
    }
}

}  // namespace
