#pragma once
// The splash scene's behaviour: starts the app-services check and, independently of it, loads
// the next scene after `time` seconds. The check's completion only writes the store and the log,
// so it may land after the splash is gone.
#include "engine/engine.h"

namespace vb {

class change_scene_aftersometime : public behaviour {
public:
    float time = 2.f;  // seconds the splash is shown
    int scene_num = 1;

    void start() override;
    routine changescene1(float tym);

    // Where the check looks; the runner fills it from its command line.
    static std::string data_dir;
};

}  // namespace vb
