/*
 * Checks how saved keys get their defaults, how impossible values are put back, and how key names
 * are built. Most tests fill a fresh in-memory store, call one of the writers or the reset, and
 * compare what each key then holds as text made by shown(). One test goes through a real SQLite
 * file instead, since the order of its rows is part of what is checked. Entry counts stand beside
 * the value checks, so a key written by mistake fails a test even though no line names it.
 */
#include "saved/saved_keys.h"

#include "device/sqlite_pref_store.h"
#include "engine/log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// What a key holds, as text: "int 3", "float 0.2", "string no".
std::string shown(const vb::pref_store& store, std::string_view key) {
    // A missing key gives the text "absent" and not a failure, so a mismatch prints as a readable
    // difference in the calling EXPECT_EQ.
    auto it = store.entries().find(key);
    if (it == store.entries().end()) return "absent";
    const vb::pref_value& v = it->second;
    switch (v.kind) {
        case vb::pref_kind::int_kind: return "int " + std::to_string(std::get<int32_t>(v.value));
        case vb::pref_kind::float_kind: {
            char buf[32];
            // %g keeps six significant digits, so 0.2f, which widens to about 0.200000003, prints
            // as "0.2" and can be compared with a plain literal.
            std::snprintf(buf, sizeof buf, "float %g", static_cast<double>(std::get<float>(v.value)));
            return buf;
        }
        case vb::pref_kind::string_kind: return "string " + std::get<std::string>(v.value);
    }
    // Reached only when the kind is none of the three above; the text matches no expected value,
    // so the comparison fails.
    return "?";
}

// A key and the text that shown() must give for it, kind included: "int 3" and "string 3" are
// different results.
struct key_value {
    const char* key;
    const char* value;
};

// The first-run values of the home scene, in the order it writes them.
const key_value home_defaults[] = {
    {"level", "string no"},
    {"level_number", "int 1"},
    {"level_best_score", "int 0"},
    {"coin_slider", "int 0"},
    {"coin", "int 0"},
    {"button_1", "int 1"},
    {"ball_manager", "int 1"},
    {"clicked_btn", "int 1"},
    {"brick_score_reducer", "int 3"},
    {"10_ball_add", "int 3"},
    {"coin_slider_task", "int 1"},
    {"Total_Stars", "int 0"},
    {"Achievement1", "int 0"},
    {"Achievement2", "int 0"},
    {"Achievement3", "int 0"},
    {"Achievement4", "int 0"},
    {"Achievement5", "int 0"},
};

TEST(saved_keys, home_defaults_fill_an_empty_store_with_every_key_in_order) {
    // mkdtemp replaces the X's in place, so this has to be a writable array; the folder name it
    // returns points into it.
    char pattern[] = "/tmp/vb_keys_XXXXXX";
    const char* dir = mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    std::string error;
    auto store = vb::sqlite_pref_store::open(dir, &error);
    ASSERT_NE(store, nullptr) << error;
    vb::write_home_defaults(*store);

    std::vector<std::string> expected_order;
    for (const key_value& kv : home_defaults) {
        EXPECT_EQ(shown(*store, kv.key), kv.value) << kv.key;
        expected_order.push_back(kv.key);
    }
    // Nothing else: the sound keys and the services check belong to others.
    EXPECT_EQ(store->entries().size(), std::size(home_defaults));
    // The path is copied out first because reset() destroys the store. Closing it before the
    // second connection opens means the rows below are read from the file itself.
    const std::string file = store->path();
    store.reset();

    // The table keeps rows in the order they were first written.
    std::vector<std::string> written_order;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key FROM prefs ORDER BY rowid", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        written_order.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // The statement must be finalized before the close: sqlite3_close refuses with SQLITE_BUSY
    // while one is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
    // Comparing whole vectors catches a missing or an extra row as well as a wrong order.
    EXPECT_EQ(written_order, expected_order);
}

// button_1 is the exception among the planted keys: it goes in as 0 and must come out as 1, while
// coin keeps its 250.
TEST(saved_keys, home_defaults_never_overwrite_but_always_grant_the_first_skin) {
    auto store = vb::pref_store::in_memory();
    store->set_int("coin", 250);
    store->set_string("level", "yes");
    store->set_int("Achievement3", 1);
    store->set_int("button_1", 0);
    store->set_string("level_number", "7");  // even a key of an unexpected kind stays as it is
    store->set_float("music_manager", 0.f);
    vb::write_home_defaults(*store);
    vb::write_home_defaults(*store);  // every visit of the home scene

    const key_value kept[] = {
        {"coin", "int 250"},          {"level", "string yes"}, {"Achievement3", "int 1"},
        {"level_number", "string 7"}, {"button_1", "int 1"},   {"brick_score_reducer", "int 3"},
        {"music_manager", "float 0"},
    };
    for (const key_value& kv : kept) EXPECT_EQ(shown(*store, kv.key), kv.value) << kv.key;
    // Five of the six planted keys are among the 17 home defaults; music_manager is not, so 18
    // entries are expected. The second call must add none.
    EXPECT_EQ(store->entries().size(), std::size(home_defaults) + 1);
}

TEST(saved_keys, sound_defaults_fill_only_the_two_volumes) {
    auto store = vb::pref_store::in_memory();
    vb::write_sound_defaults(*store);
    EXPECT_EQ(shown(*store, "music_manager"), "float 1");
    EXPECT_EQ(shown(*store, "music_manager_bg"), "float 0.2");
    EXPECT_EQ(store->entries().size(), 2u);

    // A player who switched the sound off keeps it off.
    store->set_float("music_manager", 0.f);
    // Zero has to count as a stored value. A writer that tested the value and not the key's
    // presence would turn the sound back on here.
    store->set_float("music_manager_bg", 0.f);
    vb::write_sound_defaults(*store);
    EXPECT_EQ(shown(*store, "music_manager"), "float 0");
    EXPECT_EQ(shown(*store, "music_manager_bg"), "float 0");
}

// The kind and the type held must agree, because shown() picks its std::get by the kind and a
// mismatch would throw.
vb::pref_value int_value(int32_t v) { return {vb::pref_kind::int_kind, v}; }
vb::pref_value float_value(float v) { return {vb::pref_kind::float_kind, v}; }
vb::pref_value string_value(const char* v) { return {vb::pref_kind::string_kind, std::string(v)}; }

void plant(vb::pref_store& store, std::string_view key, const vb::pref_value& v) {
    if (const auto* i = std::get_if<int32_t>(&v.value)) store.set_int(key, *i);
    if (const auto* f = std::get_if<float>(&v.value)) store.set_float(key, *f);
    if (const auto* s = std::get_if<std::string>(&v.value)) store.set_string(key, *s);
}

TEST(saved_keys, values_the_game_never_writes_are_reset_to_their_default_one_line_each) {
    struct row {
        const char* key;
        vb::pref_value planted;
        const char* after;
        bool reset;  // one log line for it
    };
    // Several rows sit on both sides of a limit: level_number 60 is reset and 59 stays,
    // brick_score_reducer -1 is reset and 0 stays. The NaN row matters because NaN compares false
    // with everything, so a check made only of "too small" and "too large" would let it through.
    const row rows[] = {
        {"coin", int_value(-5), "int 0", true},
        {"ball_manager", int_value(999), "int 1", true},
        {"clicked_btn", int_value(0), "int 1", true},
        {"level", string_value("garbage"), "string no", true},
        {"level_number", int_value(60), "int 1", true},
        {"coin_slider_task", int_value(7), "int 1", true},
        {"Achievement3", int_value(2), "int 0", true},
        {"brick_score_reducer", int_value(-1), "int 3", true},
        {"10_ball_add", string_value("3"), "int 3", true},  // the wrong kind
        {"Total_Stars", float_value(2.f), "int 0", true},
        {"coin_slider", int_value(-100), "int 0", true},
        {"level_best_score", int_value(std::numeric_limits<int32_t>::min()), "int 0", true},
        {"music_manager", float_value(0.5f), "float 1", true},
        {"music_manager_bg", float_value(std::nanf("")), "float 0.2", true},
        // What the game can write stays as it is.
        {"Achievement1", int_value(1), "int 1", false},
        {"Achievement2", int_value(0), "int 0", false},
        {"level_best_score", int_value(0), "int 0", false},
        {"Total_Stars", int_value(150), "int 150", false},
        {"coin_slider", int_value(12345), "int 12345", false},
        {"clicked_btn", int_value(10), "int 10", false},
        {"coin_slider_task", int_value(6), "int 6", false},
        {"level_number", int_value(59), "int 59", false},
        {"brick_score_reducer", int_value(0), "int 0", false},
        {"10_ball_add", int_value(250), "int 250", false},
        {"coin", int_value(std::numeric_limits<int32_t>::max()), "int 2147483647", false},
        {"level", string_value("100_level"), "string 100_level", false},
        {"music_manager", float_value(0.f), "float 0", false},
        {"music_manager_bg", float_value(0.2f), "float 0.2", false},
        // The services check has no default to go back to; nothing reads it.
        {"services_check", int_value(7), "int 7", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " -> " + r.after);
        auto store = vb::pref_store::in_memory();
        plant(*store, r.key, r.planted);
        store->set_int("12_star1", 5);  // families are not ours to judge here
        // The log outlives each row, so it is emptied after planting; the lines counted below then
        // come from this row's reset alone.
        vb::log().clear();
        vb::reset_impossible_values(*store);
        EXPECT_EQ(shown(*store, r.key), r.after);
        EXPECT_EQ(shown(*store, "12_star1"), "int 5");
        // The two are the planted key and 12_star1.
        EXPECT_EQ(store->entries().size(), 2u);  // absent keys stay absent for the default writers
        EXPECT_EQ(vb::log().lines().size(), r.reset ? 1u : 0u);
        // EXPECT_EQ does not stop the test, so the emptiness check keeps lines()[0] from reading
        // past an empty log.
        if (r.reset && !vb::log().lines().empty()) {
            const std::string_view line = vb::log().lines()[0];
            // The quotes are part of the search, so a line about "coin_slider" cannot pass for one
            // about "coin".
            EXPECT_NE(line.find(std::string("\"") + r.key + "\""), std::string::npos) << line;
            EXPECT_NE(line.find("which the game never writes; reset to"), std::string::npos) << line;
        }
    }
}

TEST(saved_keys, every_default_is_a_value_the_game_can_write) {
    for (const vb::key_definition& d : vb::fixed_keys()) {
        // Neither writer is expected to fill a key without a default, so looking it up below would
        // fail.
        if (!d.has_default) continue;
        SCOPED_TRACE(std::string(d.key));
        auto store = vb::pref_store::in_memory();
        vb::write_home_defaults(*store);
        vb::write_sound_defaults(*store);
        const auto it = store->entries().find(d.key);
        // Must be an ASSERT, since the iterator is dereferenced next. It also ties the two lists
        // together: a definition with a default that neither writer stores fails here.
        ASSERT_NE(it, store->entries().end());
        EXPECT_TRUE(vb::holds_valid_value(d, it->second));
    }
}

TEST(saved_keys, family_keys_are_the_number_then_the_suffix) {
    struct row {
        std::string got;
        const char* want;
    };
    // The trailing underscore is what keeps a task's "3_counter_" apart from a level's counter
    // key, which ends in "_counter". Skin keys run the other way round, with the number last.
    const row rows[] = {
        {vb::star_key(12, 1), "12_star1"},       {vb::star_key(12, 2), "12_star2"},
        {vb::star_key(12, 3), "12_star3"},       {vb::level_counter_key(12), "12_counter"},
        {vb::star_key(1, 2), "1_star2"},         {vb::level_counter_key(59), "59_counter"},
        {vb::task_counter_key(3), "3_counter_"}, {vb::skin_key(4), "button_4"},
        {vb::skin_key(10), "button_10"},
    };
    for (const row& r : rows) EXPECT_EQ(r.got, r.want);
}

// Builds 59 * 4 level keys, 6 task keys and 10 skin keys, 252 in all, then adds the fixed ones.
TEST(saved_keys, no_two_keys_of_the_game_collide) {
    std::vector<std::string> all;
    for (int level = 1; level <= 59; ++level) {
        for (int star = 1; star <= 3; ++star) all.push_back(vb::star_key(level, star));
        all.push_back(vb::level_counter_key(level));
    }
    for (int task = 1; task <= 6; ++task) all.push_back(vb::task_counter_key(task));
    for (int skin = 1; skin <= 10; ++skin) all.push_back(vb::skin_key(skin));
    for (const vb::key_definition& d : vb::fixed_keys()) all.emplace_back(d.key);
    // A set drops repeats, so a single collision leaves it smaller than the list. That includes a
    // fixed key which one of the families also produces.
    const std::set<std::string> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size());
}

}  // namespace
