#include "engine/web_request.h"

#include <atomic>
#include <charconv>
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

namespace {

// "FAILED STATUS ERROR": 0 or 1, the HTTP status, then the error text to the end.
std::string encode_outcome(const web_outcome& r) {
    return std::string(r.failed ? "1" : "0") + " " + std::to_string(r.status) + " " + r.error;
}

bool decode_outcome(const std::string& payload, web_outcome& r) {
    if (payload.size() < 4 || (payload[0] != '0' && payload[0] != '1') || payload[1] != ' ') return false;
    const char* b = payload.data() + 2;
    const char* e = payload.data() + payload.size();
    auto [ptr, ec] = std::from_chars(b, e, r.status);
    if (ec != std::errc() || ptr == e || *ptr != ' ') return false;
    r.failed = payload[0] == '1';
    r.error.assign(ptr + 1, e);
    return true;
}

}  // namespace

struct web_request::shared_state {
    std::atomic<bool> cancelled{false};
    // Main thread only. The answer comes through `port` ("web#N"); cancel() closes it, so
    // nothing is delivered after the request's owner let go of it.
    hand_off_port port;
    bool done = false;
    bool failed = true;
    long status = 0;
    std::string error;

    void deliver(const std::string& payload) {
        if (cancelled.load()) return;
        web_outcome r;
        if (!decode_outcome(payload, r)) return;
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
    state_->port.close();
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
    shared_state* raw = state_.get();
    // The handler lives while the port is open, and the port no longer than the state.
    state_->port = e.hand_offs().open("web", [raw](const std::string& payload) { raw->deliver(payload); });
    const hand_off_address to = state_->port.address();
    // Failures found here still arrive through the main-thread hand-off, so every caller sees
    // one timing: the result comes at the start of a later frame.
    auto fail_soon = [to](std::string why) {
        web_outcome r;
        r.error = std::move(why);
        to.post(encode_outcome(r));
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
    if (e.acts_headless() && !options.remote_allowed_headless && !web->is_loopback_host(host)) {
        log_line("web request refused in a headless run: " + url +
                 " is not on this machine (name it with --connectivity-url to allow it)");
        fail_soon("refused in a headless run");
        return;
    }
    // A replay gives the recorded answer at its frame: nothing is fetched.
    if (e.replaying()) return;
    try {
        // Headless, the next frame waits for the answer, so a run receives it at the same frame
        // every time; in a window the game goes on and takes it when it comes.
        std::shared_ptr<shared_state> st = state_;
        std::thread([st, web, url, options, to, hold = e.hold_next_frame()]() mutable {
            web_outcome r = web->fetch(url, options, st->cancelled);
            if (!st->cancelled.load()) to.post(encode_outcome(r));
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
