#pragma once
// Every preference key the game keeps, with its kind and its default, in one place.
//
// Scenes never pass objects to each other: what crosses a scene change goes through these keys.
// Every value is read and written at the moment of use; nothing is cached across scenes.
#include <array>
#include <limits>
#include <string>
#include <string_view>

#include "engine/pref_store.h"

namespace vb {

namespace keys {
inline constexpr std::string_view level = "level";  // "yes" level mode, "no" arcade, "100_level"
inline constexpr std::string_view level_number = "level_number";
inline constexpr std::string_view level_best_score = "level_best_score";
inline constexpr std::string_view coin = "coin";
inline constexpr std::string_view coin_slider = "coin_slider";
inline constexpr std::string_view coin_slider_task = "coin_slider_task";
inline constexpr std::string_view brick_score_reducer = "brick_score_reducer";
inline constexpr std::string_view ten_ball_add = "10_ball_add";
inline constexpr std::string_view ball_manager = "ball_manager";
inline constexpr std::string_view clicked_btn = "clicked_btn";
inline constexpr std::string_view total_stars = "Total_Stars";
inline constexpr std::array<std::string_view, 5> achievements = {"Achievement1", "Achievement2", "Achievement3",
                                                                 "Achievement4", "Achievement5"};
inline constexpr std::string_view music_manager = "music_manager";        // effects volume: 1 on, 0 off
inline constexpr std::string_view music_manager_bg = "music_manager_bg";  // music volume: 0.2 on, 0 off
// 1 when the start-up services check succeeded, 0 when it failed; nothing in the game reads it.
inline constexpr std::string_view services_check = "services_check";

// Values of "level".
inline constexpr std::string_view mode_level = "yes";
inline constexpr std::string_view mode_arcade = "no";
inline constexpr std::string_view mode_hundred = "100_level";
// Values of the key families.
inline constexpr std::string_view star_filled = "filled";
inline constexpr std::string_view level_clear = "clear";
}  // namespace keys

// Level numbers: level mode plays 1..50; hundred-balls mode draws one board of 51..59.
inline constexpr int first_hundred_level = 51;
inline constexpr int last_hundred_level = 59;

// One fixed key: its kind, the value written when it is absent (for keys written by the home
// scene or the sound manager; the services-check key has none), and the values the game can
// ever write to it. An int is valid in [int_min, int_max]; a float (a sound switch) only as 0
// (off) or its default (on), the two values the settings panel toggles between; a string only as
// one of string_values.
struct key_definition {
    std::string_view key;
    pref_kind kind;
    int int_default = 0;
    float float_default = 0.f;
    std::string_view string_default{};
    bool has_default = true;
    int int_min = 0;
    int int_max = std::numeric_limits<int>::max();
    std::array<std::string_view, 3> string_values{};
};

// The fixed keys in the order the home scene writes their defaults ("button_1" comes between
// "coin" and "ball_manager", written unconditionally), then the sound keys, then the
// services-check key.
const std::array<key_definition, 19>& fixed_keys();
const key_definition* find_fixed_key(std::string_view key);

// Key families: a decimal number (no leading zeros) followed by a fixed suffix.
// star_key(12, 1) = "12_star1"; level_counter_key(12) = "12_counter";
// task_counter_key(3) = "3_counter_"; skin_key(4) = "button_4".
std::string star_key(int level, int star);  // star 1..3
std::string level_counter_key(int level);
std::string task_counter_key(int task);
std::string skin_key(int skin);

// Written when the home scene starts: every absent key of the home list gets its default, in
// the fixed order, with "button_1" = 1 written every time between "coin" and "ball_manager".
void write_home_defaults(pref_store& store);
// Written when the sound manager starts: "music_manager" = 1, "music_manager_bg" = 0.2 if absent.
void write_sound_defaults(pref_store& store);

// True when `v` is a value the game could have written to the fixed key `d`, of the right kind.
bool holds_valid_value(const key_definition& d, const pref_value& v);
// Run once when the store is opened, before any scene: every fixed key with a default that holds
// a value the game never writes (coin -5, skin 999, level "garbage", a value of the wrong kind)
// is set to its default, with one log line per key. Absent keys stay absent for the writers above.
void reset_impossible_values(pref_store& store);

}  // namespace vb
