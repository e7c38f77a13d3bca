#pragma once
// The engine: owns the scene objects and every service, and runs one frame per call of frame().
//
// Frame order (engine::frame is the one place it is written down):
//  1. Input: work posted from other threads runs; queued events become this frame's pointer and
//     back-key state; the UI hit list under the pointer is computed; UI events are queued.
//  2. Fixed steps: game time advances by frame time x time scale x game speed; physics steps at
//     1/120 s as often as the accumulated game time allows, each step followed by its event
//     dispatch.
//  3. start for behaviours that have not started, then update of every active behaviour, in
//     creation order.
//  4. UI events queued in step 1 are delivered.
//  5. Timed routines whose wait has elapsed resume; due repeating calls fire, in time order.
//  6. Deferred destroys; a requested scene load happens here, and the new scene's behaviours
//     run start at once, so its first drawn frame is never the unstarted layout.
//  7. Render (skipped headless); routines waiting for the end of the frame resume.
//
// Objects made during an update act from the next frame; objects destroyed are swept in step 6.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/components.h"
#include "engine/game_object.h"
#include "engine/hand_off.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/pref_store.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace vb {

class json_writer;
class web_transport;

struct time_state {
    double time = 0;  // game clock, seconds (scaled)
    double unscaled_time = 0;
    float delta_time = 0;  // this frame, scaled
    float unscaled_delta_time = 0;
    float time_scale = 1;
    // Fast-forward, on top of the time scale: 2 runs game time (physics, waits, repeating calls)
    // twice as fast. The panels' 0 and 1 go to the time scale and leave it alone, so a panel
    // that freezes time and then lets it go finds the speed where it was.
    float game_speed = 1;
    uint64_t frame_count = 0;
    // The largest frame time taken at once; a longer stall is cut to it.
    static constexpr float max_delta_seconds = 0.1f;
    // The most game time one frame advances at any speed (24 physics steps): a frame slowed by
    // its own catch-up does not ask for still more steps in the next, it runs below the speed.
    static constexpr float max_game_delta_seconds = 0.2f;
};

struct input_state {
    bool pointer_down = false;  // went down this frame
    bool pointer_up = false;    // went up this frame
    bool pointer_held = false;  // is down at the end of the input phase
    vec2 pointer_px{};          // screen pixels, origin top left
    bool back = false;          // the back key (Escape, the phone's back key) this frame
};

// Raw input queued by the window or a script, consumed in the input phase. Pointer kinds are
// the mouse; touch kinds are one finger each, told apart by `finger` (any id, unique while it is
// down). Both drive the one pointer of input_state, by the rule of engine::set_single_touch.
struct input_event {
    enum kind_t : uint8_t { pointer_down, pointer_move, pointer_up, back, touch_down, touch_move, touch_up } kind;
    vec2 px{};
    int64_t finger = 0;
};

// Told of what reaches the engine at its input boundary, in order, to write a replay
// (engine/replay.h): each frame's time step as given to frame(), then the answers handed off
// from other threads, the screen size when it changed, and the input events, as the input
// phase takes them; scripted slider drags as they are set, before the frame they act in.
class input_recorder : public hand_off_observer {
public:
    virtual void frame_started(uint64_t frame, float unscaled_dt_seconds) = 0;
    virtual void screen_size(uint64_t frame, int w, int h) = 0;
    virtual void input(uint64_t frame, const input_event& ev) = 0;
    virtual void slider(uint64_t frame, std::string_view name, float value) = 0;
};

// What the app platform offers the game; the desktop build supplies a stand-in.
class app_platform {
public:
    virtual ~app_platform() = default;
    virtual void quit() = 0;
    virtual bool open_url(const std::string& url) = 0;
    virtual std::string package_identifier() const = 0;
    // Multi-touch off: a second finger can neither aim nor press a button (the platform applies
    // it through engine::set_single_touch).
    virtual void single_touch_only() {}
    // Keeps the screen from dimming while the game runs; cheap to call every frame.
    virtual void keep_screen_on() {}
};

class engine {
public:
    struct config {
        bool headless = true;
        uint64_t seed = 1;
        int screen_w = 540;
        int screen_h = 960;
        // A replay of a run made in a window: headless, but the game's rules that differ
        // headless (acts_headless) follow the recorded run.
        bool replay_of_window = false;
    };
    explicit engine(config cfg);
    engine() : engine(config{}) {}
    ~engine();
    engine(const engine&) = delete;
    engine& operator=(const engine&) = delete;

    // The engine that is running (the last one made and not yet gone).
    static engine& current();
    static engine* current_if();

    // --- Objects ---------------------------------------------------------------------------
    game_object& create(std::string name, game_object* parent = nullptr);
    game_object& instantiate(const object_template& t, game_object* parent = nullptr);
    game_object& instantiate(const object_template& t, vec3 position, float rotation_deg,
                             game_object* parent = nullptr);
    void destroy(game_object& o);
    void dont_destroy_on_load(game_object& o);
    game_object* find(std::string_view name) const;  // first active object with that name
    game_object* find_including_inactive(std::string_view name) const;
    const std::vector<game_object*>& find_all_with_tag(std::string_view tag);  // reused list
    template <class T>
    T* find_behaviour() const {
        for (auto* b : behaviours_)
            if (b && !b->object().destroyed() && b->object().active_in_hierarchy())
                if (auto* t = dynamic_cast<T*>(b)) return t;
        return nullptr;
    }
    size_t object_count() const { return objects_.size(); }
    // Objects made since the engine started (created or instantiated), destroyed ones included.
    uint64_t objects_made() const { return next_creation_index_ - 1; }
    template <class F>
    void for_each_object(F&& f) const {
        for (auto& o : objects_) f(*o);
    }
    // The objects that carry a canvas, in creation order, destroyed and inactive ones included
    // (callers filter). Kept between changes to the object list, so a pointer event or a drawn
    // frame does not walk every object to find the few canvases.
    const std::vector<game_object*>& canvas_objects() const;
    // While building (a scene or a template), new behaviours wait to wake until the build ends.
    struct build_scope {
        engine& e;
        explicit build_scope(engine& en) : e(en) { ++e.building_; }
        ~build_scope();
    };

    // --- Scenes ----------------------------------------------------------------------------
    void register_scene(int index, std::string name, std::function<void(engine&)> build);
    void load_scene(int index);      // happens in phase 6 of this frame
    void load_scene_now(int index);  // start-up only, before the first frame
    const std::string& active_scene_name() const { return active_scene_name_; }
    int active_scene_index() const { return active_scene_index_; }
    bool scene_load_pending() const { return pending_scene_ >= 0; }

    // --- Frame -----------------------------------------------------------------------------
    void frame(float unscaled_dt_seconds);
    void push_input(input_event ev) { input_queue_.push_back(ev); }
    // Multi-touch off (on): the first finger down takes the pointer: it aims and presses, and
    // every other finger is ignored until it lifts (a finger already down then stays ignored
    // until it lifts too); the mouse is ignored while that finger holds the pointer, and a finger
    // while the mouse button does. Off (the default): every finger's events move the pointer.
    void set_single_touch(bool on) { single_touch_ = on; }
    bool single_touch() const { return single_touch_; }
    // Answers from other threads (SDK callbacks, web requests) reach the main thread through
    // the hub (engine/hand_off.h): they run at the start of the next frame's input phase, in the
    // order posted. The hub outlives the engine for workers that still hold an address.
    hand_off_hub& hand_offs() { return *hand_offs_; }
    // Replays: answers posted live are dropped, the recorded ones are injected; workers whose
    // answer a replay gives need not run at all.
    bool replaying() const { return hand_offs_->replaying(); }
    void set_recorder(input_recorder* r) {
        recorder_ = r;
        recorded_w_ = cfg_.screen_w;
        recorded_h_ = cfg_.screen_h;
    }
    input_recorder* recorder() const { return recorder_; }
    // Runs `work` on a thread of its own; the engine joins it before it goes away, so work may
    // hand off answers until the end. Work must not touch scene objects directly.
    void run_in_background(std::function<void()> work);
    // Work on another thread whose answer a headless run must receive at a frame fixed by the
    // run, not by the wall clock (a web request): while a hold lives, a headless engine's next
    // input phase waits for it to end before it runs the posted work. Post the answer, then let
    // the hold go. Windowed engines never wait: there the hold is empty. Thread-safe; a hold may
    // outlive the engine.
    using frame_hold = std::shared_ptr<void>;
    frame_hold hold_next_frame();
    std::function<void()> render_hook;  // phase 7, when not headless
    // The back key's owner, for something drawn over the whole game (an advert): while one is
    // set, a back press calls it in the input phase and input().back stays false, so nothing
    // under it sees the key. One owner at a time; a new claim replaces the old.
    void claim_back_key(std::function<void()> on_back) { back_key_owner_ = std::move(on_back); }
    void release_back_key() { back_key_owner_ = nullptr; }
    bool back_key_claimed() const { return static_cast<bool>(back_key_owner_); }

    // --- Services --------------------------------------------------------------------------
    time_state& time() { return time_; }
    const time_state& time() const { return time_; }
    float delta_time() const { return time_.delta_time; }
    float time_scale() const { return time_.time_scale; }
    void set_time_scale(float s) { time_.time_scale = s < 0 ? 0 : s; }
    // Game speed (fast-forward); see time_state::game_speed. A scene load sets it back to 1.
    float game_speed() const { return time_.game_speed; }
    void set_game_speed(float s) { time_.game_speed = s < 0 ? 0 : s; }
    const input_state& input() const { return input_; }
    physics_world& physics() { return *physics_; }
    ui_system& ui() { return *ui_; }
    random_gen& random() { return random_; }
    resources& res() { return resources_; }
    platform_log& logger() { return log(); }
    pref_store& prefs();
    void set_prefs(std::unique_ptr<pref_store> store) { prefs_ = std::move(store); }
    audio_backend& audio() { return *audio_; }
    void set_audio(std::unique_ptr<audio_backend> a) { audio_ = std::move(a); }
    // The device's web transfers (web_request sends through it); null: no web access.
    std::shared_ptr<web_transport> web() const { return web_; }
    void set_web(std::shared_ptr<web_transport> w) { web_ = std::move(w); }
    app_platform* platform() const { return platform_.get(); }
    void set_platform(std::unique_ptr<app_platform> p) { platform_ = std::move(p); }
    camera* main_camera() const;
    int screen_w() const { return cfg_.screen_w; }
    int screen_h() const { return cfg_.screen_h; }
    void set_screen_size(int w, int h) {
        cfg_.screen_w = w;
        cfg_.screen_h = h;
    }
    bool headless() const { return cfg_.headless; }
    // The rules a headless run keeps (no browser, loopback-only web): headless and not the
    // replay of a windowed run.
    bool acts_headless() const { return cfg_.headless && !cfg_.replay_of_window; }
    bool quit_requested() const { return quit_requested_; }
    void request_quit() { quit_requested_ = true; }

    // State dump: sections added by the game, written after the engine's own fields. A section
    // with an empty key writes its own top-level keys.
    void add_dump_section(std::string key, std::function<void(json_writer&)> write);
    std::string dump_state() const;

    // --- Routines and repeating calls (behaviour.start_routine and friends land here) -------
    routine_handle start_routine(behaviour& owner, routine r);
    void stop_routine(routine_handle h);
    void stop_routines_of(const behaviour& owner);
    bool routine_running(routine_handle h) const;
    size_t routine_count() const;
    void invoke_repeating(behaviour& owner, std::string_view name, std::function<void()> fn, float first_delay_seconds,
                          float period_seconds);
    void cancel_invoke(const behaviour& owner, std::string_view name);
    bool is_invoking(const behaviour& owner, std::string_view name) const;
    uint64_t routine_phase_counter() const { return routine_phase_; }

    // Engine internals used by game_object.
    void on_active_changed(game_object& root, bool was_active);
    void wake(behaviour& b);

private:
    friend class game_object;
    struct routine_slot {
        uint64_t id = 0;
        routine::handle_type h{};
        behaviour* owner = nullptr;
        bool running = false;
        bool kill = false;
    };
    struct invoke_slot {
        behaviour* owner = nullptr;
        std::string name;
        std::function<void()> fn;
        double next_due = 0;
        double period = 0;
        uint64_t order = 0;
        bool dead = false;
    };
    struct scene_def {
        std::string name;
        std::function<void(engine&)> build;
    };

    void phase_input();
    void phase_fixed_steps();
    void phase_updates();
    void phase_routines();
    void phase_sweep();
    void phase_end_of_frame();
    void phase_starts();  // start for every live behaviour that has not started
    void resume_slot(size_t index);
    void compact_routines();
    void do_scene_load(int index);
    void destroy_now(game_object& o);
    game_object* take_kept(const object_template& t, game_object* parent);
    bool kept_when_swept(const game_object& o) const;
    void collect_subtree(game_object& o, std::vector<game_object*>& out);
    void enable_tree(game_object& o);
    void disable_tree(game_object& o);
    void finish_build();

    config cfg_;
    time_state time_;
    input_state input_;
    std::vector<input_event> input_queue_;
    bool single_touch_ = false;
    bool finger_holds_pointer_ = false;  // single touch: `pointer_finger_` is down
    int64_t pointer_finger_ = 0;
    struct hold_count;
    std::shared_ptr<hold_count> holds_;
    std::shared_ptr<hand_off_hub> hand_offs_ = std::make_shared<hand_off_hub>();
    input_recorder* recorder_ = nullptr;
    int recorded_w_ = 0, recorded_h_ = 0;  // the screen size the recorder last heard
    std::vector<std::thread> background_;
    std::function<void()> back_key_owner_;
    std::vector<std::unique_ptr<game_object>> objects_;  // creation order
    // Bumped whenever the objects that carry a canvas change place in objects_ or leave it (a
    // new object has none: gaining one moves canvases_made() instead).
    uint64_t objects_version_ = 0;
    mutable std::vector<game_object*> canvases_;
    mutable uint64_t canvases_version_ = ~0ull, canvases_epoch_ = ~0ull;
    std::vector<behaviour*> behaviours_;  // creation order; null once destroyed
    std::vector<behaviour*> pending_wake_;
    std::deque<std::vector<behaviour*>> wake_lists_;  // finish_build's lists, by depth
    size_t wake_depth_ = 0;
    // Destroyed instances of reused templates, waiting for instantiate (object_template::reused).
    // As many as were ever destroyed and not yet taken again: bounded by the most alive at once.
    std::vector<std::unique_ptr<game_object>> kept_;
    std::vector<game_object*> taken_;  // take_kept's reused list
    std::vector<game_object*> tag_results_;
    std::vector<game_object*> destroy_queue_;
    std::vector<routine_slot> routines_;
    std::vector<std::unique_ptr<invoke_slot>> invokes_;
    std::vector<std::unique_ptr<invoke_slot>> spare_invokes_;  // spent slots, for reuse
    std::vector<game_object*> destroy_marks_, sweep_batch_;    // reused by destroy and the sweep
    std::deque<std::vector<game_object*>> subtrees_;           // destroy_now's lists, by depth
    size_t subtree_depth_ = 0;
    std::vector<size_t> due_;
    uint64_t next_routine_id_ = 1;
    uint64_t next_invoke_order_ = 1;
    uint64_t next_creation_index_ = 1;
    uint64_t routine_phase_ = 1;
    bool in_routine_phase_ = false;
    bool in_end_of_frame_ = false;
    bool starts_waiting_ = true;  // a behaviour may be live and not started (see phase_starts)
    int building_ = 0;
    double physics_accumulator_ = 0;
    std::map<int, scene_def> scenes_;
    int pending_scene_ = -1;
    int active_scene_index_ = -1;
    std::string active_scene_name_;
    std::unique_ptr<physics_world> physics_;
    std::unique_ptr<ui_system> ui_;
    random_gen random_;
    resources resources_;
    std::unique_ptr<pref_store> prefs_;
    std::unique_ptr<audio_backend> audio_;
    std::unique_ptr<app_platform> platform_;
    std::shared_ptr<web_transport> web_;
    std::vector<std::pair<std::string, std::function<void(json_writer&)>>> dump_sections_;
    bool quit_requested_ = false;
    bool sweep_pending_ = false;  // destroyed objects wait in objects_ for the sweep
    engine* previous_current_ = nullptr;
};

// Shorthands for game code.
inline engine& eng() { return engine::current(); }
inline pref_store& prefs() { return engine::current().prefs(); }

}  // namespace vb
