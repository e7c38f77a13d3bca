/*
 * Keeps typed preferences in one sorted map and answers reads straight from it. A single set
 * builds a tagged value, hands it to the virtual persist() and then moves it into the map through
 * remember(); set_all does the same for a batch through persist_all(). Nothing here locks the map,
 * so threads sharing a store need their own guard.
 */
#include "engine/pref_store.h"

namespace vb {

const char* pref_kind_name(pref_kind k) {
    switch (k) {
        case pref_kind::int_kind: return "int";
        case pref_kind::float_kind: return "float";
        case pref_kind::string_kind: return "string";
    }
    return "unknown";
}

// make_unique cannot reach the protected constructor, hence the plain new.
std::unique_ptr<pref_store> pref_store::in_memory() { return std::unique_ptr<pref_store>(new pref_store()); }

bool pref_store::has_key(std::string_view key) const { return cache_.find(key) != cache_.end(); }

int32_t pref_store::get_int(std::string_view key) const {
    const auto it = cache_.find(key);
    // Kinds are not converted: a key set to the float 2.5 reads as 0 here.
    if (it == cache_.end() || it->second.kind != pref_kind::int_kind) return 0;
    const auto* i = std::get_if<int32_t>(&it->second.value);
    return i ? *i : 0;
}

float pref_store::get_float(std::string_view key) const {
    const auto it = cache_.find(key);
    if (it == cache_.end() || it->second.kind != pref_kind::float_kind) return 0.0f;
    const auto* f = std::get_if<float>(&it->second.value);
    return f ? *f : 0.0f;
}

std::string pref_store::get_string(std::string_view key) const {
    const auto it = cache_.find(key);
    if (it == cache_.end() || it->second.kind != pref_kind::string_kind) return std::string();
    const auto* s = std::get_if<std::string>(&it->second.value);
    return s ? *s : std::string();
}

void pref_store::set_int(std::string_view key, int32_t value) {
    pref_value v{pref_kind::int_kind, value};
    // persist() must come first: the next line moves the value out of v.
    persist(key, v);
    remember(key, std::move(v));
}

void pref_store::set_float(std::string_view key, float value) {
    pref_value v{pref_kind::float_kind, value};
    persist(key, v);
    remember(key, std::move(v));
}

void pref_store::set_string(std::string_view key, std::string_view value) {
    pref_value v{pref_kind::string_kind, std::string(value)};
    persist(key, v);
    remember(key, std::move(v));
}

void pref_store::remember(std::string_view key, pref_value v) {
    // A key already held is found by its view: no key string is made for it.
    if (auto it = cache_.find(key); it != cache_.end())
        it->second = std::move(v);
    else
        cache_.emplace(std::string(key), std::move(v));
}

void pref_store::set_all(const std::vector<entry>& values) {
    persist_all(values);
    // A key repeated in `values` ends up with its last value, since insert_or_assign overwrites.
    for (const auto& [key, v] : values) cache_.insert_or_assign(key, v);
}

void pref_store::persist_all(const std::vector<entry>& values) {
    for (const auto& [key, v] : values) persist(key, v);
}

}  // namespace vb
