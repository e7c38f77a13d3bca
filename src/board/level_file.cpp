#include "board/level_file.h"

#include <array>
#include <charconv>
#include <limits>

namespace vb {

namespace {

// The white space an integer piece may carry around it. The space is the separator, so only a
// piece's ends can hold the others; '\r' is here so that CRLF files read like LF files.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal 32-bit integer with an optional sign and white space around it; nothing else.
std::optional<int32_t> read_int(std::string_view piece) {
    std::string_view s = trim(piece);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    // Read as a wider magnitude so that -2147483648 is accepted and 2147483648 is not.
    int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
}

// Shows a piece in a log line: control characters spelled out so a stray "\r" is visible.
std::string printable(std::string_view piece) {
    std::string out;
    for (char c : piece) {
        switch (c) {
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\v': out += "\\v"; break;
            case '\f': out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\x";
                    out += hex[(c >> 4) & 0xf];
                    out += hex[c & 0xf];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

parse_outcome bad_piece(size_t line_number, std::string_view piece) {
    return {false, "line " + std::to_string(line_number) + ": '" + printable(piece) + "' is not an integer"};
}

// Splits at the space character only; runs of spaces make no empty pieces.
template <class F>
void for_each_piece(std::string_view line, char separator, F&& f) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == separator) {
            ++i;
            continue;
        }
        size_t j = line.find(separator, i);
        if (j == std::string_view::npos) j = line.size();
        if (!f(line.substr(i, j - i))) return;
        i = j;
    }
}

// Appends every integer of a map or health line; stops at the first piece that is not one.
parse_outcome append_line(std::string_view line, size_t line_number, std::vector<int32_t>& values) {
    parse_outcome out;
    for_each_piece(line, ' ', [&](std::string_view piece) {
        std::optional<int32_t> v = read_int(piece);
        if (!v) {
            out = bad_piece(line_number, piece);
            return false;
        }
        values.push_back(*v);
        return true;
    });
    return out;
}

// The value of a header line: the line with every occurrence of the key word taken out, trimmed.
// Taking out every occurrence (not only the leading one) is how the game's files have always
// been read, so "USEDGRID 8 USEDGRID" is 8.
std::string header_value(std::string_view line, std::string_view word) {
    std::string s(line);
    for (size_t at = s.find(word); at != std::string::npos; at = s.find(word, at)) s.erase(at, word.size());
    return std::string(trim(s));
}

// "a/b": the first two non-empty pieces as integers; more pieces are ignored.
parse_outcome read_pair(std::string_view value, size_t line_number, std::string_view word, std::optional<int>& first,
                        std::optional<int>& second) {
    std::array<std::string_view, 2> pieces;
    size_t n = 0;
    for_each_piece(value, '/', [&](std::string_view p) {
        pieces[n++] = p;
        return n < pieces.size();
    });
    if (n < 2)
        return {false, "line " + std::to_string(line_number) + ": " + std::string(word) + " needs two values, got '" +
                           printable(value) + "'"};
    std::optional<int32_t> a = read_int(pieces[0]);
    if (!a) return bad_piece(line_number, pieces[0]);
    std::optional<int32_t> b = read_int(pieces[1]);
    if (!b) return bad_piece(line_number, pieces[1]);
    first = *a;
    second = *b;
    return {};
}

parse_outcome read_single(std::string_view value, size_t line_number, std::optional<int>& into) {
    std::optional<int32_t> v = read_int(value);
    if (!v) return bad_piece(line_number, value);
    into = *v;
    return {};
}

// Calls f(line, 1-based number) for every line between line feeds; stops when f returns false.
template <class F>
void for_each_line(std::string_view text, F&& f) {
    size_t number = 0;
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        ++number;
        if (!f(text.substr(i, j - i), number)) return;
        if (j == text.size()) return;
        i = j + 1;
    }
}

}  // namespace

parse_outcome parse_map_text(std::string_view text, std::vector<int32_t>& values, map_header& header) {
    parse_outcome out;
    for_each_line(text, [&](std::string_view line, size_t number) {
        if (line.empty()) return true;
        // Tested in this order; the key word must be followed by its space.
        if (line.starts_with("MODE ")) return true;  // read and dropped
        if (line.starts_with("SIZE "))
            out = read_pair(header_value(line, "SIZE"), number, "SIZE", header.max_cols, header.max_rows);
        else if (line.starts_with("STARS "))
            out = read_pair(header_value(line, "STARS"), number, "STARS", header.star2_counter, header.star3_counter);
        else if (line.starts_with("USEDGRID "))
            out = read_single(header_value(line, "USEDGRID"), number, header.used_lines);
        else if (line.starts_with("USEBALLS "))
            out = read_single(header_value(line, "USEBALLS"), number, header.used_balls);
        else
            out = append_line(line, number, values);
        return out.ok;
    });
    return out;
}

parse_outcome parse_health_text(std::string_view text, std::vector<int32_t>& values) {
    parse_outcome out;
    for_each_line(text, [&](std::string_view line, size_t number) {
        if (line.empty()) return true;
        out = append_line(line, number, values);
        return out.ok;
    });
    return out;
}

std::string_view tag_of_code(int32_t code) {
    static constexpr std::array<std::string_view, 15> tags = {
        "",
        "brick",
        "Chance",
        "Extra_ball_powerups",
        "Star",
        "brick_score_reducer",
        "triangle_brick1",
        "triangle_brick2",
        "triangle_brick3",
        "triangle_brick4",
        "column_destroyer",
        "row_destroyer",
        "row_column_destroyer",
        "double_ball",
        "powerball",
    };
    if (code < 0 || code >= static_cast<int32_t>(tags.size())) return "";
    return tags[static_cast<size_t>(code)];
}

}  // namespace vb
