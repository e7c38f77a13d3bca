#pragma once
// The object pool of the play scene. It creates its instances once, when the scene starts, and
// never grows: the amounts of the plan are the most objects of each kind in play at once.
//
// An instance is free when it is not active in the scene (it, or the holder above it, is
// switched off). The pool does not track users: a user switches an instance on to take it and
// off to give it back. Instances are never destroyed.
//
// Traps: get_pooled_object leaves the instance switched off, so asking twice without switching
// the first answer on returns the same instance. Tags match exactly ("Brick" is not "brick").
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace vb {

// One entry of the plan, set in the scene.
struct object_pool {
    int pool_amount = 0;
    const object_template* pooled_object = nullptr;  // its tag is the kind it serves
};

class object_polling : public behaviour {
public:
    static object_polling* instance;

    std::vector<game_object*> pooled_objects;  // every instance, in creation order
    std::vector<object_pool> items_to_pool;    // the plan
    game_object* objects_holder = nullptr;     // parent of every instance

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Fills pooled_objects by the mode under "level": arcade mode pools every entry of the plan;
    // level and hundred-balls modes only the entries whose template is named "Extra_Balls".
    void pool_start();
    // The first free instance whose tag equals `tag`, or nullptr.
    game_object* get_pooled_object(std::string_view tag) const;
};

}  // namespace vb
