#include "saved/saved_keys.h"

#include <cassert>

namespace vb {

namespace {
constexpr key_definition int_key(std::string_view k, int d) { return {k, pref_kind::int_kind, d, 0.f, {}, true}; }

const std::array<key_definition, 19> fixed_key_table = {{
    {keys::level, pref_kind::string_kind, 0, 0.f, keys::mode_arcade, true},
    int_key(keys::level_number, 1),
    int_key(keys::level_best_score, 0),
    int_key(keys::coin_slider, 0),
    int_key(keys::coin, 0),
    int_key(keys::ball_manager, 1),
    int_key(keys::clicked_btn, 1),
    int_key(keys::brick_score_reducer, 3),
    int_key(keys::ten_ball_add, 3),
    int_key(keys::coin_slider_task, 1),
    int_key(keys::total_stars, 0),
    int_key(keys::achievements[0], 0),
    int_key(keys::achievements[1], 0),
    int_key(keys::achievements[2], 0),
    int_key(keys::achievements[3], 0),
    int_key(keys::achievements[4], 0),
    {keys::music_manager, pref_kind::float_kind, 0, 1.f, {}, true},
    {keys::music_manager_bg, pref_kind::float_kind, 0, 0.2f, {}, true},
    {keys::services_check, pref_kind::int_kind, 0, 0.f, {}, false},
}};

constexpr size_t home_key_count = 16;  // the first 16 rows, in writing order

void write_default(pref_store& store, const key_definition& d) {
    if (store.has_key(d.key)) return;
    switch (d.kind) {
        case pref_kind::int_kind: store.set_int(d.key, d.int_default); break;
        case pref_kind::float_kind: store.set_float(d.key, d.float_default); break;
        case pref_kind::string_kind: store.set_string(d.key, d.string_default); break;
    }
}
}  // namespace

const std::array<key_definition, 19>& fixed_keys() { return fixed_key_table; }

const key_definition* find_fixed_key(std::string_view key) {
    for (auto& d : fixed_key_table)
        if (d.key == key) return &d;
    return nullptr;
}

std::string star_key(int level, int star) {
    assert(star >= 1 && star <= 3 && "star_key: a level has stars 1 to 3");
    return std::to_string(level) + "_star" + std::to_string(star);
}
std::string level_counter_key(int level) { return std::to_string(level) + "_counter"; }
std::string task_counter_key(int task) { return std::to_string(task) + "_counter_"; }
std::string skin_key(int skin) { return "button_" + std::to_string(skin); }

void write_home_defaults(pref_store& store) {
    for (size_t i = 0; i < home_key_count; ++i) {
        write_default(store, fixed_key_table[i]);
        if (fixed_key_table[i].key == keys::coin) store.set_int(skin_key(1), 1);
    }
}

void write_sound_defaults(pref_store& store) {
    write_default(store, *find_fixed_key(keys::music_manager));
    write_default(store, *find_fixed_key(keys::music_manager_bg));
}

}  // namespace vb
