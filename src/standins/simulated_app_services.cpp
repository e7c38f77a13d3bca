#include "standins/app_services.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "engine/engine.h"

namespace vb {

const char* services_status_name(services_status s) {
    switch (s) {
        case services_status::available: return "available";
        case services_status::font_missing: return "font missing";
        case services_status::levels_missing: return "level files missing";
        case services_status::data_dir_not_writable: return "data dir not writable";
    }
    return "unknown";
}

namespace {

services_status run_check(const services_requirements& r) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(r.font_path, ec)) return services_status::font_missing;
    // Every level the game can ask for: 1..59, map and health file.
    for (int n = 1; n <= 59; ++n) {
        const std::string base = r.levels_dir + "/" + std::to_string(n);
        if (!fs::is_regular_file(base, ec) || !fs::is_regular_file(base + "-" + std::to_string(n), ec))
            return services_status::levels_missing;
    }
    if (r.data_dir.empty() || access(r.data_dir.c_str(), W_OK) != 0) return services_status::data_dir_not_writable;
    return services_status::available;
}

}  // namespace

void check_app_services(engine& e, services_requirements req, std::function<void(services_status)> done) {
    // The answer is the status's number, "0" to "3".
    const hand_off_address to =
        e.hand_offs().open_once("app_services", [done = std::move(done)](const std::string& payload) {
            if (payload.size() != 1 || payload[0] < '0' ||
                payload[0] > '0' + static_cast<int>(services_status::data_dir_not_writable))
                return;
            if (done) done(static_cast<services_status>(payload[0] - '0'));
        });
    // A replay gives the recorded status at its frame: the check does not run.
    if (e.replaying()) return;
    auto work = [to, req = std::move(req)] {
        const services_status s = run_check(req);
        to.post(std::string(1, static_cast<char>('0' + static_cast<int>(s))));
    };
    if (e.headless()) {
        // Headless runs must repeat bit for bit: wait for the worker, so the result always
        // lands at the start of the next frame.
        std::thread(work).join();
    } else {
        e.run_in_background(std::move(work));
    }
}

}  // namespace vb
