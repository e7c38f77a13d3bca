#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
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
