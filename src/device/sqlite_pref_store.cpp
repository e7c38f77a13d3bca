#include "device/sqlite_pref_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/log.h"

namespace vb {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kMemoryName = ":memory:";

constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";
constexpr const char* kSelectSql = "SELECT key, kind, value FROM prefs";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key,kind,value) VALUES(?,?,?) ON CONFLICT(key) DO UPDATE SET "
    "kind=excluded.kind, value=excluded.value";

// Where the file stands after one attempt at opening it.
enum class open_outcome {
    ok,
    unusable,  // not a database, corrupt, or a prefs table we cannot work with: move it aside
    failed,    // the file may be fine but we cannot get at it (locked, no space, read-only...)
};

bool is_corruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Keys come from the file too, and a control character in one would break the log into lines.
std::string printable(std::string_view text) {
    constexpr size_t kMax = 64;
    std::string out;
    for (char c : text.substr(0, kMax)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > kMax) out += "...";
    return out;
}

std::string column_string(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int bytes = sqlite3_column_bytes(stmt, col);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// Runs a fixed statement to the end. `first` receives the first column of the first row, which
// is all the pragmas we use ever report.
int run_fixed(sqlite3* db, const char* sql, std::string* first = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool have_first = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && !have_first) {
            *first = column_string(stmt, 0);
            have_first = true;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string timestamp_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &parts) == 0) return "00000000-000000";
    return buf;
}

bool path_taken(const std::string& p) {
    std::error_code ec;
    // symlink_status so that a dangling link still counts as taken: rename would replace it.
    return fs::exists(fs::symlink_status(p, ec));
}

// Renames `file` and whichever of its -wal/-shm siblings exist out of the way, keeping them for
// whoever wants to look at what went wrong, and logs the one line that says so.
bool move_aside(const std::string& file, const std::string& why, std::string* error) {
    const std::string base = file + ".broken-" + timestamp_now();
    std::string dest;
    for (int n = 0; n < 10000 && dest.empty(); ++n) {
        const std::string candidate = n == 0 ? base : base + "." + std::to_string(n);
        if (!path_taken(candidate) && !path_taken(candidate + "-wal") && !path_taken(candidate + "-shm"))
            dest = candidate;
    }
    if (dest.empty()) {
        *error = "could not find a free name to move the unusable " + file + " aside";
        return false;
    }

    std::error_code ec;
    fs::rename(file, dest, ec);
    if (ec) {
        *error = "could not move the unusable " + file + " (" + why + ") aside: " + ec.message();
        return false;
    }
    std::string moved_siblings;
    std::string sibling_trouble;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string sibling = file + suffix;
        if (!path_taken(sibling)) continue;
        fs::rename(sibling, dest + suffix, ec);
        if (ec) {
            // A stale -wal next to the new, empty file is harmless: SQLite discards it.
            sibling_trouble += std::string("; could not move ") + suffix + ": " + ec.message();
        } else {
            moved_siblings += moved_siblings.empty() ? " with its " : " and ";
            moved_siblings += suffix;
        }
    }
    log_line("prefs: " + file + " is unusable (" + why + "); moved it to " + dest + moved_siblings + sibling_trouble +
             "; starting with empty preferences");
    return true;
}

}  // namespace

std::unique_ptr<pref_store> sqlite_pref_store::open(const std::string& data_dir, std::string* error) {
    std::string scratch;
    if (!error) error = &scratch;
    error->clear();
    if (data_dir.empty()) {
        *error = "no preference directory given";
        return nullptr;
    }
    std::error_code ec;
    const fs::file_status st = fs::status(data_dir, ec);
    if (st.type() == fs::file_type::not_found) {
        *error = "preference directory " + data_dir + " does not exist";
        return nullptr;
    }
    if (ec) {
        *error = "cannot look at preference directory " + data_dir + ": " + ec.message();
        return nullptr;
    }
    if (!fs::is_directory(st)) {
        *error = "preference directory " + data_dir + " is not a directory";
        return nullptr;
    }
    // SQLite needs to create -wal and -shm files beside the database, so the directory itself
    // must be writable, not just an existing prefs file.
    if (::access(data_dir.c_str(), W_OK | X_OK) != 0) {
        *error = "preference directory " + data_dir + " is not writable: " + std::strerror(errno);
        return nullptr;
    }

    // Absolute, so a relative data dir cannot be mistaken for a "file:" URI or drift with the cwd.
    fs::path file = fs::path(data_dir) / kFileName;
    fs::path absolute = fs::absolute(file, ec);
    if (!ec) file = absolute;

    std::unique_ptr<sqlite_pref_store> store(new sqlite_pref_store());
    store->path_ = file.string();
    if (!store->open_file(store->path_, error)) return nullptr;
    return store;
}

sqlite_pref_store::~sqlite_pref_store() { close_db(); }

void sqlite_pref_store::close_db() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool sqlite_pref_store::open_file(const std::string& file, std::string* error) {
    const bool on_disk = file != kMemoryName;

    auto attempt = [&](std::string* why) -> open_outcome {
        close_db();
        cache_.clear();
        auto outcome_of = [&](int rc) {
            *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            return is_corruption(rc) ? open_outcome::unusable : open_outcome::failed;
        };

        int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return outcome_of(rc);
        sqlite3_extended_result_codes(db_, 1);
        // Until the file has proven healthy, closing must not checkpoint: that would fold a stale
        // -wal into a broken file and delete it, losing what we mean to keep aside.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // Another copy of the game may hold the write lock for a moment.
        sqlite3_busy_timeout(db_, 2000);
        if (on_disk && sqlite3_db_readonly(db_, "main") == 1) {
            *why = "the file is read-only";
            return open_outcome::failed;
        }

        std::string check;
        rc = run_fixed(db_, "PRAGMA quick_check", &check);
        if (rc != SQLITE_OK) return outcome_of(rc);
        if (check != "ok") {
            *why = "integrity check says: " + printable(check);
            return open_outcome::unusable;
        }

        // From here our own fixed SQL only fails on a healthy file when the table is laid out in
        // a way we cannot use, which is as unusable to us as corruption.
        auto layout_outcome = [&](int code) {
            const open_outcome o = outcome_of(code);
            return (code & 0xff) == SQLITE_ERROR ? open_outcome::unusable : o;
        };
        rc = run_fixed(db_, kCreateSql);
        if (rc != SQLITE_OK) return layout_outcome(rc);
        if (!load_all()) return layout_outcome(sqlite3_extended_errcode(db_));
        rc = sqlite3_prepare_v3(db_, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        if (rc != SQLITE_OK) return layout_outcome(rc);

        // Only now, so a file we end up moving aside is kept as it was found.
        std::string mode;
        rc = run_fixed(db_, "PRAGMA journal_mode=WAL", &mode);
        if (rc != SQLITE_OK) return outcome_of(rc);
        if (on_disk && mode != "wal")
            log_line("prefs: " + file + " cannot use WAL (journal mode is " + mode + "); saving anyway");
        rc = run_fixed(db_, "PRAGMA synchronous=FULL");
        if (rc != SQLITE_OK) return outcome_of(rc);

        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return open_outcome::ok;
    };

    for (int tries = 0;; ++tries) {
        std::string why;
        const open_outcome outcome = attempt(&why);
        if (outcome == open_outcome::ok) return true;
        close_db();
        cache_.clear();
        if (outcome == open_outcome::failed) {
            *error = "cannot open preferences " + file + ": " + why;
            return false;
        }
        if (!on_disk || tries > 0) {
            *error = "preferences " + file + " still unusable after starting fresh: " + why;
            return false;
        }
        if (!move_aside(file, why, error)) return false;
    }
}

bool sqlite_pref_store::load_all() {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, kSelectSql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
            log_line("prefs: skipping a row that has no key");
            continue;
        }
        std::string key = column_string(stmt, 0);
        const std::string kind = column_string(stmt, 1);
        const int type = sqlite3_column_type(stmt, 2);
        pref_value v;
        const char* wrong = nullptr;
        if (kind == "int") {
            const sqlite3_int64 i = sqlite3_column_int64(stmt, 2);
            if (type != SQLITE_INTEGER || i < std::numeric_limits<int32_t>::min() ||
                i > std::numeric_limits<int32_t>::max()) {
                wrong = "value is not a 32-bit int";
            } else {
                v = {pref_kind::int_kind, static_cast<int32_t>(i)};
            }
        } else if (kind == "float") {
            const double d = sqlite3_column_double(stmt, 2);
            // Narrowing a finite double beyond float range is undefined, so refuse it outright.
            if (type != SQLITE_FLOAT || (std::isfinite(d) && std::fabs(d) > FLT_MAX)) {
                wrong = "value is not a 32-bit float";
            } else {
                v = {pref_kind::float_kind, static_cast<float>(d)};
            }
        } else if (kind == "string") {
            if (type != SQLITE_TEXT) {
                wrong = "value is not text";
            } else {
                v = {pref_kind::string_kind, column_string(stmt, 2)};
            }
        } else {
            log_line("prefs: skipping \"" + printable(key) + "\": unknown kind '" + printable(kind) + "'");
            continue;
        }
        if (wrong) {
            log_line("prefs: skipping \"" + printable(key) + "\" (" + kind + "): " + wrong);
            continue;
        }
        cache_.insert_or_assign(std::move(key), std::move(v));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

void sqlite_pref_store::persist(std::string_view key, const pref_value& v) {
    if (!upsert_) return;  // an in-memory store that never got a database
    // In WAL mode SQLite happily keeps writing to a file that was deleted or replaced under it,
    // so every later set would vanish silently; ask about it first (one stat, cheap next to the
    // fsync that follows).
    int moved = 0;
    if (!path_.empty() && sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
        report_write_failure(key, SQLITE_READONLY_DBMOVED, "the file was deleted or replaced");
        return;
    }
    sqlite3_reset(upsert_);
    int rc = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(upsert_, 2, pref_kind_name(v.kind), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
        if (const auto* i = std::get_if<int32_t>(&v.value)) {
            rc = sqlite3_bind_int64(upsert_, 3, *i);
        } else if (const auto* f = std::get_if<float>(&v.value)) {
            rc = sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
        } else if (const auto* s = std::get_if<std::string>(&v.value)) {
            rc = sqlite3_bind_text64(upsert_, 3, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    sqlite3_reset(upsert_);
    // Drop our copies of the key and value now rather than at the next set.
    sqlite3_clear_bindings(upsert_);
    if (rc != SQLITE_DONE) report_write_failure(key, rc, message);
}

void sqlite_pref_store::report_write_failure(std::string_view key, int rc, const std::string& message) {
    // A full disk fails every set the same way; one line per kind of trouble is enough to
    // diagnose it without flooding the log once a second from a settings slider.
    const int kind_of_failure = rc & 0xff;
    for (int logged : logged_write_failures_)
        if (logged == kind_of_failure) return;
    logged_write_failures_.push_back(kind_of_failure);
    log_line("prefs: could not save \"" + printable(key) + "\" to " + path_ + " (" + message +
             "); keeping it for this session only");
}

}  // namespace vb
