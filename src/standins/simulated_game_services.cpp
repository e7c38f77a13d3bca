/*
 * Turns achievement and score calls into SQL jobs for one worker thread and brings their results
 * back to the main thread as text. A call checks its arguments on the main thread, ask files the
 * callback under a fresh number, the job encodes its result behind that number, and answered finds
 * the callback again, which decodes the text. The jobs own the database handle; the sign-in state
 * and the waiting callbacks belong to the main thread. initialise must come first, then an
 * authenticate whose successful answer has arrived; until then reports are answered with false and
 * the screens stay closed.
 */
#include "standins/simulated_game_services.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/serial_worker.h"

namespace vb {

namespace {

// The client activated last, or null. The base destructor clears it only when it still points at
// the dying client, so destroying an older client leaves a newer one in place.
game_services_client* g_social = nullptr;

constexpr const char* database_file = "game_services.sqlite3";

// One prepared statement; every value goes in through a parameter.
class statement {
public:
    // A null database or SQL that does not compile leaves s_ null. The binds then do nothing and
    // row and run return false, so callers need no check of their own.
    statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
    }
    // Finalizing a null statement is a no-op in SQLite, so a failed prepare needs no special case.
    ~statement() { sqlite3_finalize(s_); }
    // Not copyable, because two copies would finalize the same handle.
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    bool ok() const { return s_ != nullptr; }
    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    // SQLITE_TRANSIENT makes SQLite copy the text, so v may be gone before the statement is
    // stepped.
    statement& bind(int i, const std::string& v) {
        if (s_) sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    statement& bind(int i, int64_t v) {
        if (s_) sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    statement& bind(int i, double v) {
        if (s_) sqlite3_bind_double(s_, i, v);
        return *this;
    }
    statement& bind_null(int i) {
        if (s_) sqlite3_bind_null(s_, i);
        return *this;
    }
    // Advances to the next result row. The column readers below may be used only after this has
    // returned true.
    bool row() { return s_ && sqlite3_step(s_) == SQLITE_ROW; }
    // For statements that give no rows: SQLITE_DONE is their success, and a failed constraint or a
    // null statement gives false.
    bool run() { return s_ && sqlite3_step(s_) == SQLITE_DONE; }
    int64_t int_at(int col) const { return sqlite3_column_int64(s_, col); }
    double real_at(int col) const { return sqlite3_column_double(s_, col); }
    // SQLite reads a NULL integer as 0, so a caller that must tell the two apart has to ask here.
    bool null_at(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    // The length comes from SQLite and not from a terminator, so text with a zero byte inside
    // keeps its full length. A NULL column gives "".
    std::string text_at(int col) const {
        const unsigned char* t = sqlite3_column_text(s_, col);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s_, col)))
                 : std::string();
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

// A NULL unlocked_at means the achievement is still locked. The key over leaderboard and score
// lets each value stand once per board, which report_score relies on to drop repeats. IF NOT
// EXISTS keeps the records of earlier runs.
constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS achievements("
    " id TEXT PRIMARY KEY, percent REAL NOT NULL DEFAULT 0, steps INTEGER NOT NULL DEFAULT 0, unlocked_at INTEGER);"
    "CREATE TABLE IF NOT EXISTS scores("
    " leaderboard TEXT NOT NULL, score INTEGER NOT NULL, reported_at INTEGER NOT NULL,"
    " PRIMARY KEY(leaderboard, score));";

// The answers as hand-off text (engine/hand_off.h), so a replay can give them again.
void encode(payload_writer& w, bool v) { w.add(static_cast<int64_t>(v ? 1 : 0)); }
// The count goes first, then the fields of each entry in a fixed order. The matching decode reads
// them in the same order, so the two must change together.
void encode(payload_writer& w, const std::vector<achievement_state>& all) {
    w.add(static_cast<int64_t>(all.size()));
    for (const achievement_state& a : all)
        w.add(a.id)
            .add(a.percent)
            .add(static_cast<int64_t>(a.steps))
            .add(static_cast<int64_t>(a.unlocked))
            .add(a.unlocked_at);
}
// Nested lists: the number of boards, then for each board its id, its number of rows and the rows
// as value and date.
void encode(payload_writer& w, const std::vector<leaderboard_state>& all) {
    w.add(static_cast<int64_t>(all.size()));
    for (const leaderboard_state& b : all) {
        w.add(b.id).add(static_cast<int64_t>(b.best.size()));
        for (const leaderboard_score& s : b.best) w.add(s.value).add(s.reported_at);
    }
}
// A count read from a payload: no more entries than its bytes could hold.
bool read_count(payload_reader& r, size_t payload_bytes, size_t& n) {
    int64_t v = 0;
    // The sign is tested before the cast to unsigned. A payload of 20 bytes may announce up to 20
    // entries; 21 is refused before any loop starts.
    if (!r.read(v) || v < 0 || static_cast<uint64_t>(v) > payload_bytes) return false;
    n = static_cast<size_t>(v);
    return true;
}
// The unnamed size is not needed here; it gives all the decode overloads one shape, so that ask
// can call them alike.
bool decode(payload_reader& r, size_t, bool& v) {
    int64_t b = 0;
    if (!r.read(b) || (b != 0 && b != 1)) return false;
    v = b == 1;
    return true;
}
// On false, the entries read so far stay in the list. The caller must then discard it, as ask
// does.
bool decode(payload_reader& r, size_t bytes, std::vector<achievement_state>& all) {
    size_t n = 0;
    if (!read_count(r, bytes, n)) return false;
    for (size_t i = 0; i < n; ++i) {
        achievement_state a;
        int64_t steps = 0, unlocked = 0;
        // Steps travel as 64 bits but are kept in 32. A value such as 2147483648 is refused here,
        // so the cast below cannot change it.
        if (!r.read(a.id) || !r.read(a.percent) || !r.read(steps) || !r.read(unlocked) || !r.read(a.unlocked_at) ||
            steps < INT32_MIN || steps > INT32_MAX)
            return false;
        a.steps = static_cast<int32_t>(steps);
        a.unlocked = unlocked != 0;
        all.push_back(std::move(a));
    }
    return true;
}
bool decode(payload_reader& r, size_t bytes, std::vector<leaderboard_state>& all) {
    size_t n = 0;
    if (!read_count(r, bytes, n)) return false;
    for (size_t i = 0; i < n; ++i) {
        leaderboard_state b;
        size_t rows = 0;
        // Each board's row count is held against the size of the whole payload, not against what
        // is left of it; a count that is still too large fails at the reads below.
        if (!r.read(b.id) || !read_count(r, bytes, rows)) return false;
        for (size_t k = 0; k < rows; ++k) {
            leaderboard_score s;
            if (!r.read(s.value) || !r.read(s.reported_at)) return false;
            b.best.push_back(s);
        }
        all.push_back(std::move(b));
    }
    return true;
}

bool registered(const std::vector<std::string>& ids, const std::string& id) {
    for (const std::string& r : ids)
        if (r == id) return true;
    return false;
}

}  // namespace

// --- the client's shared state ------------------------------------------------------------------

struct simulated_game_services::core : std::enable_shared_from_this<core> {
    engine* eng;
    // Never changed after construction, so the main thread and the worker may both read it without
    // a lock.
    const simulated_game_services_settings settings;
    game_services_screens* screens;
    const bool deterministic;
    std::string path;  // "" in memory

    // Main thread only.
    bool initialised = false;
    // Set only when a successful sign-in answer arrives, not when authenticate is called.
    bool signed_in = false;
    int sign_in_attempts = 0;

    // Worker only.
    sqlite3* db = nullptr;

    // Answers come back through one source, "services#N": "ASK VALUES" for the answer to ask
    // number ASK, "0 LINE" for a line for the log. `pending` holds the asks not answered yet.
    hand_off_port port;
    hand_off_address to_main;  // set once, before the worker has a job
    // Starts at 1 because number 0 marks log lines.
    uint64_t next_ask = 1;
    std::map<uint64_t, std::function<void(core&, const std::string&)>> pending;

    // Every job is a write the player expects to keep: shutting down runs what is queued.
    std::unique_ptr<serial_worker> worker = std::make_unique<serial_worker>(serial_worker::on_shutdown::finish_queued);

    // The path is built from the member, since the parameter s has already been moved from. It
    // stays empty without a directory, which open_database takes as a database in memory.
    core(engine& e, simulated_game_services_settings s, game_services_screens* sc)
        : eng(&e), settings(std::move(s)), screens(sc), deterministic(e.headless()) {
        if (!settings.database_dir.empty()) path = settings.database_dir + "/" + database_file;
        port = e.hand_offs().open("services", [this](const std::string& payload) { answered(payload); });
        to_main = port.address();
    }

    // Main thread end of every answer. For "7 1" the number is 7 and the rest "1", which goes to
    // callback 7. Text without a blank, or with something other than digits before it, is dropped,
    // and so is a number nobody waits for.
    void answered(const std::string& payload) {
        const size_t blank = payload.find(' ');
        uint64_t ask_number = 0;
        if (blank == std::string::npos ||
            std::from_chars(payload.data(), payload.data() + blank, ask_number).ptr != payload.data() + blank)
            return;
        const std::string rest = payload.substr(blank + 1);
        if (ask_number == 0) return log_line(rest);
        auto it = pending.find(ask_number);
        if (it == pending.end()) return;
        // The callback is moved out and its entry erased before it runs, because it may make a new
        // call that adds to pending. It also means that a number is answered once at most.
        auto answer = std::move(it->second);
        pending.erase(it);
        answer(*this, rest);
    }
    // The worker must be gone before the database closes: queued jobs hold a plain pointer to this
    // object and use db. For the same reason they need no shared ownership.
    ~core() {
        worker.reset();  // runs what is still queued, then joins
        if (db) sqlite3_close(db);
    }

    // Whole seconds since 1970. The reports call this on the main thread and hand the value to the
    // job, so a clock from the settings is not run on the worker.
    int64_t now() const {
        if (settings.clock) return settings.clock();
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // Runs `work` on the worker, then hands `answer(result)` to the main thread, where it runs
    // only if the client still exists.
    template <class R, class Work, class Answer>
    void ask(Work work, Answer answer) {
        // The number is taken and the callback filed before the replay test below. A replay thus
        // counts its calls as the recorded run did, and each recorded answer finds its callback.
        const uint64_t number = next_ask++;
        pending[number] = [answer = std::move(answer)](core& c, const std::string& text) mutable {
            R result{};
            payload_reader r(text);
            // Text that does not decode, or has something left over, is dropped without calling
            // the answer; the entry in pending is gone by then.
            if (decode(r, text.size(), result) && r.finished()) answer(c, std::move(result));
        };
        // A replay gives the recorded answer at its frame: the worker is not asked.
        if (eng->replaying()) return;
        const hand_off_address to = to_main;
        worker->post([to, number, work = std::move(work)]() mutable {
            payload_writer w;
            encode(w, work());
            to.post(std::to_string(number) + " " + w.str());
        });
        if (deterministic) worker->wait_idle();
    }
    // A report: `work` says whether the service took it; `done` hears so on the main thread.
    template <class Work>
    void report(Work work, done_fn done) {
        ask<bool>(std::move(work), [done = std::move(done)](core&, bool ok) {
            if (done) done(ok);
        });
    }
    // A refusal takes the same road as a real report, so done is not called from inside the
    // refused call, and the refusal uses up a number that a replay can match. It works before
    // initialise too, as the worker exists from construction.
    void refuse(done_fn done) {
        report([] { return false; }, std::move(done));
    }

    // --- worker side ----------------------------------------------------------------------------

    bool open_database() {
        // ":memory:" is SQLite's name for a database that lives only as long as its connection.
        const std::string file = path.empty() ? std::string(":memory:") : path;
        if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) ==
                SQLITE_OK &&
            sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        // The message is copied before the close, because its text belongs to the connection.
        // SQLite normally leaves a handle even after a failed open, and that handle must be closed
        // too.
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        db = nullptr;
        // The service goes on for this run without a file: nothing of it is worth stopping for.
        if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
            sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            // If memory fails as well, db stays null: every statement is then empty, reports
            // answer false and the reads give default entries.
            sqlite3_close(db);
            db = nullptr;
        }
        post_log("game services: cannot use " + file + " (" + why + "); records kept in memory for this run");
        return false;
    }
    // Called on the worker; number 0 makes answered write the line to the log on the main thread.
    void post_log(const std::string& line) { to_main.post("0 " + line); }

    // Reads the whole table first, then walks the registered ids, so the result has their order. A
    // stored id that is no longer registered is left out, and one never reported gets a default
    // entry that carries only its id.
    std::vector<achievement_state> read_achievements() const {
        std::map<std::string, achievement_state> stored;
        statement q(db, "SELECT id, percent, steps, unlocked_at FROM achievements");
        while (q.row()) {
            achievement_state a;
            a.id = q.text_at(0);
            a.percent = q.real_at(1);
            a.steps = static_cast<int32_t>(q.int_at(2));
            a.unlocked = !q.null_at(3);
            a.unlocked_at = a.unlocked ? q.int_at(3) : 0;
            stored[a.id] = a;
        }
        std::vector<achievement_state> out;
        for (const std::string& id : settings.achievements) {
            auto it = stored.find(id);
            if (it != stored.end()) {
                out.push_back(it->second);
            } else {
                out.emplace_back();
                out.back().id = id;
            }
        }
        return out;
    }
    // One query per board, highest score first. A board without scores still appears, with an
    // empty list. SQLite takes a negative LIMIT as no limit.
    std::vector<leaderboard_state> read_leaderboards() const {
        std::vector<leaderboard_state> out;
        for (const std::string& id : settings.leaderboards) {
            leaderboard_state board;
            board.id = id;
            statement q(db,
                        "SELECT score, reported_at FROM scores WHERE leaderboard = ?1"
                        " ORDER BY score DESC LIMIT ?2");
            q.bind(1, id).bind(2, static_cast<int64_t>(settings.leaderboard_rows));
            while (q.row()) board.best.push_back({q.int_at(0), q.int_at(1)});
            out.push_back(std::move(board));
        }
        return out;
    }
};

// --- the interface ----------------------------------------------------------------------------

game_services_client::~game_services_client() {
    // Without this, social_provider would go on handing out a pointer to a destroyed client.
    if (g_social == this) g_social = nullptr;
}

void game_services_client::activate() { g_social = this; }

game_services_client* social_provider() { return g_social; }

// --- the stand-in -----------------------------------------------------------------------------

simulated_game_services::simulated_game_services(engine& e, simulated_game_services_settings settings,
                                                 game_services_screens* screens)
    : core_(std::make_shared<core>(e, std::move(settings), screens)) {}

simulated_game_services::~simulated_game_services() = default;

// A second call does nothing. Opening is the first job that touches the database, so later calls
// need not wait for it: their jobs queue up behind it. A replay opens no database.
void simulated_game_services::initialise(const game_services_configuration&) {
    if (core_->initialised) return;
    core_->initialised = true;
    core* c = core_.get();
    if (c->eng->replaying()) return;
    c->worker->post([c] { c->open_database(); });
    if (c->deterministic) c->worker->wait_idle();
}

void simulated_game_services::authenticate(done_fn done) {
    core& c = *core_;
    if (!c.initialised) return c.refuse(std::move(done));
    // The outcome is settled here, on the main thread. With signed_out, attempt 1 gives false and
    // attempt 2 true; once signed in, every further attempt succeeds.
    const int attempt = ++c.sign_in_attempts;
    const bool success = c.signed_in || c.settings.sign_in == sign_in_outcome::ok ||
                         (c.settings.sign_in == sign_in_outcome::signed_out && attempt > 1);
    c.ask<bool>([success] { return success; },
                [done = std::move(done)](core& k, bool ok) {
                    // A failed attempt does not sign the player out. A report made right after
                    // authenticate, before this has run, is still refused.
                    if (ok) k.signed_in = true;
                    if (done) done(ok);
                });
}

bool simulated_game_services::authenticated() const { return core_->signed_in; }

void simulated_game_services::report_progress(const std::string& achievement_id, double percent, done_fn done) {
    core& c = *core_;
    // The finite test is needed because clamp lets a NaN through unchanged.
    if (!c.initialised || !c.signed_in || !registered(c.settings.achievements, achievement_id) ||
        !std::isfinite(percent))
        return c.refuse(std::move(done));
    // 140 becomes 100 and so unlocks; -5 becomes 0.
    const double p = std::clamp(percent, 0.0, 100.0);
    const int64_t at = c.now();
    core* k = &c;
    c.report(
        [k, achievement_id, p, at] {
            // Progress never goes back, and the first unlock keeps its date.
            statement q(k->db,
                        "INSERT INTO achievements(id, percent, unlocked_at) VALUES(?1, ?2, ?3)"
                        " ON CONFLICT(id) DO UPDATE SET percent = max(percent, excluded.percent),"
                        " unlocked_at = coalesce(unlocked_at, excluded.unlocked_at)");
            // Reports of 40, then 100 at time 1000, then 100 at time 2000, then 30 leave percent
            // 100 and unlocked_at 1000: max keeps the highest value and coalesce the first date.
            q.bind(1, achievement_id).bind(2, p);
            if (p >= 100.0)
                q.bind(3, at);
            else
                q.bind_null(3);
            return q.run();
        },
        std::move(done));
}

void simulated_game_services::increment_achievement(const std::string& achievement_id, int32_t steps, done_fn done) {
    core& c = *core_;
    // Zero and negative steps are refused, so the sum never goes down.
    if (!c.initialised || !c.signed_in || !registered(c.settings.achievements, achievement_id) || steps <= 0)
        return c.refuse(std::move(done));
    core* k = &c;
    c.report(
        [k, achievement_id, steps] {
            // Steps of 3 and then 2 are stored as 5. Percent and unlocked_at are not touched, so
            // steps alone unlock nothing.
            statement q(k->db,
                        "INSERT INTO achievements(id, steps) VALUES(?1, ?2)"
                        " ON CONFLICT(id) DO UPDATE SET steps = steps + excluded.steps");
            q.bind(1, achievement_id).bind(2, static_cast<int64_t>(steps));
            return q.run();
        },
        std::move(done));
}

void simulated_game_services::report_score(const std::string& leaderboard_id, int64_t score, done_fn done) {
    core& c = *core_;
    if (!c.initialised || !c.signed_in || !registered(c.settings.leaderboards, leaderboard_id))
        return c.refuse(std::move(done));
    const int64_t at = c.now();
    core* k = &c;
    c.report(
        [k, leaderboard_id, score, at] {
            // A value reported again keeps the date it was first reached.
            statement q(k->db, "INSERT OR IGNORE INTO scores(leaderboard, score, reported_at) VALUES(?1, ?2, ?3)");
            // An ignored repeat still ends in SQLITE_DONE, so it is answered with true like a new
            // score.
            q.bind(1, leaderboard_id).bind(2, score).bind(3, at);
            return q.run();
        },
        std::move(done));
}

void simulated_game_services::show_achievements_ui() {
    core& c = *core_;
    // Returns without any sign to the caller. Otherwise the read queues behind the writes asked
    // for earlier, so the screen includes them.
    if (!c.initialised || !c.signed_in) return;
    core* k = &c;
    c.ask<std::vector<achievement_state>>([k] { return k->read_achievements(); },
                                          [](core& m, std::vector<achievement_state> all) {
                                              if (m.screens) m.screens->show_achievements(all);
                                          });
}

void simulated_game_services::show_leaderboards_ui() {
    core& c = *core_;
    if (!c.initialised || !c.signed_in) return;
    core* k = &c;
    c.ask<std::vector<leaderboard_state>>([k] { return k->read_leaderboards(); },
                                          [](core& m, std::vector<leaderboard_state> all) {
                                              if (m.screens) m.screens->show_leaderboards(all);
                                          });
}

std::vector<achievement_state> simulated_game_services::achievements() const {
    core* c = core_.get();
    std::vector<achievement_state> out;
    // The job writes straight into the local variable, which is sound only because wait_idle
    // returns after the job has run. This bypasses ask, so it uses no number and leaves a replay's
    // count alone. With no database open, each registered id comes back in its default state.
    c->worker->post([c, &out] { out = c->read_achievements(); });
    c->worker->wait_idle();
    return out;
}

std::vector<leaderboard_state> simulated_game_services::leaderboards() const {
    core* c = core_.get();
    std::vector<leaderboard_state> out;
    // Waits in the same way as achievements. With no database open, each registered board comes
    // back without scores.
    c->worker->post([c, &out] { out = c->read_leaderboards(); });
    c->worker->wait_idle();
    return out;
}

bool simulated_game_services::initialised() const { return core_->initialised; }

const std::string& simulated_game_services::database_path() const { return core_->path; }

}  // namespace vb
