/*
 * Drives an engine by hand, one fixed-length frame after another, and checks what its behaviours,
 * routines, timed calls and scenes did and in what order. Recorders write their lifecycle calls
 * into one shared log, and most order tests compare that log as a whole, so an extra call fails
 * them as surely as a missing one. Routines report through references to counters in the test, and
 * a probe in a routine's locals shows when its frame is destroyed. Expected frame numbers follow
 * from the frame length, so changing it changes them. The last tests, on the back key and held
 * frames, build a plain engine and need no log.
 */
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using strings = std::vector<std::string>;
// The frame counts expected below are worked out from this length: a wait of 0.05 s is three such
// frames, one of 0.3 s is eighteen.
constexpr float frame_seconds = 1.f / 60.f;

// Writes every lifecycle call as "name:call" into a log shared by the test, and runs an
// optional hook on awake and update so a test can act from inside the frame.
class recorder : public vb::behaviour {
public:
    // The log is kept by reference, so it must outlive the recorder, including the on_disable and
    // on_destroy calls written while the engine shuts down.
    recorder(strings& log, std::string name) : log_(log), name_(std::move(name)) {}

    // On an active object made with make(), awake has already run by the time the caller gets the
    // recorder, so setting this hook then is too late. It works inside a template's build
    // function, where awake is held back until the build is done.
    std::function<void(recorder&)> on_awake_hook;
    // A hook that clears itself does so as its last statement: the assignment destroys the lambda
    // that is running, and its captures with it.
    std::function<void(recorder&)> on_update_hook;
    std::function<void(recorder&)> on_start_hook;

    void awake() override {
        note("awake");
        if (on_awake_hook) on_awake_hook(*this);
    }
    void on_enable() override { note("on_enable"); }
    void start() override {
        note("start");
        if (on_start_hook) on_start_hook(*this);
    }
    void update() override {
        note("update");
        if (on_update_hook) on_update_hook(*this);
    }
    void on_disable() override { note("on_disable"); }
    void on_destroy() override { note("on_destroy"); }

    void note(const std::string& what) { log_.push_back(name_ + ":" + what); }
    strings& log() { return log_; }

private:
    // Shared by the recorders of a test, which is what makes the order of calls between different
    // objects visible, not just the order within one.
    strings& log_;
    std::string name_;
};

// Counts itself alive, so a test sees whether a routine's frame (and its locals) was destroyed.
struct probe {
    int& alive;
    explicit probe(int& a) : alive(a) { ++alive; }
    ~probe() { --alive; }
    // A copy would lower the count without having raised it, so copying is ruled out and each
    // construction is matched by one destruction.
    probe(const probe&) = delete;
    probe& operator=(const probe&) = delete;
};

class engine_test : public ::testing::Test {
protected:
    strings log;  // declared first: the engine's teardown still writes to it
    vb::engine e;

    // The one name serves both as the object's name, for find(), and as the prefix of its log
    // entries. The reference stays good until the object is swept after a destroy.
    recorder& make(const std::string& name, vb::game_object* parent = nullptr) {
        return *e.create(name, parent).add_behaviour<recorder>(log, name);
    }
    // Runs frames, marking each one in the log so the order across frames is visible.
    void run(int frames = 1, float seconds = frame_seconds) {
        for (int i = 0; i < frames; ++i) {
            // The mark is written before the frame runs, when frame_count still holds the number
            // of the frame before, hence the + 1. Numbers carry on from one run() to the next
            // within a test.
            log.push_back("frame " + std::to_string(e.time().frame_count + 1));
            e.frame(seconds);
        }
    }
    // Between frames this is the number of the last finished frame; called from a hook or a
    // routine it is the frame in progress.
    uint64_t frame_no() const { return e.time().frame_count; }
};

// --- lifecycle ---------------------------------------------------------------------------------

TEST_F(engine_test, lifecycle_runs_in_order_and_destroy_waits_for_the_end_of_the_frame) {
    recorder& killer = make("killer");
    recorder& a = make("a");
    make("b");
    // Made after b on purpose. In the expected log a_child starts and updates after b, so those
    // passes follow creation order, while switching a off or destroying it reaches a_child
    // straight after a.
    vb::game_object& a_child = e.create("a_child", &a.object());
    a_child.add_behaviour<recorder>(log, "a_child");
    run(2);
    a.object().set_active(false);
    run();
    a.object().set_active(true);
    run();
    // Set after frame 4, so it fires in frame 5. The killer was made before a, so the destroy is
    // asked for while a's own update is still to come, and the log shows that a still gets it.
    killer.on_update_hook = [&](recorder&) {
        e.destroy(a.object());
        killer.on_update_hook = nullptr;
    };
    // Read before the frame of the destroy, while a and a_child both still count; they are the two
    // missing afterwards.
    const size_t before = e.object_count();
    run();

    const strings expected = {
        "killer:awake",
        "killer:on_enable",
        "a:awake",
        "a:on_enable",
        "b:awake",
        "b:on_enable",
        "a_child:awake",
        "a_child:on_enable",
        // every start of the frame comes before the first update
        "frame 1",
        "killer:start",
        "a:start",
        "b:start",
        "a_child:start",
        "killer:update",
        "a:update",
        "b:update",
        "a_child:update",
        "frame 2",
        "killer:update",
        "a:update",
        "b:update",
        "a_child:update",
        "a:on_disable",
        "a_child:on_disable",
        "frame 3",
        "killer:update",
        "b:update",
        // on again: no second awake, no second start
        "a:on_enable",
        "a_child:on_enable",
        "frame 4",
        "killer:update",
        "a:update",
        "b:update",
        "a_child:update",
        // destroyed during killer's update: a still finishes the frame, then both go
        "frame 5",
        "killer:update",
        "a:update",
        "b:update",
        "a_child:update",
        "a:on_disable",
        "a_child:on_disable",
        "a:on_destroy",
        "a_child:on_destroy",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(e.object_count(), before - 2);
    // The search that includes inactive objects is used so that null means the object is gone, not
    // merely switched off.
    EXPECT_EQ(e.find_including_inactive("a"), nullptr);
    EXPECT_EQ(e.find_including_inactive("a_child"), nullptr);
}

TEST_F(engine_test, template_behaviours_wake_after_the_whole_template_is_built) {
    // The build adds the recorder first and the lid second. An awake run straight from
    // add_behaviour would count 0 children; 1 shows that it waited for the whole build.
    size_t children_seen_in_awake = 0;
    const vb::object_template t{"crate", "box", [&](vb::game_object& root) {
                                    auto* r = root.add_behaviour<recorder>(log, "crate");
                                    r->on_awake_hook = [&](recorder& self) {
                                        children_seen_in_awake = self.object().child_count();
                                    };
                                    e.create("lid", &root);
                                }};
    vb::game_object& o = e.instantiate(t, {1, 2, 90}, 30.f);
    EXPECT_EQ(children_seen_in_awake, 1u);
    EXPECT_EQ(o.tag, "box");
    EXPECT_FLOAT_EQ(o.position().x, 1.f);
    EXPECT_FLOAT_EQ(o.rotation_deg(), 30.f);
    EXPECT_EQ(log, (strings{"crate:awake", "crate:on_enable"}));
}

TEST_F(engine_test, objects_under_an_inactive_parent_take_part_only_once_switched_on) {
    vb::game_object& parent = e.create("parent");
    // Switched off before anything is put under it, so hidden and never are inactive from the
    // moment they are made and no awake is due yet.
    parent.set_active(false);
    recorder& hidden = make("hidden", &parent);
    hidden.object().tag = "pickup";
    recorder& shown = make("shown");
    shown.object().tag = "pickup";
    vb::game_object& never = e.create("never", &parent);
    never.add_behaviour<recorder>(log, "never");
    run(2);

    EXPECT_EQ(std::count(log.begin(), log.end(), "hidden:awake"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "hidden:update"), 0);
    EXPECT_EQ(e.find("hidden"), nullptr);
    EXPECT_EQ(e.find_including_inactive("hidden"), &hidden.object());
    // Both objects carry the tag, so a list of just one shows that the tag search passes over the
    // inactive object.
    EXPECT_EQ(e.find_all_with_tag("pickup"), (std::vector<vb::game_object*>{&shown.object()}));
    // hidden comes first in creation order, but is not looked at while inactive
    EXPECT_EQ(e.find_behaviour<recorder>(), &shown);

    // Destroyed before it ever woke: it never hears of it.
    e.destroy(never);
    run();
    EXPECT_EQ(std::count(log.begin(), log.end(), "never:on_destroy"), 0);

    log.clear();
    parent.set_active(true);
    EXPECT_EQ(log, (strings{"hidden:awake", "hidden:on_enable"}));
    EXPECT_EQ(e.find("hidden"), &hidden.object());
    EXPECT_EQ(e.find_all_with_tag("pickup").size(), 2u);
    run();
    // Off and on again between two frames: the log gains on_disable and on_enable at once, but no
    // second awake, and frame 5 brings no second start.
    parent.set_active(false);
    parent.set_active(true);
    run();
    EXPECT_EQ(log,
              (strings{"hidden:awake", "hidden:on_enable", "frame 4", "hidden:start", "hidden:update", "shown:update",
                       "hidden:on_disable", "hidden:on_enable", "frame 5", "hidden:update", "shown:update"}));
}

// A start pass runs only when something woke since the last one; a behaviour switched on behind
// the pass (by a later one's start) or frames later, with nothing else waking, still starts in
// the next pass.
TEST_F(engine_test, a_behaviour_switched_on_behind_the_start_pass_or_much_later_starts_next_frame) {
    // early and later are switched off before the first frame, so they have been awake but their
    // start is still owed. early is made before starter, which puts it behind the start pass by
    // the time starter's start runs.
    recorder& early = make("early");
    early.set_enabled(false);
    recorder& later = make("later");
    later.set_enabled(false);
    recorder& starter = make("starter");
    // on_enable is logged at once, in the middle of frame 1, but early gets no update in that
    // frame because its start has not run; both follow in frame 2.
    starter.on_start_hook = [&](recorder&) { early.set_enabled(true); };
    log.clear();
    run(2);
    EXPECT_EQ(log, (strings{"frame 1", "starter:start", "early:on_enable", "starter:update", "frame 2", "early:start",
                            "early:update", "starter:update"}));
    // Frames 3 to 5 pass with nothing waking, so a start in frame 6 must come from switching later
    // on and not from a pass that was running anyway.
    run(3);
    log.clear();
    later.set_enabled(true);
    run();
    EXPECT_EQ(log,
              (strings{"later:on_enable", "frame 6", "later:start", "early:update", "later:update", "starter:update"}));
}

TEST_F(engine_test, objects_made_during_an_update_act_from_the_next_frame) {
    const vb::object_template late_template{"late", "Untagged",
                                            [&](vb::game_object& root) { root.add_behaviour<recorder>(log, "late"); }};
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"create", [&] { make("late"); }},
        {"instantiate", [&] { e.instantiate(late_template); }},
    };
    for (const auto& [how, spawn] : ways) {
        SCOPED_TRACE(how);
        log.clear();
        recorder& spawner = make("spawner");
        // The init capture gives the hook its own copy of the function instead of a reference to
        // the loop's binding.
        spawner.on_update_hook = [&, spawn = spawn](recorder& self) {
            spawn();
            self.on_update_hook = nullptr;
        };
        run(2);
        // The numbers are worked out after run(2), so they name the two frames just run: 1 and 2
        // in the first round, 4 and 5 in the second, since the clean-up below takes a frame as
        // well.
        EXPECT_EQ(log, (strings{"spawner:awake", "spawner:on_enable", "frame " + std::to_string(frame_no() - 1),
                                "spawner:start", "spawner:update", "late:awake", "late:on_enable",
                                "frame " + std::to_string(frame_no()), "late:start", "spawner:update", "late:update"}));
        // Both must be gone before the next round: a spawner left over would add its updates to
        // the log, and find("late") could return the old object. The frame after the two destroys
        // is what sweeps them.
        e.destroy(spawner.object());
        e.destroy(*e.find("late"));
        run();
    }
}

// --- routines ----------------------------------------------------------------------------------

vb::routine resume_after(float seconds, vb::engine& e, uint64_t& resumed_frame) {
    co_await vb::wait_seconds{seconds};
    resumed_frame = e.time().frame_count;
}

TEST_F(engine_test, wait_seconds_resumes_on_the_first_frame_the_time_has_passed) {
    struct row {
        float seconds;
        uint64_t frames_later;
    };
    // At 60 frames a second; a wait never resumes in the frame that set it.
    const row rows[] = {{0.f, 1}, {frame_seconds, 1}, {0.05f, 3}, {0.3f, 18}, {1.f, 60}};
    recorder& owner = make("owner");
    // One frame first, so that frame numbers are above 0 from here on and 0 in resumed can stand
    // for "not yet".
    run();
    for (const row& r : rows) {
        SCOPED_TRACE(r.seconds);
        uint64_t resumed = 0;
        const uint64_t started = frame_no();
        owner.start_routine(resume_after(r.seconds, e, resumed));
        // The bound of 100 frames lies above the longest wait in the table, 60, so a wait that
        // never ends fails the check below instead of hanging the test.
        for (int i = 0; i < 100 && resumed == 0; ++i) run();
        EXPECT_EQ(resumed, started + r.frames_later);
    }
}

// A reused blueprint's destroyed instance comes back from instantiate as a new object would:
// its whole tree, a new creation index, placed, active, and its behaviours run awake, on_enable
// and start again (in the order a build wakes them).
TEST_F(engine_test, a_reused_template_hands_out_its_destroyed_instances_as_new_ones) {
    vb::object_template effect{"effect", "fx", [&](vb::game_object& o) {
                                   o.add_behaviour<recorder>(log, "root");
                                   e.create("part", &o).add_behaviour<recorder>(log, "part");
                               }};
    // With this set, a destroyed instance is kept for the next instantiate instead of being built
    // again. The test needs a frame between the destroy and that call, because the sweep at the
    // end of the frame is what retires the instance.
    effect.reused = true;

    vb::game_object& first = e.instantiate(effect, {1, 2, 90}, 0.f);
    run();
    // Must be copied now: first and again turn out to be the same object, so a later read through
    // first would give the new index.
    const uint64_t first_index = first.creation_index();
    e.destroy(first);
    run();
    log.clear();
    const uint64_t made = e.objects_made();

    vb::game_object& again = e.instantiate(effect, {3, 4, 90}, 45.f);
    EXPECT_EQ(&again, &first);  // the kept one, not a new build
    EXPECT_EQ(log, (strings{"root:awake", "root:on_enable", "part:awake", "part:on_enable"}));
    run();
    EXPECT_EQ(log, (strings{"root:awake", "root:on_enable", "part:awake", "part:on_enable",
                            "frame " + std::to_string(frame_no()), "root:start", "part:start", "root:update",
                            "part:update"}));
    EXPECT_GT(again.creation_index(), first_index);
    // The root and its part both count as made although neither was built again, so the counter
    // goes up just as it would for a fresh build.
    EXPECT_EQ(e.objects_made(), made + 2);
    EXPECT_FALSE(again.destroyed());
    EXPECT_TRUE(again.active_in_hierarchy());
    EXPECT_EQ(again.tag, "fx");
    EXPECT_FLOAT_EQ(again.position().x, 3.f);
    EXPECT_FLOAT_EQ(again.rotation_deg(), 45.f);
    ASSERT_EQ(again.child_count(), 1u);
    EXPECT_EQ(e.find("part"), again.child(0));
    // again is still alive, and the single kept instance was used up by it, so this call has to
    // run the build function.
    vb::game_object& built = e.instantiate(effect);  // none kept now: built anew
    EXPECT_NE(&built, &again);
    EXPECT_EQ(built.child_count(), 1u);
}

TEST_F(engine_test, wait_seconds_runs_on_game_time) {
    struct row {
        float time_scale;
        uint64_t frames;
    };
    // The wait is 0.1 s of game time, six frames at normal speed. At half speed a frame adds only
    // 1/120 s and it takes twelve; at double speed a frame adds 1/30 s and it takes three.
    const row rows[] = {{1.f, 6}, {0.5f, 12}, {2.f, 3}};
    recorder& owner = make("owner");
    run();
    for (const row& r : rows) {
        SCOPED_TRACE(r.time_scale);
        uint64_t resumed = 0;
        // Frozen first: time scale 0 holds every wait however long it lasts.
        e.set_time_scale(0);
        const uint64_t started = frame_no();
        owner.start_routine(resume_after(0.1f, e, resumed));
        // The 200 frozen frames come to more than three real seconds, far beyond the 0.1 s wait,
        // so a routine counting real time would have resumed here.
        run(200);
        EXPECT_EQ(resumed, 0u);
        EXPECT_EQ(e.delta_time(), 0.f);
        e.set_time_scale(r.time_scale);
        for (int i = 0; i < 100 && resumed == 0; ++i) run();
        EXPECT_EQ(resumed, started + 200 + r.frames);
    }
}

// Never returns by itself; it ends when the engine stops it or destroys its owner. The frame
// number is read after the wait, so it names the frame of the resume.
vb::routine note_every_end_of_frame(recorder& r, vb::engine& e) {
    for (;;) {
        co_await vb::wait_end_of_frame{};
        r.note("end_of_frame " + std::to_string(e.time().frame_count));
    }
}

vb::routine note_every_next_frame(recorder& r, vb::engine& e) {
    for (;;) {
        co_await vb::next_frame{};
        r.note("next_frame " + std::to_string(e.time().frame_count));
    }
}

TEST_F(engine_test, frame_waits_resume_once_a_frame_in_their_phase) {
    recorder& r = make("r");
    recorder& victim = make("victim");
    // A single call despite its text. It is due at 0.01 s, inside the first frame of about 0.0167
    // s, so it shows up once, in frame 1, and not again.
    r.invoke(
        "call", [&] { r.note("repeating call"); }, 0.01f);
    // Both routines start inside the update of frame 1. The end-of-frame wait is met in that same
    // frame, while the next-frame wait is first met in frame 2, so the two logs begin one frame
    // apart.
    r.on_update_hook = [&](recorder& self) {
        self.start_routine(note_every_end_of_frame(self, e));
        self.start_routine(note_every_next_frame(self, e));
        e.destroy(victim.object());
        self.on_update_hook = nullptr;
    };
    run(3);
    const strings expected = {
        "r:awake",
        "r:on_enable",
        "victim:awake",
        "victim:on_enable",
        "frame 1",
        "r:start",
        "victim:start",
        "r:update",
        "victim:update",
        // phase 5 (repeating calls), phase 6 (destroys), then the end of this very frame
        "r:repeating call",
        "victim:on_disable",
        "victim:on_destroy",
        "r:end_of_frame 1",
        "frame 2",
        "r:update",
        "r:next_frame 2",
        "r:end_of_frame 2",
        "frame 3",
        "r:update",
        "r:next_frame 3",
        "r:end_of_frame 3",
    };
    EXPECT_EQ(log, expected);
}

// The probe is a local of the routine, so alive falls back to 0 only when the routine's frame is
// destroyed, not merely when it stops being resumed. The body runs up to its first wait inside
// start_routine, so alive is already 1 when that returns.
vb::routine hold_probe(int& alive, int& resumes) {
    probe p(alive);
    for (;;) {
        co_await vb::next_frame{};
        ++resumes;
    }
}

TEST_F(engine_test, routines_stop_with_their_object_and_on_request) {
    struct row {
        const char* how;
        std::function<void(recorder&, vb::routine_handle)> stop;
        bool stops;
        bool gone_at_once;   // else at the sweep of the next frame
        int resumes_by_end;  // after two frames, the stop, then three more frames
    };
    // Two frames before the stop give two resumes. A stop that acts at once leaves it at 2, the
    // destroy lets one more through before the sweep and ends at 3, and the disabled behaviour
    // runs on through the last three frames to 5.
    const row rows[] = {
        {"object switched off", [](recorder& b, vb::routine_handle) { b.object().set_active(false); }, true, true, 2},
        {"parent switched off", [](recorder& b, vb::routine_handle) { b.object().parent()->set_active(false); }, true,
         true, 2},
        {"stopped by handle", [](recorder& b, vb::routine_handle h) { b.stop_routine(h); }, true, true, 2},
        {"all stopped", [](recorder& b, vb::routine_handle) { b.stop_all_routines(); }, true, true, 2},
        // routines resume (phase 5) before the destroy sweep (phase 6) of the same frame
        {"object destroyed", [&](recorder& b, vb::routine_handle) { e.destroy(b.object()); }, true, false, 3},
        // a switched-off behaviour, unlike a switched-off object, keeps its routines
        {"behaviour disabled", [](recorder& b, vb::routine_handle) { b.set_enabled(false); }, false, false, 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.how);
        vb::game_object& parent = e.create("parent");
        recorder& owner = make("owner", &parent);
        recorder& bystander = make("bystander");
        int alive = 0, resumes = 0, bystander_alive = 0, bystander_resumes = 0;
        vb::routine_handle h = owner.start_routine(hold_probe(alive, resumes));
        bystander.start_routine(hold_probe(bystander_alive, bystander_resumes));
        run(2);
        ASSERT_EQ(resumes, 2);
        ASSERT_EQ(alive, 1);

        r.stop(owner, h);
        if (r.gone_at_once) {
            EXPECT_EQ(alive, 0);
            EXPECT_FALSE(e.routine_running(h));
        }
        run(3);
        EXPECT_EQ(alive, r.stops ? 0 : 1);
        EXPECT_EQ(resumes, r.resumes_by_end);
        EXPECT_EQ(e.routine_running(h), !r.stops);
        // The bystander belongs to another object and must see every one of the 2 + 3 frames,
        // which shows that a stop reaches no further than its owner.
        EXPECT_EQ(bystander_resumes, 5);
        EXPECT_EQ(bystander_alive, 1);

        // Switching back on does not bring a stopped routine back.
        parent.set_active(true);
        // In the destroy row the owner has been swept by now and the reference to it is dead, so
        // it is looked up by name before it is touched.
        if (e.find_including_inactive("owner")) {
            owner.object().set_active(true);
            owner.set_enabled(true);
        }
        run();
        // One more frame: a stopped routine must stay at its count, while the one kept by the
        // disabled behaviour gains exactly one resume.
        EXPECT_EQ(resumes, r.resumes_by_end + (r.stops ? 0 : 1));

        // Destroying the parent takes the owner with it. The routines refer to counters local to
        // this round, so they have to be gone before the round ends, hence the frame that follows.
        e.destroy(parent);
        e.destroy(bystander.object());
        run();
        EXPECT_EQ(alive + bystander_alive, 0);
        EXPECT_EQ(e.routine_count(), 0u);
    }
}

TEST_F(engine_test, a_routine_that_refuses_to_start_on_an_inactive_object_is_freed) {
    recorder& owner = make("owner");
    owner.object().set_active(false);
    int alive = 0, resumes = 0;
    // The probe only lives once the routine body runs; it must never get that far.
    vb::routine_handle h = owner.start_routine(hold_probe(alive, resumes));
    // An empty handle is the sign that the start was refused.
    EXPECT_FALSE(h);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(e.routine_count(), 0u);
}

// Holds the handle of the routine it owns. The handle exists only after start_routine has
// returned, so the routine may not read it before its first wait.
struct self_stopper : vb::behaviour {
    vb::routine_handle own;
};

// Switching the object off stops the routine while its own code is on the stack. The frame has to
// survive until the next co_await, as p and the parameters are still in use; the first log entry
// shows that it does, and the second must never appear.
vb::routine switch_own_object_off(self_stopper& self, int& alive, strings& log) {
    probe p(alive);
    co_await vb::next_frame{};
    self.object().set_active(false);
    log.push_back("ran on after the switch-off");
    co_await vb::next_frame{};
    log.push_back("resumed after the switch-off");
}

// The same case reached through the handle: the stop comes from inside the very routine it names,
// so freeing the frame must wait until the body suspends.
vb::routine stop_own_handle(self_stopper& self, int& alive, strings& log) {
    probe p(alive);
    co_await vb::next_frame{};
    self.stop_routine(self.own);
    log.push_back("ran on after stopping itself");
    co_await vb::next_frame{};
    log.push_back("resumed after stopping itself");
}

TEST_F(engine_test, a_routine_may_end_itself_from_inside) {
    using maker = vb::routine (*)(self_stopper&, int&, strings&);
    const std::pair<const char*, maker> rows[] = {{"switch own object off", switch_own_object_off},
                                                  {"stop own handle", stop_own_handle}};
    for (const auto& [how, make_routine] : rows) {
        SCOPED_TRACE(how);
        log.clear();
        auto* self = e.create("self").add_behaviour<self_stopper>();
        int alive = 0;
        self->own = self->start_routine(make_routine(*self, alive, log));
        ASSERT_EQ(alive, 1);
        run(4);
        EXPECT_EQ(alive, 0);
        EXPECT_FALSE(e.routine_running(self->own));
        EXPECT_EQ(e.routine_count(), 0u);
        // Four frame marks and one "ran on" line, which follows the mark of frame 1. A routine
        // resumed after its stop would add a sixth entry.
        ASSERT_EQ(log.size(), 5u);
        // rfind with position 0 can match only at the very beginning, so this tests that the entry
        // starts with the text.
        EXPECT_EQ(log[1].rfind("ran on after", 0), 0u) << log[1];
        e.destroy(self->object());
        run();
    }
}

// --- repeating calls ---------------------------------------------------------------------------

TEST_F(engine_test, repeating_call_waits_its_first_delay_then_keeps_its_period) {
    recorder& owner = make("owner");
    std::vector<uint64_t> frames;
    owner.invoke_repeating(
        "tick", [&] { frames.push_back(frame_no()); }, 0.105f, 0.25f);
    // The call counts as pending from the moment it is set, before any frame has run or its first
    // delay has passed.
    EXPECT_TRUE(owner.is_invoking("tick"));
    // Frame 40 ends at about 0.667 s, before the fourth tick would be due at 0.855 s, so exactly
    // three are expected.
    run(40);
    // due at 0.105, 0.355 and 0.605 s: the frames that end at 0.117, 0.367 and 0.617 s
    EXPECT_EQ(frames, (std::vector<uint64_t>{7, 22, 37}));
}

TEST_F(engine_test, every_due_tick_fires_once_in_time_order_and_cancel_goes_by_name) {
    recorder& a = make("a");
    recorder& b = make("b");
    strings calls;
    // The number in each entry is the length of the list at the time of the call, so it gives the
    // call's place among those of both owners.
    a.invoke_repeating(
        "fast", [&] { calls.push_back("fast " + std::to_string(calls.size())); }, 0.01f, 0.04f);
    b.invoke_repeating(
        "slow", [&] { calls.push_back("slow " + std::to_string(calls.size())); }, 0.02f, 0.05f);
    a.invoke_repeating(
        "slow", [&] { calls.push_back("a's slow"); }, 0.5f, 0.5f);
    // Merged by due time the order is fast .01, slow .02, fast .05, slow .07, fast .09. Running
    // one timer's ticks to the end before the other's would give a different list.
    run(1, 0.1f);  // one long frame: fast at .01 .05 .09, slow at .02 .07
    EXPECT_EQ(calls, (strings{"fast 0", "slow 1", "fast 2", "slow 3", "fast 4"}));

    // Cancelling "slow" on b leaves a's call of the same name alone.
    b.cancel_invoke("slow");
    EXPECT_FALSE(b.is_invoking("slow"));
    EXPECT_TRUE(a.is_invoking("slow"));
    calls.clear();
    // This frame covers 0.1 to 0.2 s. The slow call on b would have been due at .12 and .17 had it
    // not been cancelled, and the one on a is not due before .5.
    run(1, 0.1f);  // fast at .13 .17
    EXPECT_EQ(calls, (strings{"fast 0", "fast 1"}));
}

TEST_F(engine_test, repeating_calls_freeze_under_time_scale_0_and_can_cancel_themselves) {
    recorder& owner = make("owner");
    int ticks = 0, once = 0, self_cancelling = 0;
    owner.invoke_repeating(
        "tick", [&] { ++ticks; }, 0.05f, 0.05f);
    owner.invoke(
        "once", [&] { ++once; }, 0.01f);
    // Frozen before the first frame, so neither delay has begun to run down when the 100 frames
    // pass.
    e.set_time_scale(0);
    run(100);
    EXPECT_EQ(ticks + once, 0);
    e.set_time_scale(1);
    // Cancels itself from inside its own call, so the entry is removed while the engine is still
    // working through it. With a period of one frame it would otherwise fire about sixty times in
    // the second below.
    owner.invoke_repeating(
        "quit",
        [&] {
            ++self_cancelling;
            owner.cancel_invoke("quit");
        },
        0.f, frame_seconds);
    run(60);  // one second
    // One tick per 0.05 s over 1 s: 0.05, 0.10 and so on to 1.00. The twentieth falls right on the
    // end of the last frame and is counted.
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(self_cancelling, 1);
    // A single call is dropped from the pending ones once it has fired, without being cancelled.
    EXPECT_FALSE(owner.is_invoking("once"));
    EXPECT_FALSE(owner.is_invoking("quit"));
}

TEST_F(engine_test, repeating_calls_outlive_a_switch_off_but_not_a_destroy) {
    recorder& owner = make("owner");
    int ticks = 0;
    owner.invoke_repeating(
        "tick", [&] { ++ticks; }, 0.f, frame_seconds);
    run(3);
    const int running = ticks;
    EXPECT_GT(running, 0);
    owner.object().set_active(false);
    run(3);
    // One tick per frame goes on while the object is off. Routines behave differently: switching
    // their object off stops them.
    EXPECT_EQ(ticks, running + 3);
    e.destroy(owner.object());
    run(3);
    EXPECT_LE(ticks, running + 4);  // the frame of the destroy may still call it
    const int last = ticks;
    run(3);
    EXPECT_EQ(ticks, last);
}

// --- scenes ------------------------------------------------------------------------------------

struct counter : vb::behaviour {
    int updates = 0;
    int awakes = 0;
    void awake() override { ++awakes; }
    void update() override { ++updates; }
};

// Keeps nothing but the reference and has no destructor that writes to n, so its frame can be torn
// down with the engine after the test's local counter is gone.
vb::routine count_frames(int& n) {
    for (;;) {
        co_await vb::next_frame{};
        ++n;
    }
}

TEST_F(engine_test, scene_load_waits_for_the_end_of_the_frame_and_keeps_only_survivors) {
    counter* kept = nullptr;
    vb::game_object* kept_child = nullptr;
    int kept_routine_frames = 0, doomed_alive = 0, doomed_resumes = 0;
    e.register_scene(0, "first", [&](vb::engine&) {
        recorder& loader = make("loader");
        make("doomed");
        loader.on_update_hook = [&](recorder& self) {
            // The hook stays set and runs in each update; the test on the frame number makes it
            // ask for the load just once, in frame 2.
            if (frame_no() != 2) return;
            e.load_scene(1);
            // The name is read right after the request and is still the old one, which shows that
            // the load has not happened yet.
            self.note("asked, scene is " + e.active_scene_name());
        };
        vb::game_object& keeper = e.create("keeper");
        kept = keeper.add_behaviour<counter>();
        kept_child = &e.create("keeper_child", &keeper);
        e.dont_destroy_on_load(keeper);
    });
    e.register_scene(1, "second", [&](vb::engine&) { make("fresh"); });
    // Runs the build function before returning, so kept is set and "doomed" can be found before
    // the first frame.
    e.load_scene_now(0);
    EXPECT_EQ(e.active_scene_name(), "first");
    e.find("doomed")->get_behaviour<recorder>()->start_routine(hold_probe(doomed_alive, doomed_resumes));
    kept->start_routine(count_frames(kept_routine_frames));
    run(1);
    // Frame 1 and the waking of the first scene are cut from the log; the expected list begins at
    // the frame that asks for the load.
    log.clear();
    run(2);

    const strings expected = {
        "frame 2",           "loader:update",     "loader:asked, scene is first",
        "doomed:update",     "loader:on_disable", "loader:on_destroy",
        "doomed:on_disable", "doomed:on_destroy", "fresh:awake",
        "fresh:on_enable",   "fresh:start",       "frame 3",
        "fresh:update",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(e.active_scene_name(), "second");
    EXPECT_EQ(e.active_scene_index(), 1);
    EXPECT_EQ(doomed_alive, 0);
    EXPECT_EQ(e.find("loader"), nullptr);
    // The survivor kept its state, its routine and its child, and woke only once.
    ASSERT_EQ(e.find("keeper"), &kept->object());
    // Updated in frames 1, 2 and 3, so the load in frame 2 neither cost it an update nor gave it a
    // second one.
    EXPECT_EQ(kept->updates, 3);
    EXPECT_EQ(kept->awakes, 1);
    EXPECT_EQ(kept_routine_frames, 3);
    EXPECT_EQ(e.find("keeper_child"), kept_child);
}

// The frame that loads a scene draws it: by then every behaviour of the new scene has woken and
// started (a start that shows or hides parts must not be seen undone), and none has updated yet.
TEST(engine_scenes, a_loaded_scene_is_started_before_its_first_frame_is_drawn) {
    strings log;
    vb::engine::config cfg;
    cfg.headless = false;  // the render hook runs
    vb::engine e(cfg);
    recorder* asker = nullptr;
    e.register_scene(0, "first", [&](vb::engine& en) {
        asker = en.create("asker").add_behaviour<recorder>(log, "asker");
        asker->on_update_hook = [&](recorder&) {
            if (e.time().frame_count == 2) e.load_scene(1);
        };
    });
    e.register_scene(1, "second", [&](vb::engine& en) { en.create("panel").add_behaviour<recorder>(log, "panel"); });
    // There are no frame marks here; each "draw" closes a frame instead. In frame 2 the panel's
    // start stands before the draw, and its first update comes after it, in frame 3.
    e.render_hook = [&] { log.push_back("draw"); };
    e.load_scene_now(0);
    for (int i = 0; i < 3; ++i) e.frame(frame_seconds);
    const strings expected = {
        "asker:awake",
        "asker:on_enable",
        "asker:start",
        "asker:update",
        "draw",
        "asker:update",
        "asker:on_disable",
        "asker:on_destroy",
        "panel:awake",
        "panel:on_enable",
        "panel:start",
        "draw",
        "panel:update",
        "draw",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(engine_test, a_survivor_switched_on_while_the_next_scene_builds_takes_part_again) {
    counter* kept = nullptr;
    e.register_scene(0, "first", [&](vb::engine&) {
        vb::game_object& keeper = e.create("keeper");
        kept = keeper.add_behaviour<counter>();
        e.dont_destroy_on_load(keeper);
    });
    // Runs in the middle of the load, while the first scene's objects are being replaced, which is
    // the moment at which the survivor is switched back on.
    e.register_scene(1, "second", [&](vb::engine&) { kept->object().set_active(true); });
    e.load_scene_now(0);
    run();
    kept->object().set_active(false);
    e.load_scene(1);
    run();
    // Read after the frame of the load, so the test does not depend on whether that frame still
    // updates the survivor. From here it must gain exactly one update a frame: 0 would mean it was
    // lost, 4 in two frames that it was listed twice.
    const int updates = kept->updates;
    run(2);
    EXPECT_EQ(kept->updates, updates + 2);
}

TEST_F(engine_test, dont_destroy_on_load_lifts_a_child_to_the_top) {
    vb::game_object* lifted = nullptr;
    e.register_scene(0, "first", [&](vb::engine&) {
        vb::game_object& holder = e.create("holder");
        // The holder at x 5 and the child's local offset (1, 2) put the child at (6, 2) in the
        // world. Lifted out, it must keep that place, although the holder it was measured from is
        // destroyed with the scene.
        holder.set_position({5, 0, 0});
        lifted = &e.create("lifted", &holder);
        lifted->set_local_position({1, 2, 0});
        e.dont_destroy_on_load(*lifted);
    });
    // A scene may be registered without a build function; loading it just clears away what does
    // not survive.
    e.register_scene(1, "second", nullptr);
    e.load_scene_now(0);
    e.load_scene(1);
    run();
    EXPECT_EQ(e.find("holder"), nullptr);
    ASSERT_EQ(e.find("lifted"), lifted);
    EXPECT_EQ(lifted->parent(), nullptr);
    EXPECT_FLOAT_EQ(lifted->position().x, 6.f);
    EXPECT_FLOAT_EQ(lifted->position().y, 2.f);
}

}  // namespace

namespace vb {
namespace {

// An owner of the back key takes every press while it holds it; the frame's input never shows
// one, so no behaviour under it reacts. Released, the key reaches the game again.
TEST(engine_back_key, an_owner_takes_the_key_until_it_lets_go) {
    engine e;
    int owner_calls = 0;
    bool seen = false;
    // One press is one event and one frame. seen is overwritten each time, so it tells what the
    // game saw in the latest frame only.
    auto press = [&] {
        e.push_input({input_event::back, {}});
        e.frame(1.f / 60.f);
        seen = e.input().back;
    };
    e.claim_back_key([&] {
        ++owner_calls;
        if (owner_calls == 2) e.release_back_key();  // the owner may let go from inside
    });
    press();
    EXPECT_EQ(owner_calls, 1);
    EXPECT_FALSE(seen);
    press();
    EXPECT_EQ(owner_calls, 2);
    // The owner let go during this press, yet the press stays taken: the game gets the key from
    // the next one on.
    EXPECT_FALSE(seen);
    EXPECT_FALSE(e.back_key_claimed());
    press();
    EXPECT_EQ(owner_calls, 2);
    EXPECT_TRUE(seen);
}

// Work held for the next frame: a headless engine's input phase waits until the hold ends, so
// what the work posted runs in that frame whatever the worker's speed.
TEST(engine_frame_hold, a_held_answer_arrives_in_the_next_frame) {
    engine e;
    // The second round delays the worker by 50 ms, about three frame lengths, so a frame that did
    // not wait would be over before the answer was posted.
    for (int slow : {0, 1}) {
        bool answered = false;
        const hand_off_address to =
            e.hand_offs().open_once("test", [&answered](const std::string&) { answered = true; });
        // The hold is taken while the lambda is being built, on this thread, so it is in force
        // before the worker runs and before frame() is called. The lambda is mutable because
        // reset() changes its captured hold.
        std::thread([to, slow, hold = e.hold_next_frame()]() mutable {
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Posting must come before the release: the other way round, the frame could go on and
            // finish without the answer.
            to.post("");
            hold.reset();
        }).detach();
        // Needs no join or polling: the frame does not get past its input phase until the hold is
        // released, so the answer has been handled when it returns.
        e.frame(1.f / 60.f);
        EXPECT_TRUE(answered) << "slow " << slow;
    }
}

}  // namespace
}  // namespace vb
