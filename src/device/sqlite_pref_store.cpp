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

constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";
constexpr const char* kSelectSql = "SELECT key, kind, value FROM prefs";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key,kind,value) VALUES(?,?,?) ON CONFLICT(key) DO UPDATE SET "
    "kind=excluded.kind, value=excluded.value";

// Companions of the database file that belong to it and travel with it when it is moved aside.
constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};

bool is_corruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The only results that say nothing about the file itself: another process holds it for a
// moment. Everything else SQLite can say at open means the file, as it stands, cannot be our
// store; even SQLITE_NOMEM, which a damaged record asking for a huge allocation gives. (Should
// memory really be short, the fresh file fails too, and the old one is put back.)
bool is_transient(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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

// A store file renamed out of the way, with whichever of its siblings went along.
struct set_aside_file {
    std::string original;
    std::string dest;
    std::vector<const char*> moved;  // suffixes moved with it
    std::string trouble;             // siblings that could not be moved, for the log line

    // "moved it to DEST with its -wal and -shm"
    std::string described() const {
        std::string text = "moved it to " + dest;
        for (size_t i = 0; i < moved.size(); ++i) text += std::string(i == 0 ? " with its " : " and ") + moved[i];
        return text + trouble;
    }
};

// Renames `file` and its siblings out of the way, keeping them for whoever wants to look at what
// went wrong. Logs nothing: the caller knows whether the fresh file that replaces it worked.
bool set_aside(const std::string& file, const std::string& why, set_aside_file* aside, std::string* error) {
    const std::string base = file + ".broken-" + timestamp_now();
    std::string dest;
    for (int n = 0; n < 10000 && dest.empty(); ++n) {
        const std::string candidate = n == 0 ? base : base + "." + std::to_string(n);
        bool free = !path_taken(candidate);
        for (const char* suffix : kSiblings) free = free && !path_taken(candidate + suffix);
        if (free) dest = candidate;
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
    *aside = {file, dest, {}, {}};
    for (const char* suffix : kSiblings) {
        const std::string sibling = file + suffix;
        if (!path_taken(sibling)) continue;
        fs::rename(sibling, dest + suffix, ec);
        if (ec) {
            // A stale -wal next to the new, empty file is harmless: SQLite discards it.
            aside->trouble += std::string("; could not move ") + suffix + ": " + ec.message();
        } else {
            aside->moved.push_back(suffix);
        }
    }
    return true;
}

// Removes a store file we just made, with its siblings.
void remove_store_files(const std::string& file) {
    std::error_code ec;
    fs::remove(file, ec);
    for (const char* suffix : kSiblings) fs::remove(file + suffix, ec);
}

// Undoes set_aside, so that a file we could not replace stays where the player left it.
void put_back(const set_aside_file& aside) {
    std::error_code ec;
    fs::rename(aside.dest, aside.original, ec);
    for (const char* suffix : aside.moved) fs::rename(aside.dest + suffix, aside.original + suffix, ec);
}

// The first object in the file that is not ours: a table, index, view or trigger of any other
// name than the prefs table (SQLite's own sqlite_* objects, such as our key index, aside).
constexpr const char* kForeignSql =
    "SELECT type || ' ' || name FROM sqlite_schema WHERE NOT (type = 'table' AND name = 'prefs') "
    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' LIMIT 1";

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

sqlite_pref_store::attempt_result sqlite_pref_store::attempt(const std::string& file, std::string* why) {
    close_db();
    cache_.clear();
    auto failed = [&](int rc) {
        *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return is_transient(rc) ? attempt_result::busy : attempt_result::unusable;
    };

    const bool fresh = !path_taken(file);
    int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_extended_result_codes(db_, 1);
    // A file made by this attempt has nothing to keep as found: it goes to WAL at once, so that
    // making its table is one WAL commit instead of a rollback journal's syncs and then the switch's.
    if (fresh) {
        run_fixed(db_, "PRAGMA journal_mode=WAL");
        run_fixed(db_, "PRAGMA synchronous=FULL");
    }
    // Until the file has proven healthy, closing must not checkpoint: that would fold a stale
    // -wal into a broken file and delete it, losing what we mean to keep aside.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another copy of the game may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        *why = "the file is read-only";
        return attempt_result::unusable;
    }

    // Someone else's database is left exactly as it is: nothing below may write to it.
    std::string foreign;
    rc = run_fixed(db_, kForeignSql, &foreign);
    if (rc != SQLITE_OK) return failed(rc);
    if (!foreign.empty()) {
        *why = "it is not a preferences file: it holds the " + printable(foreign);
        return attempt_result::unusable;
    }
    // The full check, not quick_check: a damaged index passes quick_check and then fails the
    // first write of its key. The store is a few pages, so this costs next to nothing.
    std::string check;
    rc = run_fixed(db_, "PRAGMA integrity_check", &check);
    if (rc != SQLITE_OK) return failed(rc);
    if (check != "ok") {
        *why = "integrity check says: " + printable(check);
        return attempt_result::unusable;
    }

    rc = run_fixed(db_, kCreateSql);
    if (rc != SQLITE_OK) return failed(rc);
    // Logged only once the file has proven usable: rows of a file we move aside do not matter.
    std::vector<std::string> notes;
    if (!load_all(&notes)) return failed(sqlite3_extended_errcode(db_));
    rc = sqlite3_prepare_v3(db_, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) return failed(rc);

    // A file can read well and still refuse every write (a header that asks for a newer SQLite to
    // write it, a -shm we may not write) or give back other values than it was given (a table
    // laid out unlike ours): write a few probe values, read them back and roll them away.
    rc = run_fixed(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return failed(rc);
    std::string trouble;
    rc = probe_round_trip(&trouble);
    const std::string message = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db_);
    const int rollback = run_fixed(db_, "ROLLBACK");
    if (rc != SQLITE_OK) {
        *why = message;
        return is_transient(rc) ? attempt_result::busy : attempt_result::unusable;
    }
    if (!trouble.empty()) {
        *why = trouble;
        return attempt_result::unusable;
    }
    if (rollback != SQLITE_OK) return failed(rollback);

    // Only now, so a file we end up moving aside is kept as it was found.
    std::string mode;
    rc = run_fixed(db_, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return failed(rc);
    if (mode != "wal")
        notes.push_back("prefs: " + file + " cannot use WAL (journal mode is " + mode + "); saving anyway");
    rc = run_fixed(db_, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    for (const std::string& note : notes) device_log_line(note);
    return attempt_result::ok;
}

bool sqlite_pref_store::open_file(const std::string& file, std::string* error) {
    const bool existed = path_taken(file);
    std::string why;
    attempt_result result = attempt(file, &why);
    if (result == attempt_result::ok) return true;
    close_db();
    cache_.clear();
    if (result == attempt_result::busy) {
        *error = "cannot open preferences " + file + ": " + why;
        return false;
    }
    if (!existed) {
        *error = "cannot create preferences " + file + ": " + why;
        return false;
    }

    set_aside_file aside;
    if (!set_aside(file, why, &aside, error)) return false;
    std::string why_fresh;
    result = attempt(file, &why_fresh);
    if (result == attempt_result::ok) {
        device_log_line("prefs: " + file + " is unusable (" + why + "); " + aside.described() +
                 "; starting with empty preferences");
        return true;
    }
    // The data dir cannot hold a new store either: that is the environment's fault, and the
    // player's file goes back where it was for a later run to deal with.
    close_db();
    cache_.clear();
    remove_store_files(file);
    put_back(aside);
    *error = "cannot create preferences " + file + " in place of the unusable one (" + why + "): " + why_fresh;
    return false;
}

namespace {

// Decodes one row of kSelectSql. Returns "" and fills `key` and `v`, or the log line that says
// why the row cannot be a value of ours.
std::string read_row(sqlite3_stmt* stmt, std::string* key, pref_value* v) {
    if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) return "prefs: skipping a row that has no key";
    *key = column_string(stmt, 0);
    const std::string kind = column_string(stmt, 1);
    const int type = sqlite3_column_type(stmt, 2);
    const char* wrong = nullptr;
    if (kind == "int") {
        const sqlite3_int64 i = sqlite3_column_int64(stmt, 2);
        if (type != SQLITE_INTEGER || i < std::numeric_limits<int32_t>::min() ||
            i > std::numeric_limits<int32_t>::max()) {
            wrong = "value is not a 32-bit int";
        } else {
            *v = {pref_kind::int_kind, static_cast<int32_t>(i)};
        }
    } else if (kind == "float") {
        const double d = sqlite3_column_double(stmt, 2);
        // Narrowing a finite double beyond float range is undefined, so refuse it outright.
        if (type != SQLITE_FLOAT || (std::isfinite(d) && std::fabs(d) > FLT_MAX)) {
            wrong = "value is not a 32-bit float";
        } else {
            *v = {pref_kind::float_kind, static_cast<float>(d)};
        }
    } else if (kind == "string") {
        if (type != SQLITE_TEXT) {
            wrong = "value is not text";
        } else {
            *v = {pref_kind::string_kind, column_string(stmt, 2)};
        }
    } else {
        return "prefs: skipping \"" + printable(*key) + "\": unknown kind '" + printable(kind) + "'";
    }
    if (wrong) return "prefs: skipping \"" + printable(*key) + "\" (" + kind + "): " + wrong;
    return {};
}

bool same_value(const pref_value& a, const pref_value& b) { return a.kind == b.kind && a.value == b.value; }

// Values that come back changed from a table that is laid out unlike ours: a declared type on
// the value column turns 0.0 into 0 or "012" into 12, one on the key column changes the key, a
// NOCASE key folds two keys into one, a CHECK refuses some value. The keys start with a control
// character, which no key of the game does.
struct probe_row {
    const char* key;
    pref_value value;
};
const probe_row kProbes[] = {
    {"\x01probe int", {pref_kind::int_kind, std::numeric_limits<int32_t>::min()}},
    {"\x01probe float", {pref_kind::float_kind, 0.f}},
    {"\x01probe fraction", {pref_kind::float_kind, 0.2f}},
    {"\x01probe text", {pref_kind::string_kind, std::string("012")}},
    {"\x01PROBE TEXT", {pref_kind::string_kind, std::string()}},
    {"012", {pref_kind::string_kind, std::string("x")}},
};

}  // namespace

bool sqlite_pref_store::load_all(std::vector<std::string>* skipped) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, kSelectSql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key;
        pref_value v;
        const std::string wrong = read_row(stmt, &key, &v);
        if (!wrong.empty()) {
            skipped->push_back(wrong);
            continue;
        }
        cache_.insert_or_assign(std::move(key), std::move(v));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

int sqlite_pref_store::probe_round_trip(std::string* why) {
    int rc = SQLITE_OK;
    for (const probe_row& p : kProbes)
        if ((rc = write_value(p.key, p.value)) != SQLITE_OK) return rc;
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);

    sqlite3_stmt* stmt = nullptr;
    if ((rc = sqlite3_prepare_v2(db_, kSelectSql, -1, &stmt, nullptr)) != SQLITE_OK) return rc;
    size_t found = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW && why->empty()) {
        std::string key;
        pref_value v;
        const bool readable = read_row(stmt, &key, &v).empty();
        for (const probe_row& p : kProbes) {
            if (key != p.key) continue;
            ++found;
            if (!readable || !same_value(v, p.value)) *why = "its prefs table changes the values written to it";
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return rc;
    if (why->empty() && found != std::size(kProbes)) *why = "its prefs table merges or loses keys written to it";
    return SQLITE_OK;
}

int sqlite_pref_store::write_value(std::string_view key, const pref_value& v) {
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
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void sqlite_pref_store::persist(std::string_view key, const pref_value& v) {
    if (!upsert_) return;  // no database any more: the values live in memory (logged when it went)
    // In WAL mode SQLite happily keeps writing to a file that was deleted or replaced under it,
    // so every later set would vanish silently; ask about it first (one stat, cheap next to the
    // fsync that follows).
    int moved = 0;
    if (!path_.empty() && sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
        report_write_failure(key, SQLITE_READONLY_DBMOVED, "the file was deleted or replaced");
        return;
    }
    const int rc = write_value(key, v);
    const std::string message = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db_);
    sqlite3_reset(upsert_);
    // Drop our copies of the key and value now rather than at the next set.
    sqlite3_clear_bindings(upsert_);
    if (rc == SQLITE_OK) return;
    if (is_corruption(rc) && replace_damaged_file(key, v, message)) return;
    report_write_failure(key, rc, message);
}

void sqlite_pref_store::persist_all(const std::vector<entry>& values) {
    int moved = 0;
    if (!upsert_ || values.size() < 2 ||
        (!path_.empty() && sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)) {
        pref_store::persist_all(values);
        return;
    }
    // One transaction, one sync for the lot.
    int rc = run_fixed(db_, "BEGIN IMMEDIATE");
    for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) rc = write_value(it->first, it->second);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (rc == SQLITE_OK) rc = run_fixed(db_, "COMMIT");
    if (rc == SQLITE_OK) return;
    if (!sqlite3_get_autocommit(db_)) run_fixed(db_, "ROLLBACK");
    // Whatever went wrong, the one-by-one sets know how to meet it: a damaged file moved aside
    // and replaced, a full disk logged once, the values kept for the session.
    pref_store::persist_all(values);
}

bool sqlite_pref_store::replace_damaged_file(std::string_view key, const pref_value& v, const std::string& why) {
    if (replaced_damaged_file_) return false;
    replaced_damaged_file_ = true;

    // Everything the game holds now, the value being set included, goes into the fresh file.
    auto values = std::move(cache_);
    values.insert_or_assign(std::string(key), v);
    // Kept as found: closing must not fold the -wal into the damaged file.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    close_db();

    auto session_only = [&](const std::string& trouble) {
        close_db();
        cache_ = std::move(values);
        device_log_line("prefs: " + path_ + " is damaged (" + why + ")" + trouble +
                 "; keeping preferences for this session only");
        return true;
    };
    set_aside_file aside;
    std::string error;
    if (!set_aside(path_, why, &aside, &error)) return session_only("; " + error);
    std::string why_fresh;
    if (attempt(path_, &why_fresh) != attempt_result::ok) {
        close_db();
        remove_store_files(path_);
        put_back(aside);
        return session_only("; no fresh file could be made in its place: " + why_fresh);
    }

    // One transaction: one sync for the lot, and a kill half-way leaves the fresh file empty
    // rather than half-filled.
    int rc = run_fixed(db_, "BEGIN IMMEDIATE");
    for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) rc = write_value(it->first, it->second);
    if (rc == SQLITE_OK) rc = run_fixed(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db_);
        return session_only("; " + aside.described() + "; could not write the fresh file: " + message);
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    cache_ = std::move(values);
    device_log_line("prefs: " + path_ + " is damaged (" + why + "); " + aside.described() +
             "; saved the current preferences into a fresh file");
    return true;
}

void sqlite_pref_store::report_write_failure(std::string_view key, int rc, const std::string& message) {
    // A full disk fails every set the same way; one line per kind of trouble is enough to
    // diagnose it without flooding the log once a second from a settings slider.
    const int kind_of_failure = rc & 0xff;
    for (int logged : logged_write_failures_)
        if (logged == kind_of_failure) return;
    logged_write_failures_.push_back(kind_of_failure);
    device_log_line("prefs: could not save \"" + printable(key) + "\" to " + path_ + " (" + message +
             "); keeping it for this session only");
}

}  // namespace vb
