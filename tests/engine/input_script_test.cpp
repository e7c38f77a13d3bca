/*
 * Drives the input script through both its halves: the parser, which turns text into commands
 * sorted by frame or into one error naming a line, and the player, which feeds those commands to a
 * live engine. The parser tests compare results field by field. The player tests go through
 * play(), which feeds a frame's commands and then runs that frame, so what comes back is what the
 * engine's input held after it. Button clicks are noted apart, by the handler, with the engine's
 * own frame number, and failures to find an element are read from the shared log.
 */
#include "engine/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace {

using cmd = vb::script_command;

TEST(input_script, a_malformed_line_is_rejected_naming_its_line) {
    struct row {
        const char* text;
        int line;
    };
    const row rows[] = {
        {"0 down 1 2", 1},            // frames count from 1
        {"# comment\n\n-3 back", 3},  // comments and blanks still count
        {"x back", 1},
        {"1.5 back", 1},
        {"99999999999999999999999 back", 1},  // does not fit
        {"7", 1},                             // no command
        {"7 jump", 1},
        {"7 Down 1 2", 1},  // commands are exact
        {"7 down 1", 1},
        {"7 down 1 2 3", 1},
        {"7 down one 2", 1},
        {"7 move_px nan 2", 1},
        {"7 up_px 3 inf", 1},
        {"7 up 1,5 2", 1},
        {"7 down 0 1e37", 1},  // finite, but far past anything a screen or the field can hold
        {"7 move -1000001 0", 1},
        {"7 up_px 0 1e7", 1},
        {"7 down 0 1e39", 1},  // not even a float
        {"7 slider -2e6", 1},
        {"7 touch_down 1", 1},
        {"7 touch_down 1 2 0", 1},  // fingers count from 1
        {"7 touch_move 1 2 11", 1},
        {"7 touch_up_px 1 2 two", 1},
        {"7 touch_up_px 1 2 1.5", 1},
        {"7 touch_down 1 2 3 4", 1},
        {"7 touch_move_px 1 nan", 1},
        {"7 touch_down 2e6 0", 1},
        {"7 Touch_down 1 2", 1},
        {"7 touch 1 2", 1},
        {"7 back now", 1},
        {"7 click", 1},
        {"7 click play now", 1},
        {"7 slider", 1},
        {"7 slider far", 1},
        {"7 slider 0.5 slider extra", 1},
        {"1 back\n2 down 1 2\n3 bogus\n4 bogus", 3},  // the first bad line is named
        {"1 back\r\n2 back\r\n3 click\r\n", 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        const vb::script_parse_result res = vb::parse_input_script(r.text);
        EXPECT_FALSE(res.ok());
        EXPECT_EQ(res.error.rfind("line " + std::to_string(r.line) + ":", 0), 0u) << res.error;
        // An error gives back no commands at all, not even those parsed before it: "1 back\n2 down
        // 1 2\n3 bogus" must not hand over its two good lines.
        EXPECT_TRUE(res.commands.empty());
    }
}

TEST(input_script, an_error_shows_the_bytes_of_the_line_escaped_and_whole) {
    using namespace std::string_literals;
    // The text is a std::string because one row holds a zero byte: the s suffix keeps what follows
    // it, where a plain literal would end at "do". The "\x9b" literal stands apart from "2J"
    // because a hex escape takes in every hex digit after it and would swallow the 2.
    const struct {
        std::string text, error;
    } rows[] = {
        {"4 \x1b]0;owned\x07 1 2", "line 1: unknown command '\\x1b]0;owned\\x07'"},
        {"4 do\0wn 1 2"s, "line 1: unknown command 'do\\x00wn'"},
        {"\x9b"
         "2J back",
         "line 1: expected a frame number (1 or more), got '\\x9b2J'"},
    };
    for (const auto& r : rows) {
        // The trace shows the expected error and not the text, whose raw control bytes would
        // otherwise go to the terminal.
        SCOPED_TRACE(r.error);
        EXPECT_EQ(vb::parse_input_script(r.text).error, r.error);
    }
}

TEST(input_script, valid_lines_parse_into_commands_sorted_by_frame) {
    const char* text =
        "# a session\n"
        "\n"
        "12 up 1.5 -2   # finger up\n"
        "3\tdown_px 10 20\r\n"
        "3 move -0.25 4e1\n"
        "   5 back\n"
        "9 click play_button\n"
        "3 slider -3.5\n"
        "10 slider 2 level_slider\n"
        "11 move_px 0 0\n"
        "11 up_px 1 2\n"
        "2 down 0 0\n"
        "13 down 1000000 -1e6\n"  // the largest coordinates taken
        "14 touch_down 1 2\n"
        "14 touch_move 3 4 2\n"
        "14 touch_up 5 6 10\n"
        "15 touch_down_px 7 8 3\n"
        "15 touch_move_px 9 10\n"
        "15 touch_up_px 11 12 1\n";
    const vb::script_parse_result res = vb::parse_input_script(text);
    ASSERT_TRUE(res.ok()) << res.error;

    // One shape serves every kind: a slider keeps its value in x with y at 0, and the name is
    // empty when the line gives none.
    struct expected {
        cmd::kind_t kind;
        uint64_t frame;
        float x, y;
        const char* name;
        int line;
        // Also what a touch line without a finger number must give, as "14 touch_down 1 2" does.
        int finger = 1;
    };
    const expected want[] = {
        {cmd::down, 2, 0, 0, "", 12},
        // same frame: file order
        {cmd::down_px, 3, 10, 20, "", 4},
        {cmd::move, 3, -0.25f, 40, "", 5},
        {cmd::slider, 3, -3.5f, 0, "", 8},
        {cmd::back, 5, 0, 0, "", 6},
        {cmd::click, 9, 0, 0, "play_button", 7},
        {cmd::slider, 10, 2, 0, "level_slider", 9},
        {cmd::move_px, 11, 0, 0, "", 10},
        {cmd::up_px, 11, 1, 2, "", 11},
        {cmd::up, 12, 1.5f, -2, "", 3},
        {cmd::down, 13, 1e6f, -1e6f, "", 13},
        {cmd::touch_down, 14, 1, 2, "", 14, 1},
        {cmd::touch_move, 14, 3, 4, "", 15, 2},
        {cmd::touch_up, 14, 5, 6, "", 16, 10},
        {cmd::touch_down_px, 15, 7, 8, "", 17, 3},
        {cmd::touch_move_px, 15, 9, 10, "", 18, 1},
        {cmd::touch_up_px, 15, 11, 12, "", 19, 1},
    };
    // Stops the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(res.commands.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const cmd& c = res.commands[i];
        EXPECT_EQ(c.kind, want[i].kind);
        EXPECT_EQ(c.frame, want[i].frame);
        EXPECT_FLOAT_EQ(c.x, want[i].x);
        EXPECT_FLOAT_EQ(c.y, want[i].y);
        EXPECT_EQ(c.name, want[i].name);
        EXPECT_EQ(c.line, want[i].line);
        EXPECT_EQ(c.finger, want[i].finger);
    }
    // A script with nothing to do is valid, not an error.
    EXPECT_TRUE(vb::parse_input_script("").ok());
    EXPECT_TRUE(vb::parse_input_script("# nothing but a comment\n\n").ok());
}

// The player against a running engine: each command reaches the input phase of its own frame.
class script_player_test : public ::testing::Test {
protected:
    // One "play N" for each press of the button, N being the engine's frame when the handler ran.
    std::vector<std::string> clicks;
    vb::engine e;
    // Points at an object made in e, so it is good only as long as e is.
    vb::game_object* slider_object = nullptr;

    void SetUp() override {
        // The log is shared with other tests in the process; lines left there could satisfy a
        // contains() check below.
        vb::log().clear();
        // 16 world units over 960 px: 60 px a unit, world (0, 0) at the screen centre.
        e.create("Main Camera").add_camera().orthographic_size = 8;
        // The button lands at pixel 370,680: the centre is 270,480, x adds 100, and y of -200 goes
        // down the screen, so 480 + 200. With a size of 100 by 60 it covers 320 to 420 across and
        // 650 to 710 down.
        vb::game_object& c = e.create("Canvas");
        c.ui().make_canvas().reference_size = {540, 960};
        vb::game_object& b = e.create("play_button", &c);
        b.ui().make_image();
        b.ui().make_rect({100, 60});
        b.set_local_position({100, -200, 0});
        b.ui().make_button().on_click.push_back([this] { clicks.push_back("play " + frame_text()); });
        slider_object = &e.create("slider", &c);
        slider_object->ui().make_rect({200, 40});
        slider_object->ui().make_slider(-4, 4, 0);
    }
    std::string frame_text() const { return std::to_string(e.time().frame_count); }

    // Runs the script frame by frame and gives back what the input phase saw in each.
    std::vector<std::string> play(const char* text, uint64_t frames) {
        // Script frames count from 1 in each call, whatever frame the engine has reached, so
        // several scripts can run one after another on the same engine.
        auto parsed = vb::parse_input_script(text);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        vb::script_player player(std::move(parsed.commands));
        std::vector<std::string> seen;
        for (uint64_t f = 1; f <= frames; ++f) {
            // Must come before e.frame(): the commands are for the input phase of the frame about
            // to run, and fed afterwards they would show up one frame late.
            player.feed(e, f);
            e.frame(1.f / 60.f);
            const vb::input_state& in = e.input();
            std::string s;
            if (in.pointer_down) s += " down";
            if (in.pointer_up) s += " up";
            if (in.back) s += " back";
            // A frame with no press, release or back key leaves no entry, so moves and slider
            // commands don't show here by themselves.
            if (!s.empty()) {
                // The position is cut to whole pixels. It is the pointer's current one, so a back
                // key reports wherever the pointer was last put.
                s += " at " + std::to_string(static_cast<int>(in.pointer_px.x)) + "," +
                     std::to_string(static_cast<int>(in.pointer_px.y));
                seen.push_back(std::to_string(f) + ":" + s);
            }
        }
        return seen;
    }
};

TEST_F(script_player_test, commands_reach_the_input_phase_of_their_frame) {
    const auto seen = play(
        "2 down 1 2\n"  // world: 60 px a unit from the centre, y up
        "4 up_px 30 40\n"
        "6 back\n"
        "7 click play_button\n"
        "8 click no_such_button\n"
        "9 slider 1.25\n",
        10);
    // World (1, 2) is 270 + 60 across and 480 - 120 down, hence 330,360. A click presses and
    // releases at the element's centre within one frame. Frames 8 and 9 are absent: a name not
    // found sends no pointer input, and the slider is set without any.
    EXPECT_EQ(seen, (std::vector<std::string>{"2: down at 330,360", "4: up at 30,40", "6: back at 30,40",
                                              "7: down up at 370,680"}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"play 7"}));
    EXPECT_TRUE(vb::log().contains("script line 5: no active UI element 'no_such_button'"));
    EXPECT_FLOAT_EQ(slider_object->ui_if()->slider->value, 1.25f);
}

// Fingers drive the one pointer. With multi-touch off the first finger down holds it until it
// lifts; other fingers, and the mouse meanwhile, are nothing. With it on, every finger moves it.
TEST_F(script_player_test, fingers_take_the_pointer_one_at_a_time_when_multi_touch_is_off) {
    // play_button's centre is 370,680; 330,360 is world (1, 2).
    const struct {
        const char* name;
        bool single_touch;
        const char* script;
        std::vector<std::string> seen;
        std::vector<int> click_frames;  // counted from the row's first frame
    } rows[] = {
        {"a tap presses a button",
         true,
         "2 touch_down_px 370 680\n3 touch_up_px 370 680\n",
         {"2: down at 370,680", "3: up at 370,680"},
         {3}},
        {"world units as the mouse's",
         true,
         "2 touch_down 1 2\n3 touch_move 1 2\n4 touch_up 1 2\n",
         {"2: down at 330,360", "4: up at 330,360"},
         {}},
        {"a second finger cannot press",
         true,
         "2 touch_down_px 10 10\n3 touch_down_px 370 680 2\n4 touch_up_px 370 680 2\n5 touch_up_px 10 10\n",
         {"2: down at 10,10", "5: up at 10,10"},
         {}},
        {"a finger down before the first lifted stays ignored",
         true,
         "2 touch_down_px 10 10\n3 touch_down_px 370 680 2\n4 touch_up_px 10 10\n5 touch_up_px 370 680 2\n"
         "6 touch_down_px 370 680 3\n7 touch_up_px 370 680 3\n",
         {"2: down at 10,10", "4: up at 10,10", "6: down at 370,680", "7: up at 370,680"},
         {7}},
        {"the mouse waits while a finger holds",
         true,
         "2 touch_down_px 10 10\n3 down_px 370 680\n4 up_px 370 680\n5 touch_up_px 10 10\n",
         {"2: down at 10,10", "5: up at 10,10"},
         {}},
        {"a finger waits while the mouse holds",
         true,
         "2 down_px 10 10\n3 touch_down_px 370 680\n4 touch_up_px 370 680\n5 up_px 10 10\n",
         {"2: down at 10,10", "5: up at 10,10"},
         {}},
        {"the back key still goes through",
         true,
         "2 touch_down_px 10 10\n3 back\n4 touch_up_px 10 10\n",
         {"2: down at 10,10", "3: back at 10,10", "4: up at 10,10"},
         {}},
        {"with multi-touch on a second finger presses",
         false,
         "2 touch_down_px 10 10\n3 touch_down_px 370 680 2\n4 touch_up_px 370 680 2\n5 touch_up_px 10 10\n",
         {"2: down at 10,10", "3: down at 370,680", "4: up at 370,680", "5: up at 10,10"},
         {4}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        clicks.clear();
        // Set before the player starts, with no finger down, since the rows share one engine and
        // differ in this mode.
        e.set_single_touch(r.single_touch);
        // Handlers note the engine's running count, while click_frames starts over in each row. A
        // row takes 9 frames, 8 played and 1 idle, so the last one begins at 63 and its click in
        // frame 4 is expected as "play 67".
        const uint64_t before = e.time().frame_count;
        std::vector<std::string> want_clicks;
        for (int f : r.click_frames) want_clicks.push_back("play " + std::to_string(before + f));
        EXPECT_EQ(play(r.script, 8), r.seen);
        EXPECT_EQ(clicks, want_clicks);
        e.frame(1.f / 60.f);  // nothing held over into the next row
    }
}

TEST_F(script_player_test, a_click_on_a_switched_off_element_is_logged_and_skipped) {
    // The element still exists, but switched off it must be reported just like a name that was
    // never there.
    e.find("play_button")->set_active(false);
    play("1 click play_button\n", 2);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(vb::log().contains("script line 1: no active UI element 'play_button'"));
}

}  // namespace
