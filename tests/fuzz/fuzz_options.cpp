// libFuzzer target: the command-line parser. The input is the argument list, NUL-separated. Any
// list must be taken or refused, and a refused one always says why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    if (size > 0) args.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0')
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    vb::app_options options;
    std::string error;
    const bool taken = vb::parse_options(args, options, error);
    if (!taken && error.empty()) std::abort();
    // What is taken is a run the game can start: headless runs end (a replay where its file
    // ends), a level goes with its mode.
    if (taken && options.headless && !options.frames && options.replay.empty()) std::abort();
    if (taken && (options.level || !options.mode.empty()) && options.scene != "play") std::abort();
    return 0;
}
