#pragma once
// The preference store kept in one SQLite file (prefs.sqlite3 in the data dir).
//
// Contract (beyond pref_store's):
// - Every set is committed before it returns (WAL mode, synchronous=FULL), so a process killed
//   right after a set keeps the value.
// - A file that is not a database, or is corrupt, is moved aside together with its -wal and -shm
//   files under "prefs.sqlite3.broken-YYYYMMDD-HHMMSS" (plus a counter if that name is taken);
//   one log line says so, and the store starts fresh. Never a crash.
// - A set that cannot be written (disk full, file gone) is logged once per failure kind and the
//   in-memory copy still takes the value, so the game goes on.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pref_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vb {

class sqlite_pref_store final : public pref_store {
public:
    // Opens (creating it if needed) the store file inside `data_dir`, which must exist and be
    // writable. Returns nullptr and fills `error` when the directory cannot be used at all.
    static std::unique_ptr<pref_store> open(const std::string& data_dir, std::string* error);
    ~sqlite_pref_store() override;

private:
    sqlite_pref_store() = default;
    bool open_file(const std::string& file, std::string* error);
    bool load_all();
    void persist(std::string_view key, const pref_value& v) override;
    void report_write_failure(std::string_view key, int rc, const std::string& message);
    void close_db();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    // Primary SQLite result codes of write failures already logged (one line per kind).
    std::vector<int> logged_write_failures_;
};

}  // namespace vb
