#pragma once
// The optional libraries the game can run without (sound, the web check, PNG writing) are not
// linked: each is opened by its versioned soname on first use and its functions are looked up
// into a typed table (see device/mixer_library.h, device/curl_library.h,
// render/image_library.h). Linked, they and their dependencies (about 70 shared objects for
// SDL_mixer alone) are loaded and relocated before main() at every start, a headless test run's
// included, which never uses them; and a machine without one of them could not start the game.
//
// Contract and traps:
// - The library is opened with RTLD_NOW | RTLD_LOCAL and never closed: the functions in a table
//   stay valid for the life of the process, and none of its symbols leak into the global scope.
// - A library that a test program links itself is the same library once opened: the loader
//   hands back the copy already mapped, with the same state.
// - `override_env` names an environment variable that, when set, names the file to open
//   instead (a name that does not exist stands for a machine without the library).
// - Each table is filled once (a function-local static: safe from any thread); the caller logs
//   its one failure line, from the main thread (the log is not thread-safe).
#include <string>

namespace vb {

class runtime_library {
public:
    // Opens `soname`, or the file `override_env` names when that variable is set. Check ok().
    runtime_library(const char* soname, const char* override_env);
    bool ok() const { return handle_ != nullptr && why_.empty(); }
    // Why the library or one of its functions is missing ("" while ok()).
    const std::string& why() const { return why_; }
    // The name that was opened (the soname or the override).
    const std::string& name() const { return name_; }

    // Looks `symbol` up into `fn`. A missing function leaves `fn` null and makes the library
    // not ok(), with the first missing name in why().
    template <class Fn>
    void bind(Fn*& fn, const char* symbol) {
        fn = reinterpret_cast<Fn*>(find(symbol));
    }

private:
    void* find(const char* symbol);
    void* handle_ = nullptr;
    std::string name_;
    std::string why_;
};

}  // namespace vb
