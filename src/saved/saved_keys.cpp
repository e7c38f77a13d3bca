/*
 * Keeps the table of fixed preference keys and draws three jobs from it: filling in absent
 * defaults, judging a stored value, and replacing a value that fails the test. The default writers
 * and the reset both turn a row into a value through default_value, and the validity test reads
 * the same row, so editing one row changes all three. The writers look only at whether a key is
 * present, so a key holding a bad value is left to the reset.
 */
#include "saved/saved_keys.h"

#include <cassert>
#include <cstdio>

#include "engine/log.h"

namespace vb {

namespace {
// Upper bound for counters with no limit of their own, so that only their lower bound can reject a
// value.
constexpr int most = std::numeric_limits<int>::max();
constexpr int last_level = last_hundred_level;  // level mode 1..50, hundred-balls 51..59
constexpr int skins = 10;
constexpr int tasks = 6;

constexpr key_definition int_key(std::string_view k, int d, int min = 0, int max = most) {
    return {k, pref_kind::int_kind, d, 0.f, {}, true, min, max, {}};
}
// `on` serves twice: as the default and as the one non-zero value holds_valid_value accepts. The
// int bounds are not looked at for this kind.
constexpr key_definition switch_key(std::string_view k, float on) {
    return {k, pref_kind::float_kind, 0, on, {}, true, 0, most, {}};
}

// Row order matters: write_home_defaults takes rows by index from the front, and finds its place
// for "button_1" by the coin row. The array size is spelled out too, so a new row means changing
// 19 here and in the header.
const std::array<key_definition, 19> fixed_key_table = {{
    {keys::level,
     pref_kind::string_kind,
     0,
     0.f,
     keys::mode_arcade,
     true,
     0,
     most,
     {keys::mode_level, keys::mode_arcade, keys::mode_hundred}},
    int_key(keys::level_number, 1, 1, last_level),
    int_key(keys::level_best_score, 0),
    int_key(keys::coin_slider, 0),
    int_key(keys::coin, 0),
    int_key(keys::ball_manager, 1, 1, skins),
    int_key(keys::clicked_btn, 1, 1, skins),
    int_key(keys::brick_score_reducer, 3),
    int_key(keys::ten_ball_add, 3),
    int_key(keys::coin_slider_task, 1, 1, tasks),
    int_key(keys::total_stars, 0),
    int_key(keys::achievements[0], 0, 0, 1),
    int_key(keys::achievements[1], 0, 0, 1),
    int_key(keys::achievements[2], 0, 0, 1),
    int_key(keys::achievements[3], 0, 0, 1),
    int_key(keys::achievements[4], 0, 0, 1),
    switch_key(keys::music_manager, 1.f),
    switch_key(keys::music_manager_bg, 0.2f),
    {keys::services_check, pref_kind::int_kind, 0, 0.f, {}, false, 0, 1, {}},
}};

// Rows 0 to 15 run from "level" to the fifth achievement. A row added among them must raise this
// count, or the last achievement drops out of the home defaults.
constexpr size_t home_key_count = 16;  // the first 16 rows, in writing order

// Reads only the default that belongs to the row's kind. It does not look at has_default, so
// callers must leave out rows without one.
pref_value default_value(const key_definition& d) {
    switch (d.kind) {
        case pref_kind::int_kind: return {d.kind, int32_t{d.int_default}};
        case pref_kind::float_kind: return {d.kind, d.float_default};
        case pref_kind::string_kind: return {d.kind, std::string(d.string_default)};
    }
    // Reached only by a kind outside the three cases above.
    return {};
}

// Adds `d`'s default to `out` when the store has no value for it.
void add_default(const pref_store& store, const key_definition& d, std::vector<pref_store::entry>& out) {
    // A present key is skipped whatever it holds, so a player's saved value is not overwritten.
    if (!store.has_key(d.key)) out.emplace_back(std::string(d.key), default_value(d));
}

// "int -5", "float 0.5", "string 'garbage'": short and on one line, whatever the file held.
std::string shown(const pref_value& v) {
    std::string text = std::string(pref_kind_name(v.kind)) + " ";
    if (const auto* i = std::get_if<int32_t>(&v.value)) return text + std::to_string(*i);
    if (const auto* f = std::get_if<float>(&v.value)) {
        // Six significant digits, a sign and an exponent, as in "-3.40282e+38", fit well within 32
        // bytes.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(*f));
        return text + buf;
    }
    constexpr size_t most_shown = 32;
    // The int and float cases have returned by now, which leaves the string; std::get would throw
    // on another type.
    const std::string& s = std::get<std::string>(v.value);
    text += '\'';
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast keeps them as they are. Line breaks and other control characters become '?', which
    // keeps the log entry on one line.
    for (char c : std::string_view(s).substr(0, most_shown))
        text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return text + (s.size() > most_shown ? "...'" : "'");
}
}  // namespace

const std::array<key_definition, 19>& fixed_keys() { return fixed_key_table; }

// A linear search over 19 rows. The pointer leads into the constant table, so the caller does not
// own it. Family keys such as "12_star1" have no row and give nullptr.
const key_definition* find_fixed_key(std::string_view key) {
    for (auto& d : fixed_key_table)
        if (d.key == key) return &d;
    return nullptr;
}

std::string star_key(int level, int star) {
    // The range is checked only where asserts are compiled in; with NDEBUG a star of 4 would
    // simply yield "12_star4".
    assert(star >= 1 && star <= 3 && "star_key: a level has stars 1 to 3");
    return std::to_string(level) + "_star" + std::to_string(star);
}
std::string level_counter_key(int level) { return std::to_string(level) + "_counter"; }
// The trailing underscore is all that separates task 3, "3_counter_", from level 3, "3_counter".
std::string task_counter_key(int task) { return std::to_string(task) + "_counter_"; }
std::string skin_key(int skin) { return "button_" + std::to_string(skin); }

// Each list goes in one set_all: on a fresh store that is one sync for the lot, not one a key.
void write_home_defaults(pref_store& store) {
    std::vector<pref_store::entry> values;
    for (size_t i = 0; i < home_key_count; ++i) {
        add_default(store, fixed_key_table[i], values);
        // Tied to the coin row but outside add_default's test, so it is added even when "coin" is
        // already stored.
        if (fixed_key_table[i].key == keys::coin) values.emplace_back(skin_key(1), pref_value{pref_kind::int_kind, 1});
    }
    // The "button_1" entry is in the list on each call, so there is no empty case to test for
    // here.
    store.set_all(values);
}

void write_sound_defaults(pref_store& store) {
    std::vector<pref_store::entry> values;
    // Dereferenced without a null test because both sound keys have rows in the table; removing
    // either row would break this.
    add_default(store, *find_fixed_key(keys::music_manager), values);
    add_default(store, *find_fixed_key(keys::music_manager_bg), values);
    if (!values.empty()) store.set_all(values);
}

bool holds_valid_value(const key_definition& d, const pref_value& v) {
    // The kind goes first: an int 1 stored under a float switch is refused although the number
    // would fit.
    if (v.kind != d.kind) return false;
    switch (d.kind) {
        case pref_kind::int_kind: {
            const auto* i = std::get_if<int32_t>(&v.value);
            // Both ends are allowed: "level_number" takes 1 and 59 but refuses 0 and 60.
            return i && *i >= d.int_min && *i <= d.int_max;
        }
        case pref_kind::float_kind: {
            const auto* f = std::get_if<float>(&v.value);
            // Exact comparison is intended, as a switch has two states: for "music_manager_bg" 0
            // and 0.2f pass, while 0.5 or a NaN fails.
            return f && (*f == 0.f || *f == d.float_default);
        }
        case pref_kind::string_kind: {
            const auto* s = std::get_if<std::string>(&v.value);
            if (!s) return false;
            for (std::string_view allowed : d.string_values)
                if (!allowed.empty() && *s == allowed) return true;
            return false;
        }
    }
    return false;
}

void reset_impossible_values(pref_store& store) {
    // Walks the table and not the store, so setting a value inside the loop cannot upset the
    // iteration.
    for (const key_definition& d : fixed_key_table) {
        if (!d.has_default) continue;
        const auto it = store.entries().find(d.key);
        if (it == store.entries().end() || holds_valid_value(d, it->second)) continue;
        const pref_value fallback = default_value(d);
        // Taken before the set below replaces the entry.
        const std::string was = shown(it->second);
        switch (d.kind) {
            case pref_kind::int_kind: store.set_int(d.key, d.int_default); break;
            case pref_kind::float_kind: store.set_float(d.key, d.float_default); break;
            case pref_kind::string_kind: store.set_string(d.key, d.string_default); break;
        }
        // A stored coin of -5 is logged as "int -5" and reset to "int 0".
        log_line("prefs: \"" + std::string(d.key) + "\" held " + was + ", which the game never writes; reset to " +
                 shown(fallback));
    }
}

}  // namespace vb
