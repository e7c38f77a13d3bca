#pragma once
// The preference store kept in one SQLite file (prefs.sqlite3 in the data dir).
//
// Contract (beyond pref_store's):
// - Every set is committed before it returns (WAL mode, synchronous=FULL), so a process killed
//   right after a set keeps the value. A set_all is one transaction: all of its values or none.
// - A file that exists but cannot be used as this store is moved aside together with its -wal,
//   -shm and -journal files under "prefs.sqlite3.broken-YYYYMMDD-HHMMSS" (plus a counter if that
//   name is taken), one log line says so, and the store starts fresh. That covers whatever SQLite
//   says at open or at the open checks (not a database, corrupt, an unsupported format, a header
//   that makes it read-only, a failing integrity_check, a prefs table that refuses our writes or
//   gives back other values than it was given) and a database of someone else's (any table or
//   other object besides ours), which is moved aside untouched.
//   Only a lock held by another process leaves the file where it is.
// - open() fails only when the data dir cannot hold a new store; a file moved aside for that
//   attempt is put back first, so the player's file is never lost to a full disk.
// - A set that finds the file corrupt (SQLITE_CORRUPT, SQLITE_NOTADB) moves it aside the same way
//   and writes every current value into a fresh file; one log line says so. This happens once
//   per session: after that, or if no fresh file can be made, the values live in memory only.
// - A set that cannot be written for any other reason (disk full, file gone) is logged once per
//   failure kind and the in-memory copy still takes the value, so the game goes on.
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
    // How one attempt at opening a file as the store ended.
    enum class attempt_result { ok, unusable, busy };

    sqlite_pref_store() = default;
    bool open_file(const std::string& file, std::string* error);
    attempt_result attempt(const std::string& file, std::string* why);
    // Fills the in-memory copy from the file; the rows it cannot use go to `skipped`, as log lines.
    bool load_all(std::vector<std::string>* skipped);
    int probe_round_trip(std::string* why);
    void persist(std::string_view key, const pref_value& v) override;
    void persist_all(const std::vector<entry>& values) override;
    int write_value(std::string_view key, const pref_value& v);
    bool replace_damaged_file(std::string_view key, const pref_value& v, const std::string& why);
    void report_write_failure(std::string_view key, int rc, const std::string& message);
    void close_db();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    // Set once a damaged file has been replaced during this session (or could not be).
    bool replaced_damaged_file_ = false;
    // Primary SQLite result codes of write failures already logged (one line per kind).
    std::vector<int> logged_write_failures_;
};

}  // namespace vb
