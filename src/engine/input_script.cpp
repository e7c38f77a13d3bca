/*
 * Turns script text into commands sorted by frame, then plays them into the engine one frame at a
 * time. Parsing is all or nothing: the first bad line empties the command list and leaves an error
 * with its line number. The player keeps an index into the sorted list that only moves forward, so
 * frames must be fed in rising order. Pointer, touch and back commands become input events, a
 * click is looked up and becomes a press and release, and a slider is set directly in the UI.
 */
#include "engine/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/engine.h"
#include "engine/printable.h"

namespace vb {

namespace {

// A number the game can work with: finite and no larger than max_script_value, so that every
// position made from it (pixels, world units, an aim direction) stays finite too.
bool parse_float(const std::string& s, float& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars ignores the locale and stops at the first character it can't use, so "5px" leaves
    // r.ptr short of e and is refused, while "1e3" passes as 1000.
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out) && std::fabs(out) <= max_script_value;
}

bool parse_frame(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The unsigned parse takes no minus sign, and frame 0 is refused because frames count from 1.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 1;
}

bool parse_finger(const std::string& s, int& out) {
    // An empty word needs no test of its own: from_chars reports an error for it.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 1 && out <= script_command::max_finger;
}

}  // namespace

script_parse_result parse_input_script(std::string_view text) {
    script_parse_result res;
    std::istringstream in{std::string(text)};
    std::string raw;
    int line_no = 0;
    while (std::getline(in, raw)) {
        ++line_no;
        // The comment is cut before the line is split, so "10 click play # start" leaves three
        // words. A '#' therefore can't be part of an element name.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream ls(raw);
        std::vector<std::string> w;
        for (std::string tok; ls >> tok;) w.push_back(tok);
        // Blank and comment lines are skipped after line_no has counted them, so errors match the
        // line in the file.
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            // The words quoted come from the file: shown escaped, whatever bytes they hold.
            res.error = printable("line " + std::to_string(line_no) + ": " + why);
            // Commands from earlier good lines are dropped too, so a caller never gets half a
            // script.
            res.commands.clear();
            return res;
        };
        script_command c;
        c.line = line_no;
        if (!parse_frame(w[0], c.frame)) return fail("expected a frame number (1 or more), got '" + w[0] + "'");
        if (w.size() < 2) return fail("missing command after the frame number");
        const std::string& cmd = w[1];
        static const std::pair<const char*, script_command::kind_t> pointer_cmds[] = {
            {"down", script_command::down},
            {"move", script_command::move},
            {"up", script_command::up},
            {"down_px", script_command::down_px},
            {"move_px", script_command::move_px},
            {"up_px", script_command::up_px},
            {"touch_down", script_command::touch_down},
            {"touch_move", script_command::touch_move},
            {"touch_up", script_command::touch_up},
            {"touch_down_px", script_command::touch_down_px},
            {"touch_move_px", script_command::touch_move_px},
            {"touch_up_px", script_command::touch_up_px}};
        bool known = false;
        for (auto& [word, kind] : pointer_cmds) {
            if (cmd != word) continue;
            known = true;
            c.kind = kind;
            // is_touch() compares c.kind with touch_down, so the kind must be set first and the
            // touch kinds must stay last in the enum.
            if (c.is_touch()) {
                // The size tests come first, which keeps w[2] and w[3] in range. With four words
                // the finger keeps its default of 1.
                if (w.size() < 4 || w.size() > 5 || !parse_float(w[2], c.x) || !parse_float(w[3], c.y) ||
                    (w.size() == 5 && !parse_finger(w[4], c.finger)))
                    return fail("'" + cmd + "' takes two numbers X Y, each within " + max_script_value_text +
                                ", and an optional finger 1 to " + std::to_string(script_command::max_finger));
            } else if (w.size() != 4 || !parse_float(w[2], c.x) || !parse_float(w[3], c.y)) {
                return fail("'" + cmd + "' takes two numbers X Y, each within " + max_script_value_text);
            }
        }
        if (!known) {
            if (cmd == "back") {
                if (w.size() != 2) return fail("'back' takes no arguments");
                c.kind = script_command::back;
            } else if (cmd == "click") {
                if (w.size() != 3) return fail("'click' takes one element name");
                c.kind = script_command::click;
                c.name = w[2];
            } else if (cmd == "slider") {
                if ((w.size() != 3 && w.size() != 4) || !parse_float(w[2], c.x))
                    return fail(std::string("'slider' takes a value within ") + max_script_value_text +
                                " and an optional slider name");
                c.kind = script_command::slider;
                // Without a fourth word the name stays empty, and feed() then uses the player's
                // default_slider_name.
                if (w.size() == 4) c.name = w[3];
            } else {
                return fail("unknown command '" + cmd + "'");
            }
        }
        res.commands.push_back(std::move(c));
    }
    // Lines may come in any frame order, but feed() needs them sorted. The sort is stable so that
    // a "down" written before an "up" of the same frame stays before it: frames 5, 2, 5 become 2,
    // first 5, second 5.
    std::stable_sort(res.commands.begin(), res.commands.end(),
                     [](const script_command& a, const script_command& b) { return a.frame < b.frame; });
    return res;
}

void script_player::feed(engine& e, uint64_t frame) {
    while (next_ < cmds_.size() && cmds_[next_].frame < frame) ++next_;  // past frames are gone
    for (; next_ < cmds_.size() && cmds_[next_].frame == frame; ++next_) {
        const script_command& c = cmds_[next_];
        auto to = [&](const input_event& ev) {
            if (deliver)
                deliver(ev);
            else
                e.push_input(ev);
        };
        // World positions are projected when the command plays, not when it is parsed, so they
        // follow the camera as it stands at that moment. Without a main camera the numbers pass
        // through unchanged as pixels.
        auto world_px = [&](float x, float y) -> vec2 {
            camera* cam = e.main_camera();
            if (!cam) return {x, y};
            return cam->world_to_screen({x, y, play_plane_z}, e.screen_w(), e.screen_h());
        };
        switch (c.kind) {
            case script_command::down: to({input_event::pointer_down, world_px(c.x, c.y)}); break;
            case script_command::move: to({input_event::pointer_move, world_px(c.x, c.y)}); break;
            case script_command::up: to({input_event::pointer_up, world_px(c.x, c.y)}); break;
            case script_command::down_px: to({input_event::pointer_down, {c.x, c.y}}); break;
            case script_command::move_px: to({input_event::pointer_move, {c.x, c.y}}); break;
            case script_command::up_px: to({input_event::pointer_up, {c.x, c.y}}); break;
            case script_command::touch_down: to({input_event::touch_down, world_px(c.x, c.y), c.finger}); break;
            case script_command::touch_move: to({input_event::touch_move, world_px(c.x, c.y), c.finger}); break;
            case script_command::touch_up: to({input_event::touch_up, world_px(c.x, c.y), c.finger}); break;
            case script_command::touch_down_px: to({input_event::touch_down, {c.x, c.y}, c.finger}); break;
            case script_command::touch_move_px: to({input_event::touch_move, {c.x, c.y}, c.finger}); break;
            case script_command::touch_up_px: to({input_event::touch_up, {c.x, c.y}, c.finger}); break;
            case script_command::back: to({input_event::back, {}}); break;
            case script_command::click: {
                game_object* o = e.find(c.name);
                screen_rect r;
                // The element is looked up at play time and rect_of fills r. When either fails,
                // the click is logged and dropped, and the frame's remaining commands still run.
                if (!o || !e.ui().rect_of(*o, r)) {
                    device_log_line(
                        printable("script line " + std::to_string(c.line) + ": no active UI element '" + c.name + "'"));
                    break;
                }
                // Press and release go out back to back at the same point, both within this
                // frame's input.
                to({input_event::pointer_down, r.center_px});
                to({input_event::pointer_up, r.center_px});
                break;
            }
            case script_command::slider: {
                const std::string& n = c.name.empty() ? default_slider_name : c.name;
                game_object* o = e.find(n);
                // Tested from left to right: the object, then its UI part, then the slider in it,
                // so no null is followed.
                if (!o || !o->ui_if() || !o->ui_if()->slider) {
                    device_log_line(
                        printable("script line " + std::to_string(c.line) + ": no active slider '" + n + "'"));
                    break;
                }
                e.ui().scripted_slider(*o, c.x);
                // A slider command makes no input event, so the recorder is told of it here. It is
                // logged under the frame after the current count: a count of 6 records frame 7.
                if (input_recorder* r = e.recorder()) r->slider(e.time().frame_count + 1, n, c.x);
                break;
            }
        }
    }
}

}  // namespace vb
