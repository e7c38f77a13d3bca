#pragma once
// The level files: the map file "Levels/N" (header lines and 180 cell codes) and the health
// file "Levels/N-N" (180 health values). Parsing is tolerant exactly where the game's files
// need it: runs of spaces, a carriage return before the line feed, header lines anywhere.
// Traps: only the space separates pieces, so a tab inside a line, a line that is only "\r", and
// a space right before a line's "\r" (which leaves "\r" as a piece of its own) are errors.
// A header value that is not a number is an error too: a level without its star thresholds
// cannot be rated.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

inline constexpr int board_columns = 15;
inline constexpr int board_rows = 12;
inline constexpr int board_cells = board_columns * board_rows;

struct map_header {
    std::optional<int> max_cols, max_rows;            // "SIZE c/r"
    std::optional<int> star2_counter, star3_counter;  // "STARS a/b"
    std::optional<int> used_lines;                    // "USEDGRID n"
    std::optional<int> used_balls;                    // "USEBALLS n"
};

struct parse_outcome {
    bool ok = true;
    std::string error;  // what was wrong, with the line number
};

// Appends the integers of the map text to `values` and fills `header`.
parse_outcome parse_map_text(std::string_view text, std::vector<int32_t>& values, map_header& header);
// Appends the integers of the health text to `values`.
parse_outcome parse_health_text(std::string_view text, std::vector<int32_t>& values);

// Cell codes of objects_type.
enum class objects_type : int32_t {
    brick = 1,
    chance = 2,
    extraball = 3,
    star = 4,
    count_reducer = 5,
    triangle_brick1 = 6,
    triangle_brick2 = 7,
    triangle_brick3 = 8,
    triangle_brick4 = 9,
    column_destroyer = 10,
    row_destroyer = 11,
    column_row_destroyer = 12,
    double_ball = 13,
    power_balls = 14,
};
// The tag borne by the object of a cell code, or "" for 0 and unknown codes.
std::string_view tag_of_code(int32_t code);

}  // namespace vb
