#pragma once
// Runs the built game in a real window on a virtual X display (Xvfb, through xvfb-run), as
// run_game.h runs it headless. Tests call xvfb_available() first and skip when it is false, so a
// machine without Xvfb skips them cleanly instead of failing.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_game.h"

namespace vb::testing {

inline bool xvfb_available() {
    return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") == 0;
}

// Why windowed runs cannot be made here, or "" when they can. Under an emulator (the cross build)
// a window's timing is the emulator's, so those runs are left to the native build.
inline std::string why_no_window_runs() {
#ifdef VB_EMULATOR
    return "windowed runs are left to the native build (this one runs under an emulator)";
#else
    return xvfb_available() ? "" : "Xvfb is not installed";
#endif
}

// The game in a window on a display of its own. xvfb-run -a looks for a free display from the
// one given; starting each process somewhere else keeps parallel tests from racing for one.
// `screen` (WxHxDEPTH) sizes the virtual display for windows bigger than xvfb-run's own.
inline run_result run_game_in_window(const std::vector<std::string>& args, const std::string& screen = "") {
    std::vector<std::string> full = {"-n", std::to_string(100 + getpid() % 800)};
    if (!screen.empty()) full.insert(full.end(), {"-s", "-screen 0 " + screen});
    full.push_back(VB_BINARY);
    full.insert(full.end(), args.begin(), args.end());
    std::string cmd = "xvfb-run -a";
    for (const auto& a : full) {
        cmd += ' ';
        cmd += shell_quoted(a);
    }
    // The X11 and D-Bus libraries that SDL loads (and unloads at SDL_Quit) leave allocations
    // that a leak check cannot even name the library of; the headless runs keep the leak check
    // for the game's own code, so it is off for the window only.
    return run_command("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " + cmd);
}

}  // namespace vb::testing
