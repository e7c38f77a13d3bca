#pragma once
// The start-up dependency check of the app's services. On the phone this is the services
// SDK's check-and-fix; on the desktop it checks what the game itself needs to run: the font, the
// level files and a writable data dir. It runs once, off the main thread, and hands its status
// to the main thread; it never blocks a scene.
#include <functional>
#include <string>

namespace vb {

class engine;

enum class services_status { available, font_missing, levels_missing, data_dir_not_writable };
const char* services_status_name(services_status s);

struct services_requirements {
    std::string font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string levels_dir;
    std::string data_dir;
};

// Starts the check; `done` runs on the main thread (in a later frame) with the status.
void check_app_services(engine& e, services_requirements req, std::function<void(services_status)> done);

}  // namespace vb
