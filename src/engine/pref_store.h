#pragma once
// The key/value preference store the game reads and writes: 32-bit ints, 32-bit floats and
// UTF-8 strings under string keys. This class keeps them in memory; the device layer's
// sqlite_pref_store (device/sqlite_pref_store.h) makes them persistent in one SQLite file
// (prefs.sqlite3 in the data dir).
//
// Contract (of every store):
// - A key has one kind at a time; setting a key with another kind replaces it (kind and value).
// - Reading an absent key, or a key of another kind, yields the zero value: 0, 0.0f or "".
// - Reads are served from an in-memory copy kept current by every set; a persistent store
//   writes each set through persist() before the copy takes it.
// - A set that cannot be persisted is the store's own business (logged there): the in-memory
//   copy still takes the value, so the game goes on.
// - No key is ever deleted.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vb {

enum class pref_kind { int_kind, float_kind, string_kind };
const char* pref_kind_name(pref_kind k);  // "int", "float", "string"

struct pref_value {
    pref_kind kind = pref_kind::int_kind;
    std::variant<int32_t, float, std::string> value;
};

class pref_store {
public:
    // A store that lives only in memory (tests, benchmarks, a run with no data dir).
    static std::unique_ptr<pref_store> in_memory();
    virtual ~pref_store() = default;
    pref_store(const pref_store&) = delete;
    pref_store& operator=(const pref_store&) = delete;

    bool has_key(std::string_view key) const;
    int32_t get_int(std::string_view key) const;
    float get_float(std::string_view key) const;
    std::string get_string(std::string_view key) const;
    void set_int(std::string_view key, int32_t value);
    void set_float(std::string_view key, float value);
    void set_string(std::string_view key, std::string_view value);
    // Sets every (key, value) of `values`, in order, as the set_* calls would one by one; a
    // persistent store writes them in one go (sqlite_pref_store: one transaction, one sync, and
    // a process killed before it returns keeps all of them or none). For the defaults written
    // at start, which would otherwise cost one sync each on a fresh store.
    using entry = std::pair<std::string, pref_value>;
    void set_all(const std::vector<entry>& values);

    // Every key with its kind and value, sorted by key (for the state dump).
    const std::map<std::string, pref_value, std::less<>>& entries() const { return cache_; }
    // Path of the file behind the store ("" for an in-memory store).
    const std::string& path() const { return path_; }

protected:
    pref_store() = default;
    // Called by every set, before the in-memory copy takes the value.
    virtual void persist(std::string_view, const pref_value&) {}
    // Called by set_all, before the in-memory copy takes the values: by default, persist() each.
    virtual void persist_all(const std::vector<entry>& values);

    std::string path_;
    std::map<std::string, pref_value, std::less<>> cache_;

private:
    void remember(std::string_view key, pref_value v);
};

}  // namespace vb
