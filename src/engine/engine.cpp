#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <limits>

#include "engine/json.h"

namespace vb {

namespace {
engine* g_current = nullptr;
constexpr double time_epsilon = 1e-9;
}  // namespace

// --- awaitables --------------------------------------------------------------------------------

void wait_seconds::await_suspend(routine::handle_type h) const noexcept {
    engine& e = engine::current();
    auto& p = h.promise();
    p.kind = wait_kind::seconds;
    p.resume_at = e.time().time + static_cast<double>(seconds);
    p.set_frame = e.time().frame_count;
    p.set_tick = e.routine_phase_counter();
}

void wait_end_of_frame::await_suspend(routine::handle_type h) const noexcept {
    engine& e = engine::current();
    auto& p = h.promise();
    p.kind = wait_kind::end_of_frame;
    p.set_frame = e.time().frame_count;
    p.set_tick = e.routine_phase_counter();
}

void next_frame::await_suspend(routine::handle_type h) const noexcept {
    engine& e = engine::current();
    auto& p = h.promise();
    p.kind = wait_kind::next_frame;
    p.set_frame = e.time().frame_count;
    p.set_tick = e.routine_phase_counter();
}

// --- construction ------------------------------------------------------------------------------

engine::engine(config cfg) : cfg_(cfg), random_(cfg.seed) {
    previous_current_ = g_current;
    g_current = this;
    physics_ = std::make_unique<physics_world>(*this);
    ui_ = std::make_unique<ui_system>(*this);
    audio_ = std::make_unique<silent_audio>();
    holds_ = std::make_shared<hold_count>();
    input_queue_.reserve(64);
    tag_results_.reserve(256);
    destroy_queue_.reserve(64);
    due_.reserve(64);
    // Room for the busiest scene (the arcade pool and its effects: about 2,000 objects, some
    // hundreds of routines and repeating calls at once), made now rather than reached in play:
    // how many effects, hit animations and their timers are alive at once peaks in whichever turn
    // breaks the most, which no warm-up can promise to have reached (on another processor the
    // same turns play out a little differently).
    objects_.reserve(4096);
    canvases_.reserve(64);
    kept_.reserve(4096);
    routines_.reserve(2048);
    invokes_.reserve(512);
    spare_invokes_.reserve(512);
    for (int i = 0; i < 256; ++i) {
        auto inv = std::make_unique<invoke_slot>();
        inv->dead = true;
        inv->name.reserve(32);
        spare_invokes_.push_back(std::move(inv));
    }
}

void engine::run_in_background(std::function<void()> work) { background_.emplace_back(std::move(work)); }

struct engine::hold_count {
    std::mutex m;
    std::condition_variable cv;
    int live = 0;
};

engine::frame_hold engine::hold_next_frame() {
    if (!cfg_.headless) return {};
    std::shared_ptr<hold_count> h = holds_;
    {
        std::lock_guard<std::mutex> lock(h->m);
        ++h->live;
    }
    return frame_hold(h.get(), [h](void*) {
        {
            std::lock_guard<std::mutex> lock(h->m);
            --h->live;
        }
        h->cv.notify_all();
    });
}

engine::~engine() {
    for (auto& t : background_)
        if (t.joinable()) t.join();
    // Tear down as a scene unload would, so behaviours see on_disable/on_destroy and no routine
    // outlives its object.
    std::vector<game_object*> roots;
    for (auto& o : objects_)
        if (!o->parent_) roots.push_back(o.get());
    for (auto* r : roots) destroy_now(*r);
    objects_.clear();
    ++objects_version_;
    kept_.clear();
    std::vector<routine_slot> left;
    left.swap(routines_);
    for (auto& s : left)
        if (s.h) s.h.destroy();
    physics_.reset();
    if (g_current == this) g_current = previous_current_;
}

engine& engine::current() {
    assert(g_current && "no engine is running");
    return *g_current;
}
engine* engine::current_if() { return g_current; }

pref_store& engine::prefs() {
    if (!prefs_) prefs_ = pref_store::in_memory();
    return *prefs_;
}

engine::build_scope::~build_scope() {
    if (--e.building_ == 0) e.finish_build();
}

void engine::finish_build() {
    // Wake in creation order; a behaviour woken here may add more, which wake at once. One
    // reused list per nesting depth, trading buffers with pending_wake_, so both keep capacity.
    if (wake_lists_.size() <= wake_depth_) wake_lists_.emplace_back();
    std::vector<behaviour*>& pending = wake_lists_[wake_depth_++];
    pending.clear();
    pending.swap(pending_wake_);
    for (auto* b : pending)
        if (b && b->object_ && !b->object_->destroy_requested_ && b->object_->active_in_hierarchy()) wake(*b);
    pending.clear();
    --wake_depth_;
}

// --- objects -----------------------------------------------------------------------------------

game_object& engine::create(std::string name, game_object* parent) {
    objects_.push_back(std::unique_ptr<game_object>(new game_object(*this)));
    game_object& o = *objects_.back();
    o.name = std::move(name);
    o.creation_index_ = next_creation_index_++;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    return o;
}

game_object& engine::instantiate(const object_template& t, game_object* parent) {
    return instantiate(t, t.position, t.rotation_deg, parent);
}

game_object& engine::instantiate(const object_template& t, vec3 position, float rotation_deg, game_object* parent) {
    build_scope scope(*this);
    game_object* root = t.reused ? take_kept(t, parent) : nullptr;
    if (!root) {
        root = &create(t.name, parent);
        root->tag = t.tag;
        if (t.build) t.build(*root);
        if (t.reused) {
            std::vector<game_object*>& sub = taken_;
            sub.clear();
            collect_subtree(*root, sub);
            const bool bodies = std::any_of(sub.begin(), sub.end(), [](const game_object* o) {
                return o->rigid_body_ || !o->colliders_.empty() || !o->colliders_2d_.empty();
            });
            if (!bodies) root->reused_from_ = &t;
        }
    }
    root->set_position(position);
    root->set_rotation_deg(rotation_deg);
    return *root;
}

game_object* engine::take_kept(const object_template& t, game_object* parent) {
    // The newest kept instance: its tree was kept in one sweep, so it lies at the end, and taking
    // it moves only what follows its root.
    size_t r = kept_.size();
    while (r > 0 && kept_[r - 1]->reused_from_ != &t) --r;
    if (r == 0) return nullptr;
    game_object* root = kept_[--r].get();
    std::vector<game_object*>& sub = taken_;
    sub.clear();
    collect_subtree(*root, sub);
    // Back at the end of the creation order, parents before children as a build makes them, and
    // with new creation indices: to everything else it is a new object.
    for (game_object* o : sub) {
        auto k = std::find_if(kept_.begin() + static_cast<ptrdiff_t>(r), kept_.end(),
                              [&](const auto& q) { return q.get() == o; });
        assert(k != kept_.end() && "a kept instance lost part of its tree");
        objects_.push_back(std::move(*k));
        if (is_canvas_root(*o)) ++objects_version_;  // it moved to the end of the creation order
        o->destroy_requested_ = false;
        o->creation_index_ = next_creation_index_++;
        for (auto& b : o->behaviours_) {
            b->enabled_ = true;
            b->awoken_ = false;
            b->started_ = false;
            b->live_ = false;
            behaviours_.push_back(b.get());
            pending_wake_.push_back(b.get());
        }
    }
    kept_.erase(std::remove(kept_.begin() + static_cast<ptrdiff_t>(r), kept_.end(), nullptr), kept_.end());
    root->active_self_ = true;
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
    }
    return root;
}

bool engine::kept_when_swept(const game_object& o) const {
    // A destroyed tree keeps its links below the root, so the root is found from any member.
    const game_object* root = &o;
    while (root->parent_) root = root->parent_;
    return root->reused_from_ && root->destroy_requested_;
}

void engine::destroy(game_object& o) {
    if (o.destroy_requested_) return;
    // Reused: nothing runs between collecting and marking that could destroy again.
    std::vector<game_object*>& sub = destroy_marks_;
    sub.clear();
    collect_subtree(o, sub);
    for (auto* s : sub) s->destroy_requested_ = true;
    destroy_queue_.push_back(&o);
}

void engine::dont_destroy_on_load(game_object& o) {
    if (o.parent_) o.set_parent(nullptr, true);
    o.survives_scene_load_ = true;
}

game_object* engine::find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name == name && !o->destroy_requested_ && o->active_in_hierarchy()) return o.get();
    return nullptr;
}

game_object* engine::find_including_inactive(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name == name && !o->destroy_requested_) return o.get();
    return nullptr;
}

const std::vector<game_object*>& engine::find_all_with_tag(std::string_view tag) {
    tag_results_.clear();
    for (auto& o : objects_)
        if (o->tag == tag && !o->destroy_requested_ && o->active_in_hierarchy()) tag_results_.push_back(o.get());
    return tag_results_;
}

const std::vector<game_object*>& engine::canvas_objects() const {
    if (canvases_version_ != objects_version_ || canvases_epoch_ != canvases_made()) {
        canvases_.clear();
        for (auto& o : objects_)
            if (is_canvas_root(*o)) canvases_.push_back(o.get());
        canvases_version_ = objects_version_;
        canvases_epoch_ = canvases_made();
    }
    return canvases_;
}

camera* engine::main_camera() const {
    for (auto& o : objects_)
        if (o->camera_ && !o->destroy_requested_ && o->active_in_hierarchy()) return o->camera_.get();
    return nullptr;
}

void engine::collect_subtree(game_object& o, std::vector<game_object*>& out) {
    out.push_back(&o);
    for (auto* c : o.children_) collect_subtree(*c, out);
}

void engine::wake(behaviour& b) {
    if (!b.awoken_) {
        b.awoken_ = true;
        b.awake();
    }
    if (b.enabled_ && !b.live_ && b.object_->active_in_hierarchy()) {
        b.live_ = true;
        if (!b.started_) starts_waiting_ = true;
        b.on_enable();
    }
}

void engine::on_active_changed(game_object& root, bool was_active) {
    if (!was_active && root.active_in_hierarchy())
        enable_tree(root);
    else if (was_active && !root.active_in_hierarchy())
        disable_tree(root);
}

void engine::enable_tree(game_object& o) {
    if (!o.active_self_) return;
    if (o.has_physics()) physics_->on_activity_changed(o);
    if (building_ == 0) {
        // Index loop: a handler may add behaviours to this very object.
        for (size_t i = 0; i < o.behaviours_.size(); ++i) {
            if (!o.active_in_hierarchy()) return;
            wake(*o.behaviours_[i]);
        }
    } else {
        // An object that existed before the build (a survivor switched on by the next scene)
        // wakes with the built ones; waking twice is harmless, so no check for duplicates.
        for (auto& b : o.behaviours_) pending_wake_.push_back(b.get());
    }
    for (size_t i = 0; i < o.children_.size(); ++i) enable_tree(*o.children_[i]);
}

void engine::disable_tree(game_object& o) {
    // The root may be the object whose own flag was just cleared, so only children are skipped
    // for being off themselves (they, and all below them, were inactive already).
    if (o.has_physics()) physics_->on_activity_changed(o);
    for (size_t i = 0; i < o.behaviours_.size(); ++i) {
        behaviour& b = *o.behaviours_[i];
        if (b.live_) {
            b.live_ = false;
            b.on_disable();
        }
        stop_routines_of(b);
    }
    for (size_t i = 0; i < o.children_.size(); ++i)
        if (o.children_[i]->active_self_) disable_tree(*o.children_[i]);
}

void engine::destroy_now(game_object& root) {
    // One reused list per nesting depth (a deque: a deeper list never moves a shallower one).
    if (subtrees_.size() <= subtree_depth_) subtrees_.emplace_back();
    std::vector<game_object*>& sub = subtrees_[subtree_depth_++];
    sub.clear();
    collect_subtree(root, sub);
    if (root.active_in_hierarchy()) {
        // Switch the tree off without touching active_self, so handlers see the usual order.
        for (auto* o : sub) {
            if (!o->active_in_hierarchy()) continue;
            for (auto& b : o->behaviours_)
                if (b->live_) {
                    b->live_ = false;
                    b->on_disable();
                }
        }
    }
    sweep_pending_ = true;
    for (auto* o : sub) {
        o->destroy_requested_ = true;
        for (auto& b : o->behaviours_) {
            if (b->awoken_) b->on_destroy();
            stop_routines_of(*b);
            for (auto& inv : invokes_)
                if (inv->owner == b.get()) inv->dead = true;
            for (auto*& entry : behaviours_)
                if (entry == b.get()) entry = nullptr;
            for (auto*& entry : pending_wake_)
                if (entry == b.get()) entry = nullptr;
        }
        physics_->on_object_destroyed(*o);
        ui_->forget(*o);
    }
    if (root.parent_) {
        auto& sib = root.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root), sib.end());
        root.parent_ = nullptr;
    }
    --subtree_depth_;
    // Ownership stays in objects_ until the sweep erases them together.
}

// --- scenes ------------------------------------------------------------------------------------

void engine::register_scene(int index, std::string name, std::function<void(engine&)> build) {
    scenes_[index] = scene_def{std::move(name), std::move(build)};
}

void engine::load_scene(int index) {
    assert(scenes_.count(index) && "load_scene: no scene registered at that index");
    pending_scene_ = index;
}

void engine::load_scene_now(int index) { do_scene_load(index); }

void engine::do_scene_load(int index) {
    auto it = scenes_.find(index);
    if (it == scenes_.end()) {
        log_line("scene ", index, " is not registered");
        return;
    }
    std::vector<game_object*> roots;
    for (auto& o : objects_)
        if (!o->parent_ && !o->survives_scene_load_ && !o->destroy_requested_) roots.push_back(o.get());
    for (auto* r : roots) destroy_now(*r);
    phase_sweep();
    active_scene_index_ = index;
    active_scene_name_ = it->second.name;
    physics_accumulator_ = 0;
    time_.game_speed = 1;  // a fast-forward belongs to the scene's play
    build_scope scope(*this);
    if (it->second.build) it->second.build(*this);
}

// --- routines and repeating calls --------------------------------------------------------------

routine_handle engine::start_routine(behaviour& owner, routine r) {
    routine::handle_type h = r.release();
    if (!h) return {};
    if (!owner.object_->active_in_hierarchy() || owner.object_->destroy_requested_) {
        log_line("routine not started: object '", owner.object_->name, "' is inactive");
        h.destroy();
        return {};
    }
    routine_slot s;
    s.id = next_routine_id_++;
    s.h = h;
    s.owner = &owner;
    routines_.push_back(s);
    uint64_t id = s.id;
    resume_slot(routines_.size() - 1);
    return routine_handle{id};
}

void engine::resume_slot(size_t index) {
    routine::handle_type h = routines_[index].h;
    routines_[index].running = true;
    h.resume();
    // The slot list may have grown meanwhile; the index still names the same slot.
    routine_slot& s = routines_[index];
    s.running = false;
    if (h.done() || s.kill) {
        // Clear the slot first: the frame's destructors may start routines and move the list.
        s.h = {};
        s.kill = false;
        h.destroy();
    }
}

void engine::stop_routine(routine_handle handle) {
    if (!handle) return;
    for (auto& s : routines_) {
        if (s.id != handle.id || !s.h) continue;
        if (s.running) {
            s.kill = true;
        } else {
            auto h = s.h;
            s.h = {};
            h.destroy();
        }
        return;
    }
}

void engine::stop_routines_of(const behaviour& owner) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        routine_slot& s = routines_[i];
        if (s.owner != &owner || !s.h) continue;
        if (s.running) {
            s.kill = true;
        } else {
            auto h = s.h;
            s.h = {};
            h.destroy();
        }
    }
}

bool engine::routine_running(routine_handle handle) const {
    for (auto& s : routines_)
        if (s.id == handle.id) return s.h && !s.kill;
    return false;
}

size_t engine::routine_count() const {
    size_t n = 0;
    for (auto& s : routines_)
        if (s.h && !s.kill) ++n;
    return n;
}

void engine::compact_routines() {
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const routine_slot& s) { return !s.h && !s.running; }),
        routines_.end());
}

void engine::invoke_repeating(behaviour& owner, std::string_view name, std::function<void()> fn,
                              float first_delay_seconds, float period_seconds) {
    // A spent slot is reused: its name keeps its buffer.
    std::unique_ptr<invoke_slot> inv;
    if (spare_invokes_.empty()) {
        inv = std::make_unique<invoke_slot>();
    } else {
        inv = std::move(spare_invokes_.back());
        spare_invokes_.pop_back();
        inv->dead = false;
    }
    inv->owner = &owner;
    inv->name.assign(name);
    inv->fn = std::move(fn);
    inv->next_due = time_.time + std::max(0.f, first_delay_seconds);
    inv->period = period_seconds;
    inv->order = next_invoke_order_++;
    invokes_.push_back(std::move(inv));
}

void engine::cancel_invoke(const behaviour& owner, std::string_view name) {
    for (auto& inv : invokes_)
        if (inv->owner == &owner && inv->name == name) inv->dead = true;
}

bool engine::is_invoking(const behaviour& owner, std::string_view name) const {
    for (auto& inv : invokes_)
        if (!inv->dead && inv->owner == &owner && inv->name == name) return true;
    return false;
}

// --- dump --------------------------------------------------------------------------------------

void engine::add_dump_section(std::string key, std::function<void(json_writer&)> write) {
    for (auto& s : dump_sections_)
        if (s.first == key) {
            s.second = std::move(write);
            return;
        }
    dump_sections_.emplace_back(std::move(key), std::move(write));
}

std::string engine::dump_state() const {
    json_writer w;
    w.begin_object();
    w.key("scene").value(active_scene_name_);
    w.key("scene_index").value(active_scene_index_);
    w.key("frame").value(time_.frame_count);
    w.key("time").value(time_.time);
    w.key("time_scale").value(time_.time_scale);
    w.key("speed").value(time_.game_speed);
    w.key("prefs").begin_object();
    if (prefs_) {
        for (auto& [k, v] : prefs_->entries()) {
            w.key(k).begin_object().key("kind").value(pref_kind_name(v.kind)).key("value");
            switch (v.kind) {
                case pref_kind::int_kind: w.value(static_cast<int64_t>(std::get<int32_t>(v.value))); break;
                case pref_kind::float_kind: w.value(std::get<float>(v.value)); break;
                case pref_kind::string_kind: w.value(std::get<std::string>(v.value)); break;
            }
            w.end_object();
        }
    }
    w.end_object();
    for (auto& [key, write] : dump_sections_) {
        if (!key.empty()) w.key(key);  // an unnamed section writes its own keys
        write(w);
    }
    w.key("log").begin_array();
    for (std::string_view l : log().lines()) w.value(l);
    w.end_array();
    w.end_object();
    return w.str();
}

// --- the frame ---------------------------------------------------------------------------------

void engine::frame(float unscaled_dt_seconds) {
    engine* saved = g_current;
    g_current = this;
    ++time_.frame_count;
    if (recorder_) recorder_->frame_started(time_.frame_count, unscaled_dt_seconds);

    // 1. Work handed over from other threads; input, UI hit list, UI events queued.
    phase_input();
    // 2. Game time advances (time scale x game speed); fixed physics steps, each followed by
    //    its event dispatch.
    time_.unscaled_delta_time = std::clamp(unscaled_dt_seconds, 0.f, time_state::max_delta_seconds);
    phase_fixed_steps();
    // 3. start for new behaviours, then update of every active behaviour.
    phase_updates();
    // 4. UI events.
    ui_->deliver_events();
    // 5. Timed routines and repeating calls.
    phase_routines();
    // 6. Deferred destroys, then a requested scene load; the new scene starts before it is drawn.
    phase_sweep();
    if (pending_scene_ >= 0) {
        int s = pending_scene_;
        pending_scene_ = -1;
        do_scene_load(s);
        phase_starts();
    }
    // 7. Render, then end-of-frame routines.
    if (!cfg_.headless && render_hook) render_hook();
    phase_end_of_frame();

    g_current = saved;
}

void engine::phase_input() {
    if (cfg_.headless) {
        // The answers of work held for this frame (see hold_next_frame) are posted before it ends.
        std::unique_lock<std::mutex> lock(holds_->m);
        holds_->cv.wait(lock, [this] { return holds_->live == 0; });
    }
    hand_offs_->dispatch(recorder_);
    if (recorder_ && (cfg_.screen_w != recorded_w_ || cfg_.screen_h != recorded_h_)) {
        recorded_w_ = cfg_.screen_w;
        recorded_h_ = cfg_.screen_h;
        recorder_->screen_size(time_.frame_count, recorded_w_, recorded_h_);
    }
    input_.pointer_down = false;
    input_.pointer_up = false;
    input_.back = false;
    for (const input_event& ev : input_queue_) {
        if (recorder_) recorder_->input(time_.frame_count, ev);
        if (single_touch_) {
            // One finger at a time: the rest become nothing, and the mouse waits for it.
            const bool is_finger = ev.kind == input_event::touch_down || ev.kind == input_event::touch_move ||
                                   ev.kind == input_event::touch_up;
            if (is_finger) {
                if (ev.kind == input_event::touch_down) {
                    if (finger_holds_pointer_ || input_.pointer_held) continue;
                    finger_holds_pointer_ = true;
                    pointer_finger_ = ev.finger;
                } else if (!finger_holds_pointer_ || ev.finger != pointer_finger_) {
                    continue;
                } else if (ev.kind == input_event::touch_up) {
                    finger_holds_pointer_ = false;
                }
            } else if (finger_holds_pointer_ && ev.kind != input_event::back) {
                continue;
            }
        }
        switch (ev.kind) {
            case input_event::pointer_down:
            case input_event::touch_down:
                input_.pointer_down = true;
                input_.pointer_held = true;
                input_.pointer_px = ev.px;
                ui_->pointer_event(ui_system::pointer_kind::down, ev.px);
                break;
            case input_event::pointer_move:
            case input_event::touch_move:
                input_.pointer_px = ev.px;
                ui_->pointer_event(ui_system::pointer_kind::move, ev.px);
                break;
            case input_event::pointer_up:
            case input_event::touch_up:
                input_.pointer_up = true;
                input_.pointer_held = false;
                input_.pointer_px = ev.px;
                ui_->pointer_event(ui_system::pointer_kind::up, ev.px);
                break;
            case input_event::back:
                if (back_key_owner_) {
                    // A copy: the owner may release (or replace) itself while it runs.
                    std::function<void()> owner = back_key_owner_;
                    owner();
                } else {
                    input_.back = true;
                }
                break;
        }
    }
    input_queue_.clear();
    ui_->refresh_hits(input_.pointer_px);
}

void engine::phase_fixed_steps() {
    const float sped_up = std::min(time_.unscaled_delta_time * time_.game_speed, time_state::max_game_delta_seconds);
    time_.delta_time = sped_up * time_.time_scale;
    time_.time += time_.delta_time;
    time_.unscaled_time += time_.unscaled_delta_time;
    physics_accumulator_ += time_.delta_time;
    constexpr double step = physics_world::fixed_step_seconds;
    while (physics_accumulator_ + time_epsilon >= step) {
        physics_accumulator_ -= step;
        physics_->step();
    }
}

void engine::phase_starts() {
    // Only a wake makes a behaviour live, so with none since the last pass no start is due and
    // the walk over every behaviour is skipped. A wake during this pass sets the flag again.
    if (!starts_waiting_) return;
    starts_waiting_ = false;
    // Behaviours made by a start wait for the next pass, as those made by an update do.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        behaviour* b = behaviours_[i];
        if (b && b->live_ && !b->started_) {
            b->started_ = true;
            b->start();
        }
    }
}

void engine::phase_updates() {
    const size_t n = behaviours_.size();
    phase_starts();
    for (size_t i = 0; i < n; ++i) {
        behaviour* b = behaviours_[i];
        if (b && b->live_ && b->started_) b->update();
    }
}

void engine::phase_routines() {
    in_routine_phase_ = true;
    ++routine_phase_;
    const uint64_t frame = time_.frame_count;
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        routine_slot& s = routines_[i];
        if (!s.h || s.running || s.kill) continue;
        auto& p = s.h.promise();
        if (p.set_frame >= frame) continue;
        bool due = (p.kind == wait_kind::seconds && time_.time + time_epsilon >= p.resume_at) ||
                   p.kind == wait_kind::next_frame;
        if (due) resume_slot(i);
    }
    // Repeating calls: every due tick once, earliest first; calls added now wait for next frame.
    size_t m = invokes_.size();
    for (;;) {
        invoke_slot* best = nullptr;
        for (size_t i = 0; i < m; ++i) {
            invoke_slot* inv = invokes_[i].get();
            if (inv->dead || inv->next_due > time_.time + time_epsilon) continue;
            if (!best || inv->next_due < best->next_due ||
                (inv->next_due == best->next_due && inv->order < best->order))
                best = inv;
        }
        if (!best) break;
        if (best->period > 0)
            best->next_due += best->period;
        else
            best->dead = true;
        // The call may cancel or add calls; slots live on the heap, so `best` stays valid.
        best->fn();
    }
    // Spent calls go to the spares, the rest keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < invokes_.size(); ++i) {
        if (invokes_[i]->dead) {
            invokes_[i]->fn = nullptr;  // its captures go now, not when the slot is reused
            spare_invokes_.push_back(std::move(invokes_[i]));
        } else {
            if (kept != i) invokes_[kept] = std::move(invokes_[i]);
            ++kept;
        }
    }
    invokes_.resize(kept);
    compact_routines();
    in_routine_phase_ = false;
}

void engine::phase_sweep() {
    // Destroys requested during the sweep (from on_destroy) are taken in the same sweep.
    // The two lists trade buffers, so both keep their capacity.
    while (!destroy_queue_.empty()) {
        sweep_batch_.swap(destroy_queue_);
        for (auto* o : sweep_batch_) destroy_now(*o);
        sweep_batch_.clear();
    }
    if (!sweep_pending_) return;
    sweep_pending_ = false;
    for (auto& o : objects_) {
        if (!o->destroy_requested_) continue;
        if (is_canvas_root(*o)) ++objects_version_;  // a canvas leaves the list
        if (kept_when_swept(*o)) kept_.push_back(std::move(o));
    }
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o || o->destroy_requested_; }),
        objects_.end());
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    pending_wake_.erase(std::remove(pending_wake_.begin(), pending_wake_.end(), nullptr), pending_wake_.end());
    compact_routines();
}

void engine::phase_end_of_frame() {
    in_end_of_frame_ = true;
    ++routine_phase_;
    const uint64_t tick = routine_phase_;
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        routine_slot& s = routines_[i];
        if (!s.h || s.running || s.kill) continue;
        auto& p = s.h.promise();
        if (p.kind == wait_kind::end_of_frame && p.set_tick < tick) resume_slot(i);
    }
    compact_routines();
    in_end_of_frame_ = false;
}

}  // namespace vb
