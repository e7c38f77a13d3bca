/*
 * Launches two things that do not wait for each other: a services check that ends as 1 or 0 under
 * services_check, and a timed routine that changes scene whatever the check says.
 */
#include "frontend/change_scene_aftersometime.h"

#include "saved/saved_keys.h"
#include "standins/app_services.h"

namespace vb {

std::string change_scene_aftersometime::data_dir;

void change_scene_aftersometime::start() {
    services_requirements req;
    req.levels_dir = eng().res().levels_dir;
    req.data_dir = data_dir;
    // The callback captures the engine pointer instead of this, because the behaviour may be
    // destroyed before the check completes.
    engine* e = &eng();
    check_app_services(eng(), req, [e](services_status s) {
        if (s == services_status::available) {
            e->prefs().set_int(keys::services_check, 1);
            log_line("app services available");
        } else {
            log_line("app services not available");
            e->prefs().set_int(keys::services_check, 0);
            log_line(std::string("app services check failed: ") + services_status_name(s));
        }
    });
    start_routine(changescene1(time));
}

routine change_scene_aftersometime::changescene1(float tym) {
    co_await wait_seconds{tym};
    eng().load_scene(scene_num);
}

}  // namespace vb
