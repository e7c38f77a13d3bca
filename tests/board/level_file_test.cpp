// The level file reader: what a map or health text turns into, line-ending and spacing
// tolerance, headers anywhere, and the errors a broken file must give instead of a short board.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "board/level_file.h"

namespace vb {
namespace {

// 180 distinct values so that any dropped, doubled or shifted piece shows.
std::vector<int32_t> board_values() {
    // The starting size counts because iota fills only what is there: entry k becomes k + 1, so
    // the list runs from 1 to 180.
    std::vector<int32_t> v(board_cells);
    std::iota(v.begin(), v.end(), 1);
    return v;
}

// The values written 15 to a line, each line ended by `eol`, pieces joined by `sep`.
std::string rows_text(const std::string& sep = " ", const std::string& eol = "\n") {
    std::string s;
    std::vector<int32_t> v = board_values();
    for (int r = 0; r < board_rows; ++r) {
        for (int c = 0; c < board_columns; ++c) {
            // Row r, column c reads entry r * 15 + c, so the second line starts at entry 15, which
            // holds 16.
            s += std::to_string(v[r * board_columns + c]);
            // No separator follows the last piece of a line. A case that wants trailing spaces has
            // to put them into `eol`, as the "  \n" case does.
            if (c + 1 < board_columns) s += sep;
        }
        s += eol;
    }
    return s;
}

// The same values on lines of 1, 2, 3, ... pieces.
std::string ragged_text() {
    std::string s;
    std::vector<int32_t> v = board_values();
    size_t i = 0;
    // Lines of 1 to 18 pieces use up 171 values, so the nineteenth line gets the last 9. The size
    // check in the inner loop cuts that line short; without it the read would run past the list.
    for (size_t len = 1; i < v.size(); ++len) {
        for (size_t k = 0; k < len && i < v.size(); ++k, ++i) s += (k ? " " : "") + std::to_string(v[i]);
        s += "\n";
    }
    return s;
}

// One row of the parser table. `name` also becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct map_case {
    const char* name;
    std::string text;
    bool ok;
    std::vector<int32_t> values;  // checked when ok
    // Compared in full when ok: a field left unset here says that the parser must leave it unset
    // too.
    map_header header;
    std::string error_has;  // checked when not ok
};

// Sets the two star values and leaves the other four fields unset, so a case built on it also
// checks that a STARS line touches nothing else.
map_header stars(int a, int b) {
    map_header h;
    h.star2_counter = a;
    h.star3_counter = b;
    return h;
}

std::vector<map_case> map_cases() {
    const std::vector<int32_t> all = board_values();
    // What the five header lines of the full case give: SIZE 15/12 the columns and rows, STARS the
    // two counters, USEDGRID 8 the lines and USEBALLS 50 the balls. MODE has no field to land in.
    map_header full;
    full.max_cols = 15;
    full.max_rows = 12;
    full.star2_counter = 120;
    full.star3_counter = 300;
    full.used_lines = 8;
    full.used_balls = 50;
    // Expected from "15//12/99/x": the empty piece is dropped, 15 and 12 are taken, and whatever
    // follows is ignored, even an x that is no integer.
    map_header size_only;
    size_only.max_cols = 15;
    size_only.max_rows = 12;
    // With both key words cut out of "USEDGRID -3 USEDGRID", -3 is left; a negative count is
    // stored as it stands.
    map_header grid_negative;
    grid_negative.used_lines = -3;

    return {
        {"twelve_lines_of_fifteen", rows_text(), true, all, {}, ""},
        {"ragged_lines_give_the_same_board", ragged_text(), true, all, {}, ""},
        {"runs_of_spaces_and_trailing_spaces", rows_text("   ", "  \n"), true, all, {}, ""},
        {"crlf_line_ends", rows_text(" ", "\r\n"), true, all, {}, ""},
        {"no_final_line_feed_and_empty_lines", "\n\n1 2\n\n3", true, {1, 2, 3}, {}, ""},
        {"a_line_of_spaces_adds_nothing", "1\n     \n2", true, {1, 2}, {}, ""},
        {"signs_and_leading_zeros", "+5 -7 007 -2147483648 2147483647", true, {5, -7, 7, INT32_MIN, INT32_MAX}, {}, ""},
        {"full_header_first", "MODE 1\nSIZE 15/12\nSTARS 120/300\nUSEDGRID 8\nUSEBALLS 50\n" + rows_text(), true, all,
         full, ""},
        {"header_after_and_between_map_lines",
         "1 2\nSTARS 120/300\r\n3\nMODE 2\n4\nSIZE 15/12\n",
         true,
         {1, 2, 3, 4},
         [] {
             map_header h = stars(120, 300);
             h.max_cols = 15;
             h.max_rows = 12;
             return h;
         }(),
         ""},
        {"a_key_given_twice_takes_the_last", "STARS 1/2\nSTARS 120/300\n5", true, {5}, stars(120, 300), ""},
        {"mode_changes_nothing", "MODE 2\nMODE whatever 9 9\n5", true, {5}, {}, ""},
        {"size_with_extra_and_empty_pieces", "SIZE 15//12/99/x", true, {}, size_only, ""},
        {"every_key_word_occurrence_is_removed", "USEDGRID -3 USEDGRID", true, {}, grid_negative, ""},
        // A key word needs its space to make a header: these are map lines.
        {"key_word_without_its_space", "STARS\n", false, {}, {}, "line 1: 'STARS' is not an integer"},
        {"lower_case_key_word", "stars 1/2", false, {}, {}, "'stars'"},
        {"a_lone_carriage_return_line", rows_text() + "\r\n", false, {}, {}, "line 13: '\\r' is not an integer"},
        {"a_tab_is_not_a_separator", "1 2\n3\t4 5", false, {}, {}, "line 2: '3\\t4' is not an integer"},
        {"a_word_among_values", "1 2\n\n0 x1 3", false, {}, {}, "line 3: 'x1' is not an integer"},
        {"too_big_for_32_bits", "2147483648", false, {}, {}, "'2147483648'"},
        {"a_lone_sign", "1 - 2", false, {}, {}, "'-'"},
        {"stars_with_one_value", "STARS 120", false, {}, {}, "line 1: STARS needs two values"},
        {"stars_with_a_bad_value", "STARS 120/abc", false, {}, {}, "line 1: 'abc' is not an integer"},
        {"usedgrid_with_a_bad_value", "USEDGRID eight", false, {}, {}, "'eight'"},
    };
}

// GoogleTest finds this through the namespace of map_case, so the two must stay together. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const map_case& c, std::ostream* os) { *os << c.name; }

class map_text_parse : public ::testing::TestWithParam<map_case> {};

TEST_P(map_text_parse, gives_the_values_and_header_or_a_named_error) {
    const map_case& c = GetParam();
    std::vector<int32_t> values;
    map_header h;
    parse_outcome out = parse_map_text(c.text, values, h);
    // Stops the case here on a mismatch, since the checks below mean nothing for the wrong
    // outcome. The message shows the parser's error when a good text was refused.
    ASSERT_EQ(out.ok, c.ok) << out.error;
    if (c.ok) {
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(h.max_cols, c.header.max_cols);
        EXPECT_EQ(h.max_rows, c.header.max_rows);
        EXPECT_EQ(h.star2_counter, c.header.star2_counter);
        EXPECT_EQ(h.star3_counter, c.header.star3_counter);
        EXPECT_EQ(h.used_lines, c.header.used_lines);
        EXPECT_EQ(h.used_balls, c.header.used_balls);
    } else {
        // A part of the message is enough, so a case can pin the line number or just the offending
        // piece. What a failed parse leaves in the list and header is not checked.
        EXPECT_NE(out.error.find(c.error_has), std::string::npos) << out.error;
    }
}

INSTANTIATE_TEST_SUITE_P(level_file, map_text_parse, ::testing::ValuesIn(map_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(level_file, map_values_are_appended_to_what_the_list_holds) {
    // The 42 must survive in front. A caller that reuses a list has to clear it first, or a second
    // board would follow the first and give 360 entries.
    std::vector<int32_t> values{42};
    map_header h;
    ASSERT_TRUE(parse_map_text("1 2", values, h).ok);
    EXPECT_EQ(values, (std::vector<int32_t>{42, 1, 2}));
}

TEST(level_file, health_text_reads_every_line_as_values) {
    struct health_case {
        std::string text;
        bool ok;
        std::vector<int32_t> values;
        std::string error_has;
    };
    // A carriage return straight after a number, as in "7\r\n", belongs to the line end and is
    // accepted; one that stands as its own piece is an error.
    const health_case cases[] = {
        {"12  7\r\n0   3 \n\n4", true, {12, 7, 0, 3, 4}, ""},
        // A space before the carriage return leaves "\r" as a piece of its own, which is no integer.
        {"12 7 \r\n", false, {}, "line 1: '\\r'"},
        // The health file has no headers: a header-looking line is a bad line there.
        {"1 2\nSTARS 1/2\n", false, {}, "line 2: 'STARS' is not an integer"},
        {"1\n\r\n2", false, {}, "line 2: '\\r'"},
        {"5\t6", false, {}, "'5\\t6'"},
    };
    for (const health_case& c : cases) {
        std::vector<int32_t> values;
        parse_outcome out = parse_health_text(c.text, values);
        ASSERT_EQ(out.ok, c.ok) << c.text << " -> " << out.error;
        if (c.ok)
            EXPECT_EQ(values, c.values) << c.text;
        else
            EXPECT_NE(out.error.find(c.error_has), std::string::npos) << out.error;
    }
}

TEST(level_file, tag_of_each_code) {
    // Codes 1 to 14 have a tag. The empty cell 0 and the codes outside the range both give an
    // empty one, so a caller that must tell them apart has to look at the code as well.
    const std::pair<int32_t, const char*> table[] = {
        {0, ""},
        {1, "brick"},
        {2, "Chance"},
        {3, "Extra_ball_powerups"},
        {4, "Star"},
        {5, "brick_score_reducer"},
        {6, "triangle_brick1"},
        {7, "triangle_brick2"},
        {8, "triangle_brick3"},
        {9, "triangle_brick4"},
        {10, "column_destroyer"},
        {11, "row_destroyer"},
        {12, "row_column_destroyer"},
        {13, "double_ball"},
        {14, "powerball"},
        {15, ""},
        {-1, ""},
    };
    for (auto [code, tag] : table) EXPECT_EQ(tag_of_code(code), tag) << code;
}

// The level files that ship with the game: a typo there is a level that sends the player home.
TEST(level_file, shipped_levels_are_whole_and_their_stars_reachable) {
    // Binary mode hands the parser the file's own line ends on every platform. The flag is taken
    // after the read, so a file that could not be opened gives false and an empty text.
    auto read = [](const std::string& name) {
        std::ifstream in(std::string(VB_SOURCE_DIR) + "/data/levels/" + name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return std::make_pair(static_cast<bool>(in), ss.str());
    };
    auto is_brick = [](int32_t code) { return code == 1 || (code >= 6 && code <= 9); };
    for (int n : {1, 2, 3, 51}) {
        SCOPED_TRACE(n);
        auto [map_found, map] = read(std::to_string(n));
        // The health file repeats the number, so level 51 is read from "51" and "51-51".
        auto [health_found, health] = read(std::to_string(n) + "-" + std::to_string(n));
        ASSERT_TRUE(map_found && health_found);
        std::vector<int32_t> codes, healths;
        map_header h;
        ASSERT_TRUE(parse_map_text(map, codes, h).ok);
        ASSERT_TRUE(parse_health_text(health, healths).ok);
        // Both sizes must hold before the loop, which indexes the two lists by the same k; ASSERT
        // leaves the test on a short one.
        ASSERT_EQ(codes.size(), static_cast<size_t>(board_cells));
        ASSERT_EQ(healths.size(), static_cast<size_t>(board_cells));
        int bricks = 0;
        for (int k = 0; k < board_cells; ++k) {
            // Fails just for a code that is not 0 and has no tag; the empty cell passes.
            EXPECT_FALSE(tag_of_code(codes[k]).empty() && codes[k] != 0) << "entry " << k;
            if (is_brick(codes[k])) {
                ++bricks;
                EXPECT_GT(healths[k], 0) << "entry " << k;
            } else {
                EXPECT_EQ(healths[k], 0) << "entry " << k;
            }
        }
        // Both star values may be missing from a file, so their presence is asserted before they
        // are dereferenced below.
        ASSERT_TRUE(h.star2_counter && h.star3_counter);
        // Clearing the whole board in one volley is the most a level can pay.
        EXPECT_LT(*h.star2_counter, *h.star3_counter);
        // With 3 bricks the limit is 5 * 3 * 4 = 60, the same as 10 + 20 + 30.
        EXPECT_LE(*h.star3_counter, 5 * bricks * (bricks + 1));
        EXPECT_EQ(h.max_cols, board_columns);
        EXPECT_EQ(h.max_rows, board_rows);
    }
}

}  // namespace
}  // namespace vb
