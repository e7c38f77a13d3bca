#pragma once
// The persistent key/value preference store: 32-bit ints, 32-bit floats and UTF-8 strings under
// string keys, kept in one SQLite file (prefs.sqlite3 in the data dir).
//
// Contract:
// - A key has one kind at a time; setting a key with another kind replaces it (kind and value).
// - Reading an absent key, or a key of another kind, yields the zero value: 0, 0.0f or "".
// - Every set is committed before it returns (WAL mode, synchronous=FULL), so a process killed
//   right after a set keeps the value. Reads are served from an in-memory copy kept current by
//   every set.
// - A file that is not a database, or is corrupt, is moved aside together with its -wal and -shm
//   files under "prefs.sqlite3.broken-YYYYMMDD-HHMMSS" (plus a counter if that name is taken);
//   one log line says so, and the store starts fresh. Never a crash.
// - A set that cannot be written (disk full, file gone) is logged once per failure kind and the
//   in-memory copy still takes the value, so the game goes on.
// - No key is ever deleted.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vb {

enum class pref_kind { int_kind, float_kind, string_kind };
const char* pref_kind_name(pref_kind k);  // "int", "float", "string"

struct pref_value {
    pref_kind kind = pref_kind::int_kind;
    std::variant<int32_t, float, std::string> value;
};

class pref_store {
public:
    // Opens (creating it if needed) the store file inside `data_dir`, which must exist and be
    // writable. Returns nullptr and fills `error` when the directory cannot be used at all.
    static std::unique_ptr<pref_store> open(const std::string& data_dir, std::string* error);
    // A store that lives only in memory (tests, benchmarks).
    static std::unique_ptr<pref_store> in_memory();
    ~pref_store();
    pref_store(const pref_store&) = delete;
    pref_store& operator=(const pref_store&) = delete;

    bool has_key(std::string_view key) const;
    int32_t get_int(std::string_view key) const;
    float get_float(std::string_view key) const;
    std::string get_string(std::string_view key) const;
    void set_int(std::string_view key, int32_t value);
    void set_float(std::string_view key, float value);
    void set_string(std::string_view key, std::string_view value);

    // Every key with its kind and value, sorted by key (for the state dump).
    const std::map<std::string, pref_value, std::less<>>& entries() const { return cache_; }
    // Path of the database file ("" for an in-memory store).
    const std::string& path() const { return path_; }

private:
    pref_store() = default;
    bool open_file(const std::string& file, std::string* error);
    bool load_all();
    void write(std::string_view key, const pref_value& v);
    void report_write_failure(std::string_view key, int rc, const std::string& message);
    void close_db();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string path_;
    std::map<std::string, pref_value, std::less<>> cache_;
    // Primary SQLite result codes of write failures already logged (one line per kind).
    std::vector<int> logged_write_failures_;
};

}  // namespace vb
