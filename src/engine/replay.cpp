/*
 * Writes a game run as a line-based text recording, reads it back and feeds it to the engine. The
 * layout is a magic line, a version, header lines up to 'frames', then for each frame a step line
 * followed by its items, and a closing 'end' or 'stopped'. replay_recorder writes the header on
 * construction and the rest as the run goes on; parse_replay walks the same layout as a state
 * machine, and apply_replay_frame hands one frame's items to the engine. Writer and reader share
 * the escapes and the number formats, so a change to one side needs the same change on the other.
 */
#include "engine/replay.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/input_script.h"
#include "engine/printable.h"

namespace vb {

namespace {

constexpr int max_screen_px = 16384;
// The error message for 'step' spells this bound out as 1000000, so the two must change together.
constexpr float max_step_seconds = 1e6f;

// Escapes for a field that runs to the end of its line; `token` also escapes blanks, for a
// field followed by others.
std::string escape(std::string_view raw, bool token) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(raw.size());
    // Unsigned, because a signed byte of 0x80 or more would be negative, pass the c < 0x20 test
    // and index hex out of bounds. As it is, UTF-8 bytes go through unchanged.
    for (unsigned char c : raw) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // With `token` a blank (0x20) becomes \x20: c >> 4 is 2 and c & 15 is 0. Left as
                // it is, next_word would end the field there.
                if (c < 0x20 || c == 0x7f || (token && c == ' ')) {
                    out += "\\x";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

// Takes upper case too, although escape() writes lower case. The -1 lets replay_unescape check
// each digit with one comparison.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The next blank-separated word of `rest` (one blank between words).
bool next_word(std::string_view& rest, std::string_view& word) {
    if (rest.empty()) return false;
    const size_t blank = rest.find(' ');
    // substr clamps its count, so when no blank is found (npos) the word is all that is left.
    word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    // An empty word means a leading or doubled blank and counts as a failure. `rest` has already
    // been cut by then, so the caller must give up on the line.
    return !word.empty();
}

// from_chars skips no blanks and takes no leading '+', and the r.ptr test demands that it used all
// of s: "12x" and " 12" both fail. A number out of T's range fails through r.ec.
template <class T>
bool whole_number(std::string_view s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Reads hex digits without a 0x prefix, as to_chars writes them: "1.8p+0" is 1.5. isfinite turns
// away "inf" and "nan", which from_chars accepts.
bool hex_float(std::string_view s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::hex);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Hex form gives back exactly the same float when read, where a short decimal could round.
// to_chars adds no terminating zero, so the length comes from r.ptr.
std::string hex_text(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::hex);
    return std::string(buf, r.ptr);
}

// Also the filter for which script commands a replay may hold: the pixel forms and back. `out` is
// set only when the result is true.
bool input_kind_of(script_command::kind_t k, input_event::kind_t& out) {
    switch (k) {
        case script_command::down_px: out = input_event::pointer_down; return true;
        case script_command::move_px: out = input_event::pointer_move; return true;
        case script_command::up_px: out = input_event::pointer_up; return true;
        case script_command::touch_down_px: out = input_event::touch_down; return true;
        case script_command::touch_move_px: out = input_event::touch_move; return true;
        case script_command::touch_up_px: out = input_event::touch_up; return true;
        case script_command::back: out = input_event::back; return true;
        default: return false;
    }
}

// The reverse of input_kind_of: a word written here goes through the script reader and is mapped
// back there, so a new input kind needs a case in both.
const char* script_word(input_event::kind_t k) {
    switch (k) {
        case input_event::pointer_down: return "down_px";
        case input_event::pointer_move: return "move_px";
        case input_event::pointer_up: return "up_px";
        case input_event::touch_down: return "touch_down_px";
        case input_event::touch_move: return "touch_move_px";
        case input_event::touch_up: return "touch_up_px";
        case input_event::back: return "back";
    }
    return "back";
}

}  // namespace

// Blanks stay as they are, so the result fits only the last field of a line.
std::string replay_escape(std::string_view raw) { return escape(raw, false); }

// Undoes escape(). An unknown escape or one cut short gives false, and `out` then holds only the
// part decoded so far.
bool replay_unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // i stands on the 'x', so both i + 1 and i + 2 must exist. For \x41, hi is 4 and
                // lo is 1, giving 65, which is 'A'; i then skips the two digits.
                if (i + 2 >= text.size()) return false;
                const int hi = hex_digit(text[i + 1]), lo = hex_digit(text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

// --- reading -------------------------------------------------------------------------------------

replay_parse_result parse_replay(std::string_view text, std::string_view this_version) {
    replay_parse_result res;
    replay_data& d = res.data;
    int line_no = 0;
    // A recording cut off mid-line (the game was killed) ends at its last whole line; the missing
    // 'end' line then says it was cut.
    if (!text.empty() && text.back() != '\n') {
        // With the last newline at index 3 of 5 characters, the first 4 are kept, newline
        // included.
        const size_t nl = text.rfind('\n');
        text = nl == std::string_view::npos ? std::string_view() : text.substr(0, nl + 1);
        if (text.empty()) {
            res.error = "line 1: not a replay (the file holds no whole line)";
            return res;
        }
    }
    // The state only moves forward, one part at a time, and the checks below are in that order.
    enum class part { magic, version, header, frames, ended } at = part::magic;
    size_t pos = 0;
    // Clearing the data keeps a caller from playing half a recording. The message is built before
    // that, so it may quote d.version, and it goes through printable() because it can hold text
    // from the file.
    auto fail = [&](const std::string& why) {
        res.error = printable("line " + std::to_string(line_no) + ": " + why);
        res.data = {};
        return res;
    };
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++line_no;
        d.last_line = line_no;
        if (at == part::magic) {
            if (line != replay_magic)
                return fail(std::string("not a replay (the first line must be '") + replay_magic + "')");
            at = part::version;
            continue;
        }
        if (at == part::version) {
            if (line.substr(0, 8) != "version " || line.size() == 8) return fail("expected 'version V'");
            d.version = std::string(line.substr(8));
            // Compared as plain text and before any header line is read: a recording from another
            // version is refused outright.
            if (d.version != this_version)
                return fail("recorded by version " + d.version + "; this game is version " + std::string(this_version));
            at = part::header;
            continue;
        }
        if (at == part::ended) return fail("nothing may follow the last line ('end' or 'stopped')");
        std::string_view rest = line, word;
        if (!next_word(rest, word)) return fail("empty line");
        // Header lines may come in any order. A repeated 'seed' or 'screen' replaces the earlier
        // one, while 'arg' and 'pref' lines add up in file order.
        if (at == part::header) {
            if (word == "frames" && rest.empty()) {
                at = part::frames;
            } else if (word == "seed") {
                if (!whole_number(rest, d.seed)) return fail("'seed' takes a whole number");
            } else if (word == "screen") {
                std::string_view ws, hs;
                if (!next_word(rest, ws) || !next_word(rest, hs) || !rest.empty() || !whole_number(ws, d.screen_w) ||
                    !whole_number(hs, d.screen_h) || d.screen_w < 1 || d.screen_h < 1 || d.screen_w > max_screen_px ||
                    d.screen_h > max_screen_px)
                    return fail("'screen' takes a width and a height in pixels, 1 to " + std::to_string(max_screen_px));
            } else if (word == "arg") {
                std::string_view key;
                replay_data::arg a;
                // The key is taken raw, as the recorder writes it, so it must hold no blank. The
                // value is the rest of the line: it may hold blanks or be empty.
                if (!next_word(rest, key) || !replay_unescape(rest, a.value))
                    return fail("'arg' takes a key and a value");
                a.key = std::string(key);
                a.line = line_no;
                d.args.push_back(std::move(a));
            } else if (word == "pref") {
                std::string_view key, kind;
                std::string k;
                pref_value v;
                // The key is split off first and unescaped after; the other way round, a blank
                // restored from \x20 would end it too early.
                if (!next_word(rest, key) || !replay_unescape(key, k) || !next_word(rest, kind))
                    return fail("'pref' takes a key, a kind and a value");
                if (kind == "int") {
                    int32_t n = 0;
                    if (!whole_number(rest, n)) return fail("an int pref takes a 32-bit whole number");
                    v = {pref_kind::int_kind, n};
                } else if (kind == "float") {
                    float f = 0;
                    if (!hex_float(rest, f)) return fail("a float pref takes a finite hex float");
                    v = {pref_kind::float_kind, f};
                } else if (kind == "string") {
                    std::string s;
                    if (!replay_unescape(rest, s)) return fail("a string pref has a bad escape");
                    v = {pref_kind::string_kind, std::move(s)};
                } else {
                    return fail("a pref's kind is int, float or string");
                }
                d.prefs.emplace_back(std::move(k), std::move(v));
            } else {
                return fail("unknown header line '" + std::string(word) + "'");
            }
            continue;
        }
        // The frames.
        const uint64_t last = d.frames.empty() ? 0 : d.frames.back().number;
        // A step is accepted only as last + 1, starting at 1, so `last` is also the number of
        // frames held and the resize below can only shrink the list. With frames 1 to 3 read,
        // 'stopped 2' keeps the first two, while 'end 2' is an error.
        if (word == "end" || word == "stopped") {
            std::string_view fs;
            uint64_t f = 0;
            if (!next_word(rest, fs) || !whole_number(fs, f) || f > last)
                return fail("'" + std::string(word) + "' takes the number of the last frame played");
            if (word == "end") {
                if (!rest.empty() || f != last)
                    return fail("'end' takes the number of the last frame, " + std::to_string(last));
                d.end = replay_data::ending::finished;
            } else {
                // Items of a frame the recording stopped inside are not played.
                d.frames.resize(static_cast<size_t>(f));
                d.end = replay_data::ending::stopped;
                d.stop_reason = std::string(rest);
            }
            at = part::ended;
            continue;
        }
        uint64_t f = 0;
        if (!whole_number(word, f) || f < 1) return fail("expected a frame number, 'end' or 'stopped'");
        std::string_view verb = rest, args;
        {
            std::string_view r2 = rest;
            if (!next_word(r2, verb)) return fail("missing item after the frame number");
            args = r2;
        }
        if (verb == "step") {
            float dt = 0;
            if (f != last + 1) return fail("frame " + std::to_string(f) + " comes after frame " + std::to_string(last));
            // A NaN would slip through both comparisons, but hex_float has already refused it.
            if (!hex_float(args, dt) || dt < 0 || dt > max_step_seconds)
                return fail("'step' takes a time step in seconds, a hex float from 0 to 1000000");
            replay_frame fr;
            fr.number = f;
            fr.step_seconds = dt;
            d.frames.push_back(std::move(fr));
            continue;
        }
        // Items belong to the frame whose step line came last. This check also guarantees that
        // d.frames is not empty when the item is stored at the end of the loop.
        if (f != last || last == 0) return fail("an item of frame " + std::to_string(f) + " outside that frame");
        replay_item item;
        if (verb == "handoff") {
            std::string_view source;
            // The source was escaped as a token and so ends at the first blank; the payload is all
            // the rest and may be empty.
            if (!next_word(args, source) || !replay_unescape(source, item.text) || !replay_unescape(args, item.payload))
                return fail("'handoff' takes a source and a payload");
            item.kind = replay_item::hand_off;
        } else if (verb == "screen") {
            std::string_view ws, hs;
            if (!next_word(args, ws) || !next_word(args, hs) || !args.empty() || !whole_number(ws, item.w) ||
                !whole_number(hs, item.h) || item.w < 1 || item.h < 1 || item.w > max_screen_px ||
                item.h > max_screen_px)
                return fail("'screen' takes a width and a height in pixels, 1 to " + std::to_string(max_screen_px));
            item.kind = replay_item::screen;
        } else if (verb == "suspend") {
            if (!args.empty()) return fail("'suspend' takes nothing");
            item.kind = replay_item::suspend;
        } else if (verb == "log") {
            if (!replay_unescape(args, item.text)) return fail("'log' has a bad escape");
            item.kind = replay_item::log;
        } else if (verb == "slider") {
            std::string_view vs;
            auto r = std::from_chars(args.data(), args.data() + args.size(), item.value);
            (void)vs;
            // The value comes first because the name may hold blanks. In "0.5 Music Volume" r.ptr
            // stops at the first blank, and everything after it is the name. The end test must
            // stand before *r.ptr is read.
            if (r.ec != std::errc() || !std::isfinite(item.value) || std::fabs(item.value) > max_script_value ||
                r.ptr == args.data() + args.size() || *r.ptr != ' ' ||
                !replay_unescape(args.substr(static_cast<size_t>(r.ptr - args.data()) + 1), item.text) ||
                item.text.empty())
                return fail("'slider' takes a value and a slider name");
            item.kind = replay_item::slider;
        } else {
            // Input: a script line, read by the script reader.
            script_parse_result s = parse_input_script(line);
            if (!s.ok()) {
                std::string why = s.error;
                if (why.rfind("line 1: ", 0) == 0) why.erase(0, 8);
                res.error = "line " + std::to_string(line_no) + ": " + why;
                res.data = {};
                return res;
            }
            // The size test comes first so that commands[0] exists. A valid script command with no
            // input event behind it is refused here.
            if (s.commands.size() != 1 || !input_kind_of(s.commands[0].kind, item.ev.kind))
                return fail("'" + std::string(verb) +
                            "' is not a replay item (step, handoff, screen, slider, the _px input forms, back)");
            // item.kind is not set in this branch: it relies on replay_item starting out as
            // `input`.
            item.ev.px = {s.commands[0].x, s.commands[0].y};
            item.ev.finger = s.commands[0].finger;
        }
        d.frames.back().items.push_back(std::move(item));
    }
    // Running out of lines among the frames is no error: the frames read are returned and d.end
    // keeps its initial value.
    if (at == part::magic) return fail("empty file: not a replay");
    if (at == part::version || at == part::header) return fail("the header ends before 'frames'");
    return res;
}

// --- writing -------------------------------------------------------------------------------------

replay_recorder::replay_recorder(std::FILE* out, const replay_data& h, size_t max_bytes)
    : out_(out), max_bytes_(max_bytes) {
    // The header is gathered in one string and goes to line() once, so it is written whole or not
    // at all.
    std::string head = std::string(replay_magic) + "\nversion " + h.version + "\nseed " + std::to_string(h.seed) +
                       "\nscreen " + std::to_string(h.screen_w) + " " + std::to_string(h.screen_h) + "\n";
    for (const auto& a : h.args) head += "arg " + a.key + " " + escape(a.value, false) + "\n";
    for (const auto& [k, v] : h.prefs) {
        // The key is escaped as a token because a kind and a value follow it on the line.
        head += "pref " + escape(k, true) + " " + pref_kind_name(v.kind) + " ";
        switch (v.kind) {
            case pref_kind::int_kind: head += std::to_string(std::get<int32_t>(v.value)); break;
            case pref_kind::float_kind: head += hex_text(std::get<float>(v.value)); break;
            case pref_kind::string_kind: head += escape(std::get<std::string>(v.value), false); break;
        }
        head += "\n";
    }
    head += "frames\n";
    line(head);
}

replay_recorder::~replay_recorder() {
    // The recorder owns the file. Closing it writes no last line; that takes an earlier finish()
    // or stop().
    if (out_) std::fclose(out_);
}

void replay_recorder::line(std::string_view text) {
    if (stopped_ || finished_ || !out_) return;
    // Room is kept for the last line.
    constexpr size_t last_line_room = 96;
    // With max_bytes_ at 1000 and 900 written, 4 more bytes still fit (900 + 4 + 96) and 5 stop
    // the recording. The closing lines skip this check and use the reserve: 'stopped', a number of
    // up to 20 digits and this reason come to 65 bytes at most. A longer reason must still fit in
    // 96.
    if (written_ + text.size() + last_line_room > max_bytes_) return stop("size bound of the recording reached");
    std::fwrite(text.data(), 1, text.size(), out_);
    written_ += text.size();
}

void replay_recorder::stop(const char* why) {
    // The first closing line wins: after stop() or finish() nothing more is written, as the reader
    // allows nothing after it.
    if (stopped_ || finished_ || !out_) return;
    stopped_ = true;
    char buf[128];
    // The current frame may lack items, so the one before it is named: a stop during frame 8
    // writes 'stopped 7', and the reader drops frame 8. Before the first frame the number is 0.
    const int n = std::snprintf(buf, sizeof buf, "stopped %llu %s\n",
                                static_cast<unsigned long long>(frame_ ? frame_ - 1 : 0), why);
    std::fwrite(buf, 1, static_cast<size_t>(n), out_);
    std::fflush(out_);
}

// `frame` must be the number of the last step line written, as the reader takes no other.
void replay_recorder::finish(uint64_t frame) {
    if (stopped_ || finished_ || !out_) return;
    char buf[48];
    const int n = std::snprintf(buf, sizeof buf, "end %llu\n", static_cast<unsigned long long>(frame));
    std::fwrite(buf, 1, static_cast<size_t>(n), out_);
    finished_ = true;
    std::fflush(out_);
}

void replay_recorder::frame_started(uint64_t frame, float dt) {
    // Set before the step line is written: if that very line hits the size bound, stop() then
    // names frame - 1, the last whole frame.
    frame_ = frame;
    char num[64];
    auto r = std::to_chars(num, num + sizeof num, dt, std::chars_format::hex);
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, "%llu step %.*s\n", static_cast<unsigned long long>(frame),
                                static_cast<int>(r.ptr - num), num);
    line({buf, static_cast<size_t>(n)});
    // Items gathered between frames can go out only now, since the reader wants them after their
    // frame's step line. They are written as one block, whole or not at all.
    if (!pending_.empty()) {
        line(pending_);
        pending_.clear();
    }
    // Now and then, so that a run that never ends cleanly still leaves most of itself.
    if (frame - last_flush_frame_ >= 60 && out_) {
        last_flush_frame_ = frame;
        std::fflush(out_);
    }
}

// Written at once and not held back, so frame_started(frame) must have been called before; the
// same goes for input().
void replay_recorder::screen_size(uint64_t frame, int w, int h) {
    char buf[96];
    const int n = std::snprintf(buf, sizeof buf, "%llu screen %d %d\n", static_cast<unsigned long long>(frame), w, h);
    line({buf, static_cast<size_t>(n)});
}

// Gives the number, from 1, that a finger goes by in the recording, or 0 when all are taken. Say
// device finger 9001 goes down and gets 1, then 9002 gets 2; when 9001 lifts, its up line still
// says 1, and the next new finger gets 1 again. A move or up of an unknown finger takes a number
// as well.
int replay_recorder::finger_slot(int64_t finger, bool down, bool up) {
    int slot = -1;
    for (int i = 0; i < max_replay_fingers; ++i)
        if (finger_used_[i] && fingers_[i] == finger) slot = i;
    if (slot < 0 || down) {
        // A finger is named by the lowest free number while it is down (a finger id of the
        // device can be any 64-bit value; scripts name fingers 1 to 10).
        if (slot < 0)
            for (int i = 0; i < max_replay_fingers && slot < 0; ++i)
                if (!finger_used_[i]) slot = i;
        if (slot < 0) return 0;
        finger_used_[slot] = true;
        fingers_[slot] = finger;
    }
    // Only the mark is cleared; the slot is still returned so that the up line carries the
    // finger's number.
    if (up) finger_used_[slot] = false;
    return slot + 1;
}

void replay_recorder::input(uint64_t frame, const input_event& ev) {
    char buf[160];
    int n = 0;
    const auto f = static_cast<unsigned long long>(frame);
    const bool touch =
        ev.kind == input_event::touch_down || ev.kind == input_event::touch_move || ev.kind == input_event::touch_up;
    if (ev.kind == input_event::back) {
        n = std::snprintf(buf, sizeof buf, "%llu back\n", f);
    } else if (touch) {
        const int slot = finger_slot(ev.finger, ev.kind == input_event::touch_down, ev.kind == input_event::touch_up);
        // Stops the whole recording instead of leaving the touch out, since a replay without it
        // would play differently.
        if (slot == 0) return stop("more than 10 fingers at once");
        // Nine significant digits are enough to bring any float back exactly.
        n = std::snprintf(buf, sizeof buf, "%llu %s %.9g %.9g %d\n", f, script_word(ev.kind),
                          static_cast<double>(ev.px.x), static_cast<double>(ev.px.y), slot);
    } else {
        n = std::snprintf(buf, sizeof buf, "%llu %s %.9g %.9g\n", f, script_word(ev.kind), static_cast<double>(ev.px.x),
                          static_cast<double>(ev.px.y));
    }
    line({buf, static_cast<size_t>(n)});
}

// Held in pending_ until the next frame_started, so `frame` must be the number that call will get;
// any other number makes the line an item outside its frame.
void replay_recorder::slider(uint64_t frame, std::string_view name, float value) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%llu slider %.9g ", static_cast<unsigned long long>(frame),
                                static_cast<double>(value));
    pending_.append(buf, static_cast<size_t>(n));
    // The name is the last field, so its blanks need no escape.
    pending_ += escape(name, false);
    pending_ += '\n';
}

void replay_recorder::device_line(std::string_view text) {
    if (stopped_ || finished_) return;
    // Stamped with the frame to come: a line logged after frame 7 started becomes an item of frame
    // 8 and waits in pending_ for that step line.
    pending_ += std::to_string(frame_ + 1) + " log " + escape(text, false) + "\n";
}

void replay_recorder::suspended() {
    if (stopped_ || finished_) return;
    // Shares pending_ with the log lines and sliders, so their order among each other is kept.
    pending_ += std::to_string(frame_ + 1) + " suspend\n";
}

void replay_recorder::handed_off(const std::string& source, const std::string& payload) {
    // Unlike the held items this belongs to the frame already started, so it carries frame_ itself
    // and is written at once.
    line(std::to_string(frame_) + " handoff " + escape(source, true) + " " + escape(payload, false) + "\n");
}

// --- playing ---------------------------------------------------------------------------------------

void apply_replay_frame(engine& e, const replay_frame& f, const std::function<void()>& on_suspend) {
    // Items are applied in recorded order. The frame's step_seconds is not used here: advancing
    // the engine by it is left to the caller.
    for (const replay_item& it : f.items) {
        switch (it.kind) {
            case replay_item::input: e.push_input(it.ev); break;
            case replay_item::hand_off: e.hand_offs().inject(it.text, it.payload); break;
            case replay_item::screen: e.set_screen_size(it.w, it.h); break;
            case replay_item::log: log_line(it.text); break;
            case replay_item::suspend:
                if (on_suspend) on_suspend();
                break;
            case replay_item::slider:
                // The slider is looked up by object name at this moment; if there is no such
                // object, or it has no slider, the item is skipped without a word.
                if (game_object* o = e.find(it.text); o && o->ui_if() && o->ui_if()->slider)
                    e.ui().scripted_slider(*o, it.value);
                break;
        }
    }
}

}  // namespace vb
