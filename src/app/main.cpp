#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures, atlases and sound buffers are big blocks made and freed as screens change. glibc
    // would raise its mmap threshold to the size of each big block freed (up to 32 MB), after
    // which such blocks come from the heap and their pages stay with the process once freed:
    // at 1080x1920 that kept megabytes of old pictures resident. A fixed threshold gives every
    // block from 128 KiB up back to the system when it goes.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(vb::usage_text().c_str(), stdout);
            return vb::exit_ok;
        }
        if (a == "--version") {
            std::fputs(vb::version_text().c_str(), stdout);
            return vb::exit_ok;
        }
    }
    vb::app_options opts;
    std::string error;
    if (!vb::parse_options(args, opts, error)) {
        std::fprintf(stderr, "volleybricks: %s; 'volleybricks --help' lists the options\n", error.c_str());
        return vb::exit_usage;
    }
    return vb::run_app(opts);
}
