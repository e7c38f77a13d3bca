#include "engine/web_request.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"

namespace vb {

connectivity_setting& connectivity() {
    static connectivity_setting setting;
    return setting;
}

struct web_request::shared_state {
    // The worker posts the result only while `target` is set; cancel() clears it under the lock,
    // so nothing is posted to an engine after the request's owner let go of it.
    std::mutex m;
    engine* target = nullptr;
    std::atomic<bool> cancelled{false};
    // Main thread only.
    bool done = false;
    bool failed = true;
    long status = 0;
    std::string error;

    void deliver(web_outcome r) {
        if (cancelled.load()) return;
        done = true;
        failed = r.failed;
        status = r.status;
        error = std::move(r.error);
    }
};

web_request::~web_request() { cancel(); }

web_request::web_request(web_request&& o) noexcept : state_(std::move(o.state_)) {}

web_request& web_request::operator=(web_request&& o) noexcept {
    if (this != &o) {
        cancel();
        state_ = std::move(o.state_);
    }
    return *this;
}

void web_request::cancel() {
    if (!state_) return;
    {
        std::lock_guard<std::mutex> lock(state_->m);
        state_->target = nullptr;
    }
    state_->cancelled.store(true);
    state_.reset();
}

bool web_request::done() const { return state_ && state_->done; }
bool web_request::failed() const { return !state_ || state_->failed; }
long web_request::http_status() const { return state_ ? state_->status : 0; }
const std::string& web_request::error() const {
    static const std::string none;
    return state_ ? state_->error : none;
}

void web_request::send(engine& e, const std::string& url, const web_request_options& options) {
    cancel();
    state_ = std::make_shared<shared_state>();
    state_->target = &e;
    std::shared_ptr<shared_state> st = state_;
    // Failures found here still arrive through the main-thread hand-off, so every caller sees
    // one timing: the result comes at the start of a later frame.
    auto fail_soon = [&e, st](std::string why) {
        web_outcome r;
        r.error = std::move(why);
        e.post_to_main([st, r = std::move(r)]() mutable { st->deliver(std::move(r)); });
    };

    std::shared_ptr<web_transport> web = e.web();
    if (!web) {
        log_line("web request not sent: this build has no web access");
        fail_soon("no web access");
        return;
    }
    if (!web->available()) {
        log_line("web request not sent: the web library is missing");
        fail_soon("no web library");
        return;
    }
    std::string scheme, host;
    const bool is_address = web->split_url(url, scheme, host);
    if (!is_address || (scheme != "http" && scheme != "https")) {
        log_line("web request not sent: '" + url + "' is not an http or https address");
        fail_soon("not an http or https address");
        return;
    }
    if (e.headless() && !options.remote_allowed_headless && !web->is_loopback_host(host)) {
        log_line("web request refused in a headless run: " + url +
                 " is not on this machine (name it with --connectivity-url to allow it)");
        fail_soon("refused in a headless run");
        return;
    }
    try {
        // Headless, the next frame waits for the answer, so a run receives it at the same frame
        // every time; in a window the game goes on and takes it when it comes.
        std::thread([st, web, url, options, hold = e.hold_next_frame()]() mutable {
            web_outcome r = web->fetch(url, options, st->cancelled);
            {
                std::lock_guard<std::mutex> lock(st->m);
                if (st->target)
                    st->target->post_to_main([st, r = std::move(r)]() mutable { st->deliver(std::move(r)); });
            }
            hold.reset();
        }).detach();
    } catch (const std::system_error&) {
        fail_soon("no thread for the request");
    }
}

web_request check_connectivity(engine& e) {
    const connectivity_setting& s = connectivity();
    web_request_options o;
    o.remote_allowed_headless = s.given_on_command_line;
    web_request r;
    r.send(e, s.url, o);
    return r;
}

}  // namespace vb
