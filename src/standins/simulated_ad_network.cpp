/*
 * Plays an advertising SDK on top of the game engine: a load request is answered after a set
 * delay, and a shown advert is an overlay with a countdown and a close button. The state sits in
 * one shared core; a clock routine steps it every frame, and the advert handles pass their calls
 * to it. Events go the other way: the core posts them to a worker, which calls the handlers under
 * the advert's own lock. An advert goes from fresh to loading, loaded and shown, or back to fresh
 * when unfilled, and holds the screen alone until closed.
 */
#include "standins/simulated_ad_network.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "engine/serial_worker.h"

namespace vb {

ad_request_builder& ad_request_builder::add_test_device(std::string device_id) {
    request_.test_devices.push_back(std::move(device_id));
    return *this;
}

namespace {

// Shared by both formats: failed_to_show and earned_reward reach only rewarded handlers,
// leaving_application only interstitial ones.
enum class ad_event { loaded, failed_to_load, opening, failed_to_show, earned_reward, closed, leaving_application };

// An advert's subscribers, shared with the worker. The handle clears `alive` under the lock
// when it goes, so no event is raised to a subscriber that has gone.
struct listener {
    std::mutex m;
    bool alive = true;
    interstitial_ad::events interstitial;
    rewarded_ad::events rewarded;
};

// Runs on the worker. An advert fills just one of the two handler sets, so both are tried and the
// empty one is skipped, without knowing the format. The lock is held while the handler runs and
// the mutex is not recursive: a handler that subscribed to or destroyed its own advert would
// deadlock.
void deliver(listener& l, ad_event ev, const std::string& message) {
    std::lock_guard<std::mutex> lock(l.m);
    if (!l.alive) return;
    auto call = [](const auto& fn, auto&&... args) {
        if (fn) fn(args...);
    };
    switch (ev) {
        case ad_event::loaded:
            call(l.interstitial.loaded);
            call(l.rewarded.loaded);
            break;
        case ad_event::failed_to_load:
            call(l.interstitial.failed_to_load, message);
            call(l.rewarded.failed_to_load, message);
            break;
        case ad_event::opening:
            call(l.interstitial.opening);
            call(l.rewarded.opening);
            break;
        case ad_event::failed_to_show: call(l.rewarded.failed_to_show, message); break;
        case ad_event::earned_reward: call(l.rewarded.user_earned_reward, ad_reward{"Reward", 1}); break;
        case ad_event::closed:
            call(l.interstitial.closed);
            call(l.rewarded.closed);
            break;
        case ad_event::leaving_application: call(l.interstitial.leaving_application); break;
    }
}

constexpr int overlay_sort_order = 10000;  // above every canvas of the game
// Absorbs rounding in the summed clock. With an answer due at 2.0 and the clock at 1.9999999995,
// the answer comes this frame instead of one frame late.
constexpr double answer_epsilon = 1e-9;

}  // namespace

// --- the network's state: main thread only, except the pump and the listeners ----------------

struct simulated_ad_network::core : std::enable_shared_from_this<core> {
    // Owned by its handle and, while shown, by on_screen too. The worker shares only the listener,
    // never the advert itself.
    struct advert {
        ad_format format;
        std::string unit_id;
        std::shared_ptr<listener> subscribers = std::make_shared<listener>();
        enum class stage { fresh, loading, loaded, shown } at = stage::fresh;
        double answer_at = 0;
        bool filled = false;
    };

    // Raw pointers: the engine and the host must outlive the core, which lives as long as the
    // network or any advert handle.
    engine* eng;
    behaviour* host;
    simulated_ad_settings settings;
    random_gen fills;
    // True when the engine is headless: events are then waited for, so they land at the same point
    // of every run.
    bool deterministic;
    double now = 0;  // unscaled seconds stepped by the clock routine
    routine_handle clock;
    // Weak, so dropping an advert's handle cancels its request; step() removes the dead entry.
    std::vector<std::weak_ptr<advert>> loading;
    // Strong, so an advert whose handle is dropped while it is up stays on screen until closed,
    // though its events reach nobody.
    std::shared_ptr<advert> on_screen;
    float remaining = 0;
    bool reward_raised = false;
    game_object* overlay = nullptr;
    game_object* countdown = nullptr;
    game_object* close_button = nullptr;
    std::vector<load_record> loads;
    request_configuration configuration;
    bool initialised = false;
    bool repeat_closed = false;
    // Last: joined before the rest goes. Jobs left at shutdown belong to adverts that are
    // gone; they would raise nothing.
    serial_worker pump{serial_worker::on_shutdown::drop_queued};

    core(behaviour& h, simulated_ad_settings s, uint64_t fill_seed)
        : eng(&h.eng()), host(&h), settings(s), fills(fill_seed), deterministic(h.eng().headless()) {}

    // Called after the state has changed. The job holds the listener, so it can still run once the
    // advert is gone; deliver() then finds it not alive.
    void raise(const std::shared_ptr<listener>& to, ad_event ev, std::string message = {}) {
        // A replay gives the recorded events at their frames: nothing is raised.
        if (eng->replaying()) return;
        pump.post([to, ev, message = std::move(message)] { deliver(*to, ev, message); });
        // The handler has finished when this returns, so a headless handler that waited for the
        // main thread would hang both.
        if (deterministic) pump.wait_idle();
    }

    // Static with a weak pointer, so a suspended routine does not keep the core alive. The strong
    // pointer is released at the end of each pass, before the next wait, and the routine ends once
    // the core is gone.
    static routine run_clock(std::weak_ptr<core> self) {
        for (;;) {
            co_await next_frame{};
            auto c = self.lock();
            if (!c) co_return;
            c->step(c->eng->time().unscaled_delta_time);
        }
    }
    // Can be called repeatedly: a running clock is kept, and one that has stopped is started anew.
    // The first step comes a frame later.
    void ensure_clock() {
        if (clock && eng->routine_running(clock)) return;
        clock = host->start_routine(run_clock(weak_from_this()));
    }

    void step(float dt) {
        now += dt;
        // Answers in request order; the list only grows through load(), never from here.
        for (size_t i = 0; i < loading.size();) {
            auto a = loading[i].lock();
            if (!a || a->at != advert::stage::loading) {
                loading.erase(loading.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Entries not yet due are stepped over; the erasing branches leave i alone, because
            // the next entry has moved into its place.
            if (a->answer_at > now + answer_epsilon) {
                ++i;
                continue;
            }
            loading.erase(loading.begin() + static_cast<std::ptrdiff_t>(i));
            if (a->filled) {
                a->at = advert::stage::loaded;
                raise(a->subscribers, ad_event::loaded);
            } else {
                a->at = advert::stage::fresh;
                raise(a->subscribers, ad_event::failed_to_load, "No fill");
            }
        }
        if (!on_screen) return;
        remaining -= dt;
        const bool rewarded = on_screen->format == ad_format::rewarded;
        // A long frame can carry remaining well past zero, so the test is for zero or less, and
        // the flag keeps the reward to one per showing.
        if (rewarded && remaining <= 0 && !reward_raised) {
            reward_raised = true;
            raise(on_screen->subscribers, ad_event::earned_reward);
        }
        update_countdown();
    }

    // Every request is recorded, even a refused one. Whether it fills is drawn now, not when the
    // answer is due.
    void load(const std::shared_ptr<advert>& a, const ad_request& request) {
        loads.push_back(
            {a->format, a->unit_id, request.test_devices.empty() ? std::string() : request.test_devices[0]});
        if (a->at == advert::stage::shown) {
            raise(a->subscribers, ad_event::failed_to_load, "Advert already shown");
            return;
        }
        a->filled = fills.value() < settings.fill_probability;
        a->answer_at = now + settings.load_delay_seconds;
        // A second load while one is pending draws again and restarts the delay, but keeps its
        // single list entry, so only one answer comes.
        if (a->at != advert::stage::loading) loading.push_back(a);
        a->at = advert::stage::loading;
        ensure_clock();
    }

    void show(const std::shared_ptr<advert>& a) {
        const bool rewarded = a->format == ad_format::rewarded;
        // An interstitial is refused silently, a rewarded advert with an event. One refused
        // because another is up stays loaded and can be shown later.
        if (a->at != advert::stage::loaded || on_screen) {
            if (rewarded)
                raise(a->subscribers, ad_event::failed_to_show,
                      on_screen ? "Another advert is on screen" : "Advert is not loaded");
            return;
        }
        // The state must be set before build_overlay(), whose first countdown text reads on_screen
        // and remaining.
        a->at = advert::stage::shown;
        on_screen = a;
        remaining = settings.video_seconds;
        reward_raised = false;
        build_overlay(rewarded);
        // As on a phone, the advert owns the back key while it is up: nothing under it sees it.
        eng->claim_back_key([self = weak_from_this()] {
            if (auto c = self.lock()) c->back_pressed();
        });
        raise(a->subscribers, ad_event::opening);
        ensure_clock();
    }

    void close_clicked() {
        if (!on_screen) return;
        // Moving empties on_screen first, so a second click finds nothing to close and step() can
        // no longer grant the reward. The local pointer keeps the advert alive for its events.
        std::shared_ptr<advert> a = std::move(on_screen);
        if (overlay) eng->destroy(*overlay);
        // The countdown and the button sit under the destroyed root, so their pointers must go
        // with it.
        overlay = countdown = close_button = nullptr;
        eng->release_back_key();
        raise(a->subscribers, ad_event::closed);
        if (repeat_closed) raise(a->subscribers, ad_event::closed);
    }

    // The back key is ignored until the close button shows, and then it is the close button.
    // A rewarded video also ignores it until the reward is earned, as the phones' SDKs do: a
    // stray back press must not cost the player the reward (the close button stays the way to
    // give it up on purpose).
    void back_pressed() {
        if (!on_screen || !close_button || !close_button->active_in_hierarchy()) return;
        if (on_screen->format == ad_format::rewarded && !reward_raised) return;
        close_clicked();
    }

    void backdrop_clicked() {
        if (on_screen) raise(on_screen->subscribers, ad_event::leaving_application);
    }

    void update_countdown() {
        if (!countdown || !countdown->ui_if() || !countdown->ui_if()->text) return;
        const bool rewarded = on_screen && on_screen->format == ad_format::rewarded;
        // Rounds up so that zero shows only when the time is really over: 2.3 reads 3, 0.2 reads
        // 1, and -0.1 is clamped to 0, in the same step that earns the reward.
        const int left = static_cast<int>(std::ceil(std::max(0.f, remaining)));
        std::string& text = countdown->ui_if()->text->text;
        if (left > 0)
            text = (rewarded ? "Reward in " : "Advert ends in ") + std::to_string(left);
        else
            text = rewarded ? "Reward earned" : "Advert over";
    }

    // The button callbacks hold weak pointers, so a click after the core is gone does nothing.
    void build_overlay(bool rewarded) {
        const color white{1, 1, 1, 1};
        std::weak_ptr<core> self = weak_from_this();
        game_object& root = eng->create("ad_overlay");
        root.ui().make_canvas().sort_order = overlay_sort_order;
        // The advert must survive a scene change, since on_screen and the claimed back key do.
        eng->dont_destroy_on_load(root);

        // The backdrop catches every touch, so nothing under the advert can be pressed.
        game_object& back = eng->create("ad_backdrop", &root);
        back.ui().make_rect({4000, 4000});
        back.ui().make_image("", {0.02f, 0.02f, 0.05f, 0.95f});
        // Only an interstitial leads out of the game; a tap on a rewarded backdrop is caught and
        // ignored.
        if (!rewarded)
            back.ui().make_button().on_click.push_back([self] {
                if (auto c = self.lock()) c->backdrop_clicked();
            });

        game_object& title = eng->create("ad_title", &root);
        title.set_local_position({0, 420, 0});
        title.ui().make_rect({900, 180});
        title.ui().make_text("Advert", 120).col = white;

        // A sample creative, so that a shown advert reads as one.
        game_object& card = eng->create("ad_card", &root);
        card.set_local_position({0, 60, 0});
        card.ui().make_rect({820, 460});
        card.ui().make_image("rounded", {0.55f, 0.40f, 0.96f, 1});
        card.ui().rect->raycast_target = false;  // a tap on it is a tap on the advert
        game_object& pitch = eng->create("ad_pitch", &card);
        pitch.set_local_position({0, 60, 0});
        pitch.ui().make_rect({780, 120});
        pitch.ui().make_text(rewarded ? "Watch to the end" : "Your game here", 72).col = white;
        pitch.ui().rect->raycast_target = false;
        game_object& caption = eng->create("ad_caption", &card);
        caption.set_local_position({0, -110, 0});
        caption.ui().make_rect({780, 80});
        caption.ui().make_text("simulated ad network - test advert", 36).col = {1, 1, 1, 0.75f};
        caption.ui().rect->raycast_target = false;

        game_object& count = eng->create("ad_countdown", &root);
        count.set_local_position({0, -300, 0});
        count.ui().make_rect({900, 120});
        count.ui().make_text("", 64).col = white;

        game_object& close = eng->create("ad_close_btn", &root);
        close.set_local_position({-110, -110, 0});
        close.ui().make_rect({140, 140}, {0.5f, 0.5f});
        close.ui().make_image("rounded", {0.85f, 0.85f, 0.9f, 1});
        close.ui().make_button().on_click.push_back([self] {
            if (auto c = self.lock()) c->close_clicked();
        });
        game_object& cross = eng->create("label", &close);
        cross.ui().make_rect({140, 140});
        cross.ui().make_text("X", 72);

        overlay = &root;
        countdown = &count;
        close_button = &close;
        // Fills the empty countdown at once instead of at the next step.
        update_countdown();
    }
};

// --- advert handles ---------------------------------------------------------------------------

namespace {

// One handle for both formats: slot picks which handler set of the listener subscribe() fills.
template <class Base, class Events, Events listener::*slot>
class simulated_advert final : public Base {
public:
    using core_t = simulated_ad_network::core;
    simulated_advert(std::shared_ptr<core_t> c, simulated_ad_network::ad_format f, std::string unit_id)
        : core_(std::move(c)), ad_(std::make_shared<core_t::advert>()) {
        ad_->format = f;
        ad_->unit_id = std::move(unit_id);
    }
    // Waits for a handler that is running; once the lock is held and alive is cleared, no later
    // event gets through, even one already queued.
    ~simulated_advert() override {
        std::lock_guard<std::mutex> lock(ad_->subscribers->m);
        ad_->subscribers->alive = false;
    }
    // Replaces the whole earlier set; handlers are not added up.
    void subscribe(Events handlers) override {
        std::lock_guard<std::mutex> lock(ad_->subscribers->m);
        (*ad_->subscribers).*slot = std::move(handlers);
    }
    void load(const ad_request& request) override { core_->load(ad_, request); }
    bool is_loaded() const override { return ad_->at == core_t::advert::stage::loaded; }
    void show() override { core_->show(ad_); }

private:
    std::shared_ptr<core_t> core_;  // the adverts may outlive the network object itself
    std::shared_ptr<core_t::advert> ad_;
};

using simulated_interstitial = simulated_advert<interstitial_ad, interstitial_ad::events, &listener::interstitial>;
using simulated_rewarded = simulated_advert<rewarded_ad, rewarded_ad::events, &listener::rewarded>;

// The same generator state gives the same seed, so the fills repeat too.
uint64_t fill_seed_from(engine& e) {
    // A copy: drawing from the engine's own generator would shift every draw of the game.
    random_gen copy = e.random();
    const auto hi = static_cast<uint64_t>(copy.range(0, 1 << 30));
    const auto lo = static_cast<uint64_t>(copy.range(0, 1 << 30));
    // Widened to 64 bits before the shift, which would overflow an int. With hi 3 and lo 5 the
    // joined value is 3221225477 before the constant is mixed in.
    return ((hi << 30) | lo) ^ 0xad5eed00ad5eedULL;
}

}  // namespace

// --- the network ------------------------------------------------------------------------------

simulated_ad_network::simulated_ad_network(behaviour& host, simulated_ad_settings settings)
    : core_(std::make_shared<core>(host, settings, fill_seed_from(host.eng()))) {}

// Gives up only the network's share: adverts still held keep the core and its worker going.
simulated_ad_network::~simulated_ad_network() = default;

// on_complete runs on the worker and may be empty. In a replay it is not called, though the clock
// still starts.
void simulated_ad_network::initialise(std::function<void()> on_complete) {
    core_->initialised = true;
    core_->ensure_clock();
    if (core_->eng->replaying()) return;
    core_->pump.post([done = std::move(on_complete)] {
        if (done) done();
    });
    if (core_->deterministic) core_->pump.wait_idle();
}

std::unique_ptr<interstitial_ad> simulated_ad_network::create_interstitial(const std::string& unit_id) {
    return std::make_unique<simulated_interstitial>(core_, ad_format::interstitial, unit_id);
}

std::unique_ptr<rewarded_ad> simulated_ad_network::create_rewarded(const std::string& unit_id) {
    return std::make_unique<simulated_rewarded>(core_, ad_format::rewarded, unit_id);
}

void simulated_ad_network::set_request_configuration(const request_configuration& configuration) {
    core_->configuration = configuration;
}

// Refers to the live list: a later load may move its records, so keep no reference to one.
const std::vector<simulated_ad_network::load_record>& simulated_ad_network::loads() const { return core_->loads; }
const request_configuration& simulated_ad_network::configuration() const { return core_->configuration; }
// True as soon as initialise() is called, possibly before on_complete has run.
bool simulated_ad_network::initialised() const { return core_->initialised; }
// Already false when the closed event is raised.
bool simulated_ad_network::overlay_shown() const { return core_->on_screen != nullptr; }
// While on, each close raises closed twice in a row, so a subscriber meets the duplicate.
void simulated_ad_network::set_repeat_closed_events(bool on) { core_->repeat_closed = on; }

}  // namespace vb
