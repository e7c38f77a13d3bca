// libFuzzer target for the preference store's opener: each input is the file found in place of
// prefs.sqlite3. Whatever the bytes, opening a store in a writable data dir must succeed (the
// file is used or moved aside), loading must not crash, and a set that logged no failure must be
// there when the store is opened again.
//
// Links only the engine's log and pref_store, device/sqlite_pref_store and SQLite.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/sqlite_pref_store.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// One scratch data dir for the whole run, emptied before every input. In /dev/shm when there is
// one: the store syncs every commit, and a disk would make that the whole cost of an input.
const std::string& data_dir() {
    // Never destroyed, so that the exit handler below can still read it.
    static const std::string& dir = *new std::string([] {
        std::string pattern =
            (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/vb_fuzz_store_XXXXXX");
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            abort();
        }
        return pattern;
    }());
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::error_code ec;
                   fs::remove_all(data_dir(), ec);
               }) == 0;
    }();
    (void)cleanup;
    return dir;
}

void empty_dir(const std::string& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

bool logged(std::string_view needle) { return vb::log().contains(needle); }

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_store: %s: %s\n", what, detail.c_str());
    for (const auto& line : vb::log().lines())
        std::fprintf(stderr, "  log: %.*s\n", static_cast<int>(line.size()), line.data());
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = data_dir();
    empty_dir(dir);
    {
        std::ofstream out(dir + "/prefs.sqlite3", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vb::log().clear();

    std::string error;
    {
        auto store = vb::sqlite_pref_store::open(dir, &error);
        if (!store) fail("a writable data dir got no store", error);
        // Touch everything that was loaded, the way the state dump does.
        size_t bytes = 0;
        for (const auto& [key, value] : store->entries()) {
            bytes += key.size();
            if (const auto* s = std::get_if<std::string>(&value.value)) bytes += s->size();
        }
        (void)bytes;
        store->set_int("coin", 41);
        store->set_string("level", "yes");
        store->set_float("music_manager", 0.f);
        if (store->get_int("coin") != 41) fail("a set did not reach the in-memory copy", "coin");
    }
    const bool save_failed = logged("could not save") || logged("for this session only");

    auto again = vb::sqlite_pref_store::open(dir, &error);
    if (!again) fail("the store could not be opened a second time", error);
    if (!save_failed && (again->get_int("coin") != 41 || again->get_string("level") != "yes" ||
                         !again->has_key("music_manager") || again->get_float("music_manager") != 0.f))
        fail("a set that logged no failure was lost", again->path());
    return 0;
}
