#include "device/sqlite_pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace {

// A scratch data dir under /tmp that takes everything in it along when it goes.
class temp_dir {
public:
    temp_dir() {
        char pattern[] = "/tmp/vb_prefs_XXXXXX";
        if (const char* made = mkdtemp(pattern)) path_ = made;
    }
    ~temp_dir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string db() const { return file("prefs.sqlite3"); }

private:
    std::string path_;
};

std::unique_ptr<vb::pref_store> open_in(const temp_dir& dir) {
    std::string error;
    auto store = vb::sqlite_pref_store::open(dir.path(), &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

// Runs SQL straight against a file, bypassing the store, to plant or inspect what is on disk.
// Each row comes back as its columns joined with '|'.
std::vector<std::string> raw_sql(const std::string& file, const char* sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    auto collect = [](void* out, int n, char** values, char**) {
        std::string row;
        for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    EXPECT_EQ(sqlite3_exec(db, sql, collect, &rows, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
    return rows;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xff);
    return out;
}

// A real database with enough rows to span many pages, laid out like the store's own.
void write_big_db(const std::string& file) {
    raw_sql(file,
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
            "('int','float','string')), value NOT NULL);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO prefs SELECT 'key' || i, 'string', hex(randomblob(100)) FROM n;");
}

std::vector<std::string> broken_files(const temp_dir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.sqlite3.broken-", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t log_lines_mentioning(const std::string& needle) {
    const auto& lines = vb::log().lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                             [&](std::string_view l) { return l.find(needle) != std::string::npos; }));
}

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty()) << "mkdtemp failed";
        vb::log().clear();
    }
    temp_dir dir;
};

TEST_F(PrefStoreTest, ValuesRoundTripInMemoryAndAcrossReopen) {
    const std::string hostile = "x'); DROP TABLE prefs;--";
    const std::string utf8 = "Zoë — 東京 🏐";

    auto fill = [&](vb::pref_store& s) {
        s.set_int("min", INT32_MIN);
        s.set_int("max", INT32_MAX);
        s.set_float("volume", 0.2f);
        s.set_string("name", utf8);
        s.set_string(hostile, hostile);
        s.set_int("changes_kind", 7);
        s.set_string("changes_kind", "seven");
    };
    auto check = [&](const vb::pref_store& s) {
        EXPECT_EQ(s.get_int("min"), INT32_MIN);
        EXPECT_EQ(s.get_int("max"), INT32_MAX);
        EXPECT_EQ(s.get_float("volume"), 0.2f);  // exact: no float -> double -> float drift
        EXPECT_EQ(s.get_string("name"), utf8);
        EXPECT_EQ(s.get_string(hostile), hostile);
        EXPECT_EQ(s.get_string("changes_kind"), "seven");
        // Absent keys and keys of another kind both read as the zero value.
        EXPECT_EQ(s.get_int("changes_kind"), 0);
        EXPECT_EQ(s.get_float("name"), 0.0f);
        EXPECT_EQ(s.get_string("max"), "");
        EXPECT_FALSE(s.has_key("absent"));
        EXPECT_EQ(s.get_int("absent"), 0);
        EXPECT_EQ(s.get_float("absent"), 0.0f);
        EXPECT_EQ(s.get_string("absent"), "");
        EXPECT_EQ(s.entries().size(), 6u);
    };

    auto memory = vb::pref_store::in_memory();
    ASSERT_NE(memory, nullptr);
    fill(*memory);
    check(*memory);
    EXPECT_EQ(memory->path(), "");

    {
        auto store = open_in(dir);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->path(), dir.db());
        fill(*store);
        check(*store);
    }
    auto reopened = open_in(dir);
    ASSERT_NE(reopened, nullptr);
    check(*reopened);

    // The file itself must hold native SQLite types, so other tools read what the game meant.
    const std::map<std::string, std::string> sqlite_type = {{"int", "integer"}, {"float", "real"}, {"string", "text"}};
    const auto rows = raw_sql(dir.db(), "SELECT key, kind, typeof(value) FROM prefs ORDER BY key");
    ASSERT_EQ(rows.size(), reopened->entries().size());
    auto entry = reopened->entries().begin();
    for (const auto& row : rows) {
        const char* kind = vb::pref_kind_name(entry->second.kind);
        EXPECT_EQ(row, entry->first + "|" + kind + "|" + sqlite_type.at(kind));
        ++entry;
    }
    EXPECT_TRUE(vb::log().lines().empty());
}

TEST_F(PrefStoreTest, SetSurvivesTheProcessBeingKilled) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string error;
        auto store = vb::sqlite_pref_store::open(dir.path(), &error);
        char status = 'E';
        if (store) {
            store->set_int("best_round", 4242);
            store->set_string("ball_skin", "comet");
            // And a set_all's values, committed together.
            store->set_all({{"coin", {vb::pref_kind::int_kind, 30}}, {"volume", {vb::pref_kind::float_kind, 0.2f}}});
            status = 'K';
        }
        if (write(fds[1], &status, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    char status = 0;
    const ssize_t got = read(fds[0], &status, 1);
    close(fds[0]);
    kill(child, SIGKILL);
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_EQ(got, 1);
    ASSERT_EQ(status, 'K') << "child could not open the store";
    EXPECT_TRUE(WIFSIGNALED(wait_status));

    auto store = open_in(dir);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get_int("best_round"), 4242);
    EXPECT_EQ(store->get_string("ball_skin"), "comet");
    EXPECT_EQ(store->get_int("coin"), 30);
    EXPECT_EQ(store->get_float("volume"), 0.2f);
}

TEST_F(PrefStoreTest, DamagedFileIsMovedAsideAndStoreStartsFresh) {
    struct damage_case {
        const char* name;
        void (*make)(const std::string& db);
        bool moved_aside;
        bool stale_wal;  // plant a -wal beside it that must travel with it
    };
    const damage_case cases[] = {
        {"random bytes", [](const std::string& db) { write_file(db, random_bytes(8192, 1)); }, true, true},
        {"truncated db",
         [](const std::string& db) {
             write_big_db(db);
             fs::resize_file(db, fs::file_size(db) / 2);
         },
         true, false},
        {"zeroed header",
         [](const std::string& db) {
             write_big_db(db);
             std::string bytes = read_file(db);
             std::fill_n(bytes.begin(), 100, '\0');
             write_file(db, bytes);
         },
         true, false},
        // SQLite reads a zero-length file as a valid empty database: nothing to rescue.
        {"empty file", [](const std::string& db) { write_file(db, ""); }, false, false},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir here;
        ASSERT_FALSE(here.path().empty());
        c.make(here.db());
        const std::string wal_bytes = random_bytes(4096, 2);
        if (c.stale_wal) write_file(here.db() + "-wal", wal_bytes);
        vb::log().clear();

        {
            auto store = open_in(here);
            ASSERT_NE(store, nullptr);
            EXPECT_TRUE(store->entries().empty());
            store->set_int("lives", 3);
            EXPECT_EQ(store->get_int("lives"), 3);
        }

        const auto broken = broken_files(here);
        if (!c.moved_aside) {
            EXPECT_TRUE(broken.empty());
            EXPECT_TRUE(vb::log().lines().empty());
        } else {
            ASSERT_FALSE(broken.empty());
            const std::string& moved = broken.front();  // the main file sorts before its siblings
            EXPECT_EQ(vb::log().lines().size(), 1u);
            EXPECT_EQ(log_lines_mentioning(moved), 1u);
            const bool wal_moved = std::find(broken.begin(), broken.end(), moved + "-wal") != broken.end();
            EXPECT_EQ(wal_moved, c.stale_wal);
            if (wal_moved) {
                EXPECT_EQ(read_file(here.file(moved + "-wal")), wal_bytes);
            }
        }

        // The fresh file is healthy: reopening keeps the value and moves nothing more aside.
        auto again = open_in(here);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->get_int("lives"), 3);
        EXPECT_EQ(broken_files(here), broken);
    }
}

// A store the game made: "first" = 1, "coin" = 40, "name" = "zoe", checkpointed into the main
// file on close (WAL mode), or switched to a rollback journal when `wal` is false.
void write_game_store(const std::string& data_dir, bool wal) {
    {
        std::string error;
        auto store = vb::sqlite_pref_store::open(data_dir, &error);
        ASSERT_NE(store, nullptr) << error;
        store->set_int("first", 1);
        store->set_int("coin", 40);
        store->set_string("name", "zoe");
    }
    if (!wal) raw_sql(data_dir + "/prefs.sqlite3", "PRAGMA journal_mode=DELETE");
}

// Points the key index's entry for `key` at a row that does not exist, the way a torn or flipped
// byte would: quick_check still passes, integrity_check does not, and a write of `key` finds the
// file corrupt. The key's rowid must be a one-byte integer (2 to 127).
void point_index_entry_nowhere(const std::string& file, const std::string& key) {
    const auto root = raw_sql(file, "SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'");
    const auto page_size = raw_sql(file, "PRAGMA page_size");
    ASSERT_EQ(root.size(), 1u);
    ASSERT_EQ(page_size.size(), 1u);
    const size_t size = std::stoul(page_size[0]);
    const size_t page_start = (std::stoul(root[0]) - 1) * size;
    std::string bytes = read_file(file);
    // An index record: header size, serial type of the key, serial type of the rowid, key, rowid.
    const std::string cell = std::string(1, '\x03') + static_cast<char>(13 + 2 * key.size()) + '\x01' + key;
    const size_t at = bytes.find(cell, page_start);
    ASSERT_TRUE(at != std::string::npos && at < page_start + size) << "no index entry for " << key;
    bytes[at + cell.size()] = 99;  // the rowid
    write_file(file, bytes);
}

TEST_F(PrefStoreTest, AFileThatCannotBeOurStoreIsMovedAsideUntouchedAndReplaced) {
    struct damage_case {
        const char* name;
        bool wal;                                       // base file: WAL (the game's) or rollback journal
        std::vector<std::pair<size_t, uint8_t>> bytes;  // header bytes to change
        void (*craft)(const std::string& db);           // or a change made some other way
        const char* reason;                             // in the one log line
    };
    const damage_case cases[] = {
        {"schema format 5", true, {{47, 5}}, nullptr, "unsupported file format"},
        {"write version 3", false, {{18, 3}}, nullptr, "readonly"},
        {"read version 3", false, {{19, 3}}, nullptr, "not a database"},
        {"page size 0", true, {{16, 0}, {17, 0}}, nullptr, "not a database"},
        {"index entry points nowhere",
         true,
         {},
         [](const std::string& db) { point_index_entry_nowhere(db, "coin"); },
         "missing from index"},
        {"someone else's database",
         true,
         {},
         [](const std::string& db) {
             fs::remove(db);
             raw_sql(db, "CREATE TABLE photos(id INTEGER PRIMARY KEY, path TEXT); INSERT INTO photos VALUES (1, 'a')");
         },
         "holds the table photos"},
        {"our table and another",
         true,
         {},
         [](const std::string& db) { raw_sql(db, "CREATE TABLE notes(text TEXT)"); },
         "holds the table notes"},
        {"a trigger on our table",
         false,
         {},
         [](const std::string& db) {
             raw_sql(db, "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END");
         },
         "holds the trigger wipe"},
        // A record that makes SQLite ask for more memory than it will give (found by fuzzing).
        {"out of memory on a damaged record",
         true,
         {},
         [](const std::string& db) {
             write_file(db, read_file(VB_SOURCE_DIR "/tests/fuzz/corpus/store/nomem_on_open"));
         },
         "out of memory"},
        {"a value column that turns 0.0 into 0",
         true,
         {},
         [](const std::string& db) {
             fs::remove(db);
             // With a row it would skip: nothing but the one line about the file is logged.
             raw_sql(db,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NUMERIC NOT NULL);"
                     "INSERT INTO prefs VALUES ('odd', 'bool', 1)");
         },
         "changes the values written to it"},
        {"keys that ignore case",
         true,
         {},
         [](const std::string& db) {
             fs::remove(db);
             raw_sql(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY COLLATE NOCASE, kind TEXT NOT NULL, value NOT NULL)");
         },
         "its prefs table"},
        {"a check that refuses values",
         true,
         {},
         [](const std::string& db) {
             fs::remove(db);
             raw_sql(db,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL CHECK(value > 0))");
         },
         "CHECK constraint failed"},
        {"a prefs table we cannot write",
         true,
         {},
         [](const std::string& db) {
             fs::remove(db);
             raw_sql(db, "CREATE TABLE prefs(key TEXT, kind TEXT, value)");
         },
         "ON CONFLICT"},
    };

    auto run_case = [](const damage_case& c) {
        temp_dir here;
        ASSERT_FALSE(here.path().empty());
        write_game_store(here.path(), c.wal);
        if (c.craft) c.craft(here.db());
        if (!c.bytes.empty()) {
            std::string bytes = read_file(here.db());
            for (const auto& [offset, value] : c.bytes) bytes[offset] = static_cast<char>(value);
            write_file(here.db(), bytes);
        }
        const std::string damaged = read_file(here.db());
        vb::log().clear();

        {
            auto store = open_in(here);
            ASSERT_NE(store, nullptr);
            EXPECT_TRUE(store->entries().empty());
            store->set_int("lives", 3);
        }
        const auto broken = broken_files(here);
        ASSERT_FALSE(broken.empty());
        ASSERT_EQ(vb::log().lines().size(), 1u);
        EXPECT_NE(vb::log().lines()[0].find(broken.front()), std::string::npos) << vb::log().lines()[0];
        EXPECT_NE(vb::log().lines()[0].find(c.reason), std::string::npos) << vb::log().lines()[0];
        EXPECT_TRUE(read_file(here.file(broken.front())) == damaged) << "the moved file was changed";

        vb::log().clear();
        auto again = open_in(here);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->get_int("lives"), 3);
        EXPECT_EQ(broken_files(here), broken);
        EXPECT_TRUE(vb::log().lines().empty());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run_case(c);
    }
}

TEST_F(PrefStoreTest, CorruptionFoundByALaterSetMovesTheFileAsideAndKeepsEveryValue) {
    // The set that meets the damage: one value, or a set_all (one transaction) of several.
    struct first_write {
        const char* name;
        void (*write)(vb::pref_store&);
    };
    const first_write writes[] = {
        {"set_int", [](vb::pref_store& s) { s.set_int("coin", 41); }},
        {"set_all",
         [](vb::pref_store& s) {
             s.set_all({{"first", {vb::pref_kind::int_kind, 1}}, {"coin", {vb::pref_kind::int_kind, 41}}});
         }},
    };
    for (const first_write& w : writes) {
        SCOPED_TRACE(w.name);
        temp_dir dir;
        write_game_store(dir.path(), true);
        auto store = open_in(dir);
        ASSERT_NE(store, nullptr);
        // Damage the file under the open store, then make another connection commit (and stay
        // open, so that it cannot checkpoint on close): the store drops its page cache and reads
        // the damaged index at its next set.
        point_index_entry_nowhere(dir.db(), "coin");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dir.db().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "UPDATE prefs SET value = 2 WHERE key = 'first'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        vb::log().clear();

        w.write(*store);
        ASSERT_EQ(vb::log().lines().size(), 1u);
        const auto broken = broken_files(dir);
        ASSERT_FALSE(broken.empty());
        EXPECT_EQ(log_lines_mentioning(broken.front()), 1u);
        EXPECT_EQ(log_lines_mentioning("fresh file"), 1u);
        EXPECT_EQ(store->get_int("coin"), 41);
        store->set_int("coin", 42);
        store->set_string("skin", "comet");
        EXPECT_EQ(vb::log().lines().size(), 1u);
        store.reset();
        sqlite3_close(other);

        vb::log().clear();
        auto reopened = open_in(dir);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->get_int("first"), 1);  // what the game held, not the other connection's 2
        EXPECT_EQ(reopened->get_int("coin"), 42);
        EXPECT_EQ(reopened->get_string("name"), "zoe");
        EXPECT_EQ(reopened->get_string("skin"), "comet");
        EXPECT_EQ(reopened->entries().size(), 4u);
        EXPECT_EQ(broken_files(dir), broken);
        EXPECT_TRUE(vb::log().lines().empty());
    }
}

TEST_F(PrefStoreTest, AFileWeCannotReplaceStaysWhereItWas) {
    // A data dir that takes new names but not a byte of data (a full disk): the damaged file
    // cannot be replaced, so it must be back in place, and open() reports the environment.
    const std::string damaged = random_bytes(4096, 5);
    write_file(dir.db(), damaged);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(3);
        std::string error;
        auto store = vb::sqlite_pref_store::open(dir.path(), &error);
        _exit(store == nullptr && error.find(dir.db()) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(read_file(dir.db()) == damaged) << "the damaged file is not back in place";
    EXPECT_TRUE(broken_files(dir).empty());
}

TEST_F(PrefStoreTest, AFileLockedByAnotherProcessIsNeverMovedAside) {
    write_game_store(dir.path(), false);
    const std::string before = read_file(dir.db());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.db().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    std::string error;
    EXPECT_EQ(vb::sqlite_pref_store::open(dir.path(), &error), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(broken_files(dir).empty());
    EXPECT_TRUE(read_file(dir.db()) == before);
}

TEST_F(PrefStoreTest, RepeatedDamageNeverOverwritesAnEarlierBrokenCopy) {
    const std::string first = random_bytes(4096, 3);
    const std::string second = random_bytes(4096, 4);
    for (const std::string* bytes : {&first, &second}) {
        write_file(dir.db(), *bytes);
        ASSERT_NE(open_in(dir), nullptr);
    }
    const auto broken = broken_files(dir);
    ASSERT_EQ(broken.size(), 2u);
    std::vector<std::string> kept = {read_file(dir.file(broken[0])), read_file(dir.file(broken[1]))};
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
}

TEST_F(PrefStoreTest, RowsOfUnknownKindOrWrongTypeAreSkipped) {
    // An older or hand-edited file whose table lacks the kind check.
    raw_sql(dir.db(),
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL);"
            "INSERT INTO prefs VALUES ('good', 'int', 5), ('bool_kind', 'bool', 1),"
            " ('int_as_text', 'int', '5'), ('int_too_wide', 'int', 4294967296),"
            " ('float_as_int', 'float', 1), ('float_too_big', 'float', 1e300),"
            " ('string_as_blob', 'string', x'00ff');");
    auto store = open_in(dir);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get_int("good"), 5);
    EXPECT_EQ(store->entries().size(), 1u);
    EXPECT_EQ(vb::log().lines().size(), 6u);
    for (const char* key :
         {"bool_kind", "int_as_text", "int_too_wide", "float_as_int", "float_too_big", "string_as_blob"})
        EXPECT_EQ(log_lines_mentioning(std::string("\"") + key + "\""), 1u) << key;
    EXPECT_TRUE(broken_files(dir).empty());

    // A skipped key can be set again and then loads normally.
    store->set_float("float_as_int", 1.5f);
    store.reset();
    store = open_in(dir);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get_float("float_as_int"), 1.5f);
}

TEST_F(PrefStoreTest, FailedWriteIsLoggedOnceAndValueKeptForTheSession) {
    auto store = open_in(dir);
    ASSERT_NE(store, nullptr);
    // After a first write SQLite itself would go on writing to the deleted file without a word.
    store->set_int("coins", 9);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dir.db() + suffix);

    store->set_int("coins", 10);
    store->set_int("coins", 11);
    store->set_string("theme", "night");
    EXPECT_EQ(vb::log().lines().size(), 1u);
    EXPECT_EQ(store->get_int("coins"), 11);
    EXPECT_EQ(store->get_string("theme"), "night");
}

TEST_F(PrefStoreTest, UnusableDataDirIsRefused) {
    write_file(dir.file("plain_file"), "not a dir");
    for (const std::string& path : {dir.file("missing"), dir.file("plain_file")}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_EQ(vb::sqlite_pref_store::open(path, &error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

}  // namespace
