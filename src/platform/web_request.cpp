/*
 * Runs a web request on a detached worker thread and brings back only whether it failed, the
 * status and an error text. send() checks the address, then starts a worker that calls fetch() and
 * posts a closure to the engine, whose main thread runs deliver(). The request and the worker
 * share one shared_state through shared_ptr, so either may end first. Cancelling, destroying,
 * assigning over or sending again drops that state, and its late result goes nowhere. The
 * accessors read fields that deliver() writes without a lock, so they belong on the main thread.
 */
#include "platform/web_request.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/engine.h"
#include "platform/log.h"

namespace vb {

connectivity_setting& connectivity() {
    static connectivity_setting setting;
    return setting;
}

namespace {

// Starts as failed, so an early exit only has to fill in `error`; fetch() clears the flag at its
// one successful end.
struct outcome {
    bool failed = true;
    long status = 0;
    std::string error;
};

}  // namespace

struct web_request::shared_state {
    // The worker posts the result only while `target` is set; cancel() clears it under the lock,
    // so nothing is posted to an engine after the request's owner let go of it.
    std::mutex m;
    engine* target = nullptr;
    // Atomic because curl's progress callback polls it on the worker while cancel() sets it. It is
    // not set back: each send() makes a new state.
    std::atomic<bool> cancelled{false};
    // Main thread only.
    bool done = false;
    bool failed = true;
    long status = 0;
    std::string error;

    void deliver(outcome r) {
        // cancel() may come after the worker has posted but before the closure runs; the queued
        // result is dropped here.
        if (cancelled.load()) return;
        done = true;
        failed = r.failed;
        status = r.status;
        error = std::move(r.error);
    }
};

namespace {

struct parsed_url {
    bool ok = false;
    std::string scheme;
    std::string host;
};

parsed_url parse(const std::string& url) {
    parsed_url p;
    CURLU* u = curl_url();
    if (!u) return p;
    // No scheme guessing: "www.example.com" is not an address we were given, it is a typo.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            p.ok = true;
            p.scheme = scheme;
            p.host = host;
            for (std::string* s : {&p.scheme, &p.host})
                std::transform(s->begin(), s->end(), s->begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        // Both pointers start null and freeing null does nothing, so this also covers the case
        // where only the scheme was obtained.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return p;
}

bool loopback_host(std::string host) {
    if (host == "localhost") return true;  // curl resolves it to loopback itself, never by DNS
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// Reports every byte as consumed; a smaller number would make curl fail the transfer, and with no
// callback curl would print the body to stdout.
size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

int abort_when_cancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// Runs on the worker thread: nothing of the engine or the game is touched here.
outcome fetch(const std::string& url, const web_request_options& o, const std::atomic<bool>& cancelled) {
    outcome r;
    CURL* c = curl_easy_init();
    if (!c) {
        r.error = "the web library could not start a request";
        return r;
    }
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect ends the request: a 302 is below 400 and so counts as success, and no host other
    // than the one send() checked is asked.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy overrides http_proxy and friends: the environment must not reroute the
    // request, and a test's loopback request must stay on the machine.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // Keeps curl from using signals for its timeouts, which does not work with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // curl_easy_setopt is variadic and reads a long here, so the cast is needed.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connect_timeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(o.total_timeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard_body);
    // Progress calls are off by default; without this the cancel flag would not be polled during a
    // transfer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, abort_when_cancelled);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "volleybricks");
    const CURLcode rc = curl_easy_perform(c);
    // Must come before the cleanup, which frees the handle. It stays 0 when no response arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(c);
    if (rc != CURLE_OK) {
        r.error = error_text[0] ? error_text : curl_easy_strerror(rc);
    } else if (r.status >= 400) {
        r.error = "HTTP status " + std::to_string(r.status);
    } else {
        r.failed = false;
    }
    return r;
}

}  // namespace

web_request::~web_request() { cancel(); }

web_request::web_request(web_request&& o) noexcept : state_(std::move(o.state_)) {}

web_request& web_request::operator=(web_request&& o) noexcept {
    if (this != &o) {
        // Without this the old worker would keep its target and still post its result to the
        // engine.
        cancel();
        state_ = std::move(o.state_);
    }
    return *this;
}

// Taking the lock waits for a worker that is just posting; afterwards it finds no target. The flag
// then stops a running transfer, and the worker's own shared_ptr keeps the state alive until it
// ends.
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
// Also true while the result is pending, so ask done() first to tell waiting from failure.
bool web_request::failed() const { return !state_ || state_->failed; }
long web_request::http_status() const { return state_ ? state_->status : 0; }
const std::string& web_request::error() const {
    static const std::string none;
    return state_ ? state_->error : none;
}

bool web_request::is_loopback_url(const std::string& url) {
    const parsed_url p = parse(url);
    return p.ok && loopback_host(p.host);
}

void web_request::send(engine& e, const std::string& url, const web_request_options& options) {
    static std::once_flag curl_ready;
    // curl's global setup runs once, before a worker exists that could start it itself and race
    // with another.
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    cancel();
    state_ = std::make_shared<shared_state>();
    state_->target = &e;
    std::shared_ptr<shared_state> st = state_;
    // Failures found here still arrive through the main-thread hand-off, so every caller sees
    // one timing: the result comes at the start of a later frame.
    auto fail_soon = [&e, st](std::string why) {
        outcome r;
        r.error = std::move(why);
        // No check of `target` is needed, as this runs in the thread that calls send(); a cancel()
        // before the closure runs is caught in deliver().
        e.post_to_main([st, r = std::move(r)]() mutable { st->deliver(std::move(r)); });
    };

    const parsed_url p = parse(url);
    if (!p.ok || (p.scheme != "http" && p.scheme != "https")) {
        log_line("web request not sent: '" + url + "' is not an http or https address");
        fail_soon("not an http or https address");
        return;
    }
    if (e.headless() && !options.remote_allowed_headless && !loopback_host(p.host)) {
        log_line("web request refused in a headless run: " + url +
                 " is not on this machine (name it with --connectivity-url to allow it)");
        fail_soon("refused in a headless run");
        return;
    }
    try {
        // The address and options are copied, since the caller's may be gone while the thread
        // runs.
        std::thread([st, url, options] {
            outcome r = fetch(url, options, st->cancelled);
            // Held across the post, so cancel() cannot clear `target` between the test and the
            // call.
            std::lock_guard<std::mutex> lock(st->m);
            if (st->target)
                st->target->post_to_main([st, r = std::move(r)]() mutable { st->deliver(std::move(r)); });
        }).detach();
    } catch (const std::system_error&) {
        fail_soon("no thread for the request");
    }
}

// The caller must keep the returned object: destroying it cancels the check.
web_request check_connectivity(engine& e) {
    const connectivity_setting& s = connectivity();
    web_request_options o;
    o.remote_allowed_headless = s.given_on_command_line;
    web_request r;
    r.send(e, s.url, o);
    return r;
}

}  // namespace vb
