/*
 * Builds the play scene's stock of objects from the plan and hands free ones out by tag. awake
 * publishes the instance and start fills the list, so a request made before start finds nothing. A
 * request scans the list in creation order and stops at the first match.
 */
#include "gameplay/object_polling.h"

#include "saved/saved_keys.h"

namespace vb {

object_polling* object_polling::instance = nullptr;

void object_polling::awake() {
    // The first pool to wake keeps the reference; a later one leaves it alone.
    if (!instance) instance = this;
}

void object_polling::start() { pool_start(); }

void object_polling::on_destroy() {
    // The class-wide reference must not outlive the scene that held the pool.
    if (instance == this) instance = nullptr;
}

void object_polling::pool_start() {
    const bool arcade = prefs().get_string(keys::level) == keys::mode_arcade;
    pooled_objects.clear();
    for (const object_pool& entry : items_to_pool) {
        if (!entry.pooled_object) continue;
        if (!arcade && entry.pooled_object->name != "Extra_Balls") continue;
        for (int i = 0; i < entry.pool_amount; ++i) {
            game_object& o = eng().instantiate(*entry.pooled_object);
            o.set_parent(objects_holder, true);
            o.set_active(false);
            pooled_objects.push_back(&o);
        }
    }
}

game_object* object_polling::get_pooled_object(std::string_view tag) const {
    for (game_object* o : pooled_objects)
        if (!o->active_in_hierarchy() && o->tag == tag) return o;
    return nullptr;
}

}  // namespace vb
