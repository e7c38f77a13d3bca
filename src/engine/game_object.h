#pragma once
// Scene objects and behaviours.
//
// A scene object has a name, a tag, a physics layer name, an own active flag, a parent, children
// in a fixed order, a transform (local position, rotation about z in degrees, local scale; world
// values derived through the parents) and attached behaviours and components.
//
// Rules (the engine tests pin each one down):
// - Active in hierarchy = its own flag and every ancestor's. An inactive object takes part in
//   nothing: no update, no contact or trigger event, no UI hit, not drawn, not found by tag.
// - Switching off: behaviours get on_disable, the routines they started stop, the object's bodies
//   leave the physics world's contacts and no end/exit event is delivered for those contacts.
// - Switching on: awake first (once, if it never woke), then on_enable; start runs once, before
//   the behaviour's first update.
// - Objects are owned by the engine; destroy is deferred to the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/components.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace vb {

class engine;
class game_object;
class rigid_body;
class collider;
class collider_2d;
struct collider_shape;
struct ui_parts;
class animator;
class audio_source;
class sprite_renderer;
class camera;
class canvas;

class behaviour {
public:
    virtual ~behaviour() = default;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // Physics events; `other` owns the other collider (a child collider's own object).
    virtual void on_collision_enter(game_object& /*other*/) {}
    virtual void on_collision_exit(game_object& /*other*/) {}
    virtual void on_trigger_enter(game_object& /*other*/) {}
    virtual void on_trigger_exit(game_object& /*other*/) {}

    game_object& object() const { return *object_; }
    engine& eng() const;

    // The behaviour's own switch; it takes part only when enabled and its object is active in
    // the hierarchy.
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const;

    // Timed routines, stopped with the object (see routine.h).
    routine_handle start_routine(routine r);
    void stop_routine(routine_handle h);
    void stop_all_routines();

    // Repeating calls by name: first call after `first_delay_seconds` of game time, then every
    // `period_seconds` (a period of 0 or less calls once). Cancelled by name; they keep running
    // while the object is switched off, and end when it is destroyed.
    void invoke_repeating(std::string_view name, std::function<void()> fn, float first_delay_seconds,
                          float period_seconds);
    void invoke(std::string_view name, std::function<void()> fn, float delay_seconds);
    void cancel_invoke(std::string_view name);
    bool is_invoking(std::string_view name) const;

private:
    friend class engine;
    friend class game_object;
    game_object* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // on_enable delivered and on_disable not yet
};

// A blueprint of a scene object. `build` fills a fresh root object (named `name`, tagged `tag`)
// with its children, components and behaviours; instantiation then places and wakes it.
struct object_template {
    std::string name;
    std::string tag = "Untagged";
    std::function<void(game_object&)> build;
    vec3 position{};  // where the blueprint stands when instantiated without a place
    float rotation_deg = 0;
    // Instances are kept when destroyed and handed out again by instantiate, so an effect made
    // many times a second costs no heap. A kept instance comes back as it was destroyed, with a
    // new creation index, active, placed, and its behaviours fresh (awake, on_enable and start run
    // again); only for blueprints whose instances the game leaves as built, apart from what the
    // caller of instantiate sets at once (a label's text). Instances with bodies are never kept.
    // The template must outlive its instances (one held by resources).
    bool reused = false;
};

class game_object {
public:
    game_object(const game_object&) = delete;
    game_object& operator=(const game_object&) = delete;
    ~game_object();

    std::string name;
    std::string tag = "Untagged";
    std::string layer = "Default";

    engine& eng() const { return *eng_; }

    // Activity.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const;
    void set_active(bool on);

    // Hierarchy. Reparenting keeps the world placement when `keep_world` is set.
    game_object* parent() const { return parent_; }
    void set_parent(game_object* new_parent, bool keep_world = true);
    size_t child_count() const { return children_.size(); }
    game_object* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<game_object*>& children() const { return children_; }
    game_object* find_child(std::string_view child_name) const;

    // Transform. Rotation is about z, in degrees, counter-clockwise.
    vec3 local_position() const { return local_position_; }
    float local_rotation_deg() const { return local_rotation_deg_; }
    vec3 local_scale() const { return local_scale_; }
    void set_local_position(vec3 p);
    void set_local_rotation_deg(float deg);
    void set_local_scale(vec3 s);
    vec3 position() const;
    float rotation_deg() const;
    vec3 lossy_scale() const;
    void set_position(vec3 p);
    void set_rotation_deg(float deg);
    // World point of a local point, and back.
    vec3 transform_point(vec3 local) const;
    vec3 inverse_transform_point(vec3 world) const;

    // Behaviours.
    template <class T, class... Args>
    T* add_behaviour(Args&&... args) {
        static_assert(std::is_base_of_v<behaviour, T>);
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = b.get();
        attach_behaviour(std::move(b));
        return raw;
    }
    template <class T>
    T* get_behaviour() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    T* get_behaviour_in_children() const {
        if (auto* t = get_behaviour<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->get_behaviour_in_children<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<behaviour>>& behaviours() const { return behaviours_; }

    // Physics components. An object with colliders and no rigid body is a static body that
    // follows its transform. Colliders belong to the object they are added to.
    rigid_body& add_rigid_body();
    rigid_body* body() const { return rigid_body_.get(); }
    collider& add_collider(const collider_shape& shape, bool is_trigger = false);
    collider* get_collider(size_t index = 0) const {
        return index < colliders_.size() ? colliders_[index].get() : nullptr;
    }
    size_t collider_count() const { return colliders_.size(); }
    // A collider seen only by the line cast.
    collider_2d& add_collider_2d(const collider_shape& shape);
    collider_2d* get_collider_2d(size_t index = 0) const {
        return index < colliders_2d_.size() ? colliders_2d_[index].get() : nullptr;
    }
    size_t collider_2d_count() const { return colliders_2d_.size(); }

    // Other components (created on first use).
    ui_parts& ui();
    ui_parts* ui_if() const { return ui_.get(); }
    animator& anim();
    animator* anim_if() const { return animator_.get(); }
    audio_source& audio();
    audio_source* audio_if() const { return audio_.get(); }
    sprite_renderer& sprite();
    sprite_renderer* sprite_if() const { return sprite_.get(); }
    camera& add_camera();
    camera* camera_if() const { return camera_.get(); }

    bool destroyed() const { return destroy_requested_; }
    uint64_t creation_index() const { return creation_index_; }

private:
    friend class engine;
    friend class physics_world;
    friend class rigid_body;
    friend class collider;
    explicit game_object(engine& e) : eng_(&e) {}
    void attach_behaviour(std::unique_ptr<behaviour> b);
    void mark_transform_dirty();
    // Internal: physics write-back of a dynamic body's world position, not marking it dirty.
    void set_position_from_physics(vec2 world_xy);

    engine* eng_;
    bool active_self_ = true;
    bool destroy_requested_ = false;
    bool survives_scene_load_ = false;
    bool physics_dirty_ = false;
    // Counted by the physics world as wanting a body (contact world, cast world, moving body).
    bool physics_counted_ = false;
    bool cast_counted_ = false;
    bool rigid_counted_ = false;
    bool has_physics() const { return physics_counted_ || cast_counted_; }
    uint64_t creation_index_ = 0;
    const object_template* reused_from_ = nullptr;  // on the root of a kept instance
    game_object* parent_ = nullptr;
    std::vector<game_object*> children_;
    vec3 local_position_{};
    float local_rotation_deg_ = 0;
    vec3 local_scale_{1, 1, 1};
    std::vector<std::unique_ptr<behaviour>> behaviours_;
    std::unique_ptr<rigid_body> rigid_body_;
    std::vector<std::unique_ptr<collider>> colliders_;
    std::vector<std::unique_ptr<collider_2d>> colliders_2d_;
    // Bodies exist only while the object is active in the hierarchy; a switched-off object's
    // bodies are made again from its components when it is switched on.
    void* physics_body_ = nullptr;  // b2Body* of the contact world
    void* cast_body_ = nullptr;     // b2Body* of the line-cast world
    vec2 physics_scale_{1, 1};      // world scale the fixtures were built at
    std::unique_ptr<ui_parts> ui_;
    std::unique_ptr<animator> animator_;
    std::unique_ptr<audio_source> audio_;
    std::unique_ptr<sprite_renderer> sprite_;
    std::unique_ptr<camera> camera_;
};

}  // namespace vb
