// A damaged or tampered preference store, met by the built game as a player's machine would
// hand it over: the launch goes on, and what happened is in the log a player or tester can see.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_game.h"

namespace fs = std::filesystem;

namespace {

using vb::testing::read_file;
using vb::testing::run_game;
using vb::testing::run_result;
using vb::testing::write_file;

// Opening creates the file if it is missing, which the photos row relies on after removing the
// store. The helper returns void because gtest's ASSERT macros leave a function with a bare
// return.
void run_sql(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // err is still null when the SQL succeeded, and sqlite3_free accepts null.
    sqlite3_free(err);
    sqlite3_close(db);
}

// Reads the whole file, changes one byte and writes it all back, so the length stays the same. An
// offset at or past the end stops here before anything is written.
void set_byte(const std::string& file, size_t offset, char value) {
    std::string bytes = read_file(file);
    ASSERT_GT(bytes.size(), offset);
    bytes[offset] = value;
    write_file(file, bytes);
}

class damaged_store_test : public vb::testing::scratch_folder_test {
protected:
    std::string data_dir() const { return root + "/data"; }
    std::string db() const { return data_dir() + "/prefs.sqlite3"; }
    std::string dump() const { return root + "/dump.json"; }

    // A fresh data dir holding the store a first visit of the home screen leaves behind.
    void make_store() {
        // Everything from an earlier row goes, moved-aside stores included, so each row damages a
        // store the game itself has just made.
        fs::remove_all(data_dir());
        fs::create_directory(data_dir());
        const run_result first = run_game({"--headless", "--frames", "30", "--scene", "home", "--data-dir", data_dir(),
                                           "--connectivity-url", "http://127.0.0.1:9/"});
        ASSERT_EQ(first.exit_code, 0) << first.output;
        ASSERT_TRUE(fs::exists(db()));
    }
    // Runs headless on whatever store is in the data dir, without resetting it. The dump lies
    // outside that folder, so it is not among the entries moved_aside() looks through.
    run_result launch(std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"--headless", "--frames",           "30",
                                         "--data-dir", data_dir(),           "--dump-state",
                                         dump(),       "--connectivity-url", "http://127.0.0.1:9/"};
        args.insert(args.end(), more.begin(), more.end());
        return run_game(args);
    }
    // A match must start at position 0 of the file name and include the ".broken-" part, so the
    // live prefs.sqlite3 does not count. The rest of the name is left open.
    bool moved_aside() const {
        for (const auto& entry : fs::directory_iterator(data_dir()))
            if (entry.path().filename().string().rfind("prefs.sqlite3.broken-", 0) == 0) return true;
        return false;
    }
};

TEST_F(damaged_store_test, a_damaged_store_never_stops_a_launch_and_the_dump_says_what_happened) {
    struct row {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the store's path as its argument.
        void (*damage)(const std::string& db);
        const char* logged;  // in the dump's log
    };
    const row rows[] = {
        {"schema format 5", [](const std::string& db) { set_byte(db, 47, 5); }, "unsupported file format"},
        {"write version 3 without WAL",
         [](const std::string& db) {
             run_sql(db, "PRAGMA journal_mode=DELETE");
             set_byte(db, 18, 3);
         },
         "readonly database"},
        {"random bytes", [](const std::string& db) { write_file(db, std::string(4096, '\x5a')); }, "not a database"},
        {"someone else's database",
         [](const std::string& db) {
             // With the store gone, run_sql starts a new, valid database, so this row tests
             // foreign contents and not broken bytes.
             fs::remove(db);
             run_sql(db, "CREATE TABLE photos(path TEXT)");
         },
         "holds the table photos"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        make_store();
        r.damage(db());
        const run_result res = launch({"--scene", "home"});
        EXPECT_EQ(res.exit_code, 0) << res.output;
        const std::string d = read_file(dump());
        // The path is checked up to ".broken-" only, as the ending is not fixed here.
        EXPECT_NE(d.find("moved it to " + db() + ".broken-"), std::string::npos) << d;
        EXPECT_NE(d.find(r.logged), std::string::npos) << d;
        EXPECT_TRUE(moved_aside());
        // The fresh store took the first run's defaults again.
        EXPECT_NE(d.find("\"coin\":{\"kind\":\"int\",\"value\":0}"), std::string::npos) << d;
    }
}

TEST_F(damaged_store_test, impossible_values_are_reset_before_the_play_scene_reads_them) {
    make_store();
    // The file stays a sound database; only three values are wrong: a negative count, a number out
    // of range and text that is no level.
    run_sql(db(),
            "UPDATE prefs SET value = -5 WHERE key = 'coin';"
            "UPDATE prefs SET value = 999 WHERE key = 'ball_manager';"
            "UPDATE prefs SET value = 'garbage' WHERE key = 'level';");
    const run_result res = launch({"--scene", "play"});
    ASSERT_EQ(res.exit_code, 0) << res.output;
    const std::string d = read_file(dump());
    // The first three parts are the values after the reset: -5 became 0, 999 became 1 and
    // 'garbage' became "no". The last three show that the log names each old value.
    for (const char* part :
         {"\"coin\":{\"kind\":\"int\",\"value\":0}", "\"ball_manager\":{\"kind\":\"int\",\"value\":1}",
          "\"level\":{\"kind\":\"string\",\"value\":\"no\"}", "held int -5", "held int 999", "held string 'garbage'"})
        EXPECT_NE(d.find(part), std::string::npos) << part << "\n" << d;
    // Bad values are replaced inside the store, so the file itself must not be moved away.
    EXPECT_FALSE(moved_aside());
}

TEST_F(damaged_store_test, in_a_window_the_lines_reach_stderr) {
    make_store();
    set_byte(db(), 47, 5);
    // A window on SDL's dummy drivers: no display or sound device needed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // There is no --headless and no dump here, so the message has to be found in the captured
    // output.
    const run_result res =
        run_game({"--frames", "3", "--data-dir", data_dir(), "--connectivity-url", "http://127.0.0.1:9/"});
    // The variables were set in the test process itself, so they are cleared before later tests
    // start the game.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(res.exit_code, 0) << res.output;
    EXPECT_NE(res.output.find("prefs: " + db() + " is unusable (unsupported file format); moved it to"),
              std::string::npos)
        << res.output;
}

}  // namespace
