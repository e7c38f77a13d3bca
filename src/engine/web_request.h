#pragma once
// A plain web request (HTTP GET) run on a worker thread. The game uses it for one thing only: to
// learn whether the internet can be reached before it offers a video. The transfer itself is the
// device's: a web_transport set on the engine (device/curl_web.h on the desktop); an engine
// with none fails every request, through the same hand-off.
//
// Contract:
// - send() returns at once. The transfer runs on its own thread and touches nothing of the
//   game; its result is handed to the main thread as a hand-off ("web#N", engine/hand_off.h), so done() turns
//   true at the start of a later frame, never in the middle of one: in a headless run at the
//   start of the very next frame (the engine waits for the transfer there), so a run's result
//   does not depend on the wall clock; in a window whenever it comes. Poll it from a routine with
//   `co_await next_frame{}` (not wait_seconds: the shop stops game time while it is open). A
//   replay sends nothing and gives the recorded answer at its frame.
// - Only whether it ended with an error is meant to be used. An error is a transport failure
//   (no route, refused, timed out, TLS) or an HTTP status of 400 and up; the body is thrown away.
// - The request does exactly what it says and nothing a server or the environment could widen:
//   http and https only, no redirects followed, no proxy taken from the environment, no cookies,
//   short timeouts (connect_timeout, total_timeout).
// - Headless runs (tests, CI, scripted runs) never leave the machine on their own: an address
//   that is not loopback (127.0.0.0/8, ::1, localhost) is refused with a log line unless the
//   caller says the person running the game named that address (remote_allowed_headless).
//
// Traps:
// - Destroying the request (or the routine frame that holds it) cancels it: the transfer stops
//   at curl's next progress call and its result is dropped. The thread itself is detached, so
//   a cancelled request never blocks the main thread.
// - A request must not outlive the engine it was sent on; routines and behaviours that own one
//   are torn down with the engine, which is what makes that hold.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace vb {

class engine;

// The address the connectivity check asks. A setting: the default is a well-known public
// address; the command line's --connectivity-url replaces it and marks it as given by hand.
inline constexpr std::string_view default_connectivity_url = "https://www.example.com";

struct connectivity_setting {
    std::string url{default_connectivity_url};
    bool given_on_command_line = false;
};
// Process-wide; read and written on the main thread only.
connectivity_setting& connectivity();

struct web_request_options {
    std::chrono::milliseconds connect_timeout{3000};
    std::chrono::milliseconds total_timeout{5000};
    bool remote_allowed_headless = false;
};

// What a finished transfer tells.
struct web_outcome {
    bool failed = true;
    long status = 0;    // HTTP status, 0 when no response came
    std::string error;  // "" when nothing went wrong
};

// The device's side of a request.
class web_transport {
public:
    virtual ~web_transport() = default;
    // Whether requests can be made at all (a device may load its web library on first use and
    // find it missing). Asked on the main thread before every request.
    virtual bool available() const { return true; }
    // The scheme and host of `url`, both in lower case; false when `url` is no address.
    virtual bool split_url(const std::string& url, std::string& scheme, std::string& host) const = 0;
    // Whether `host` (as split_url gives it) is this machine: 127.0.0.0/8, ::1 or localhost.
    virtual bool is_loopback_host(const std::string& host) const = 0;
    // Runs on a worker thread and touches nothing of the game. Returns when the transfer ends,
    // or soon after `cancelled` turns true.
    virtual web_outcome fetch(const std::string& url, const web_request_options& options,
                              const std::atomic<bool>& cancelled) = 0;

    // Whether `url` names this machine.
    bool is_loopback_url(const std::string& url) const {
        std::string scheme, host;
        return split_url(url, scheme, host) && is_loopback_host(host);
    }
};

class web_request {
public:
    web_request() = default;
    ~web_request();
    web_request(web_request&& o) noexcept;
    web_request& operator=(web_request&& o) noexcept;
    web_request(const web_request&) = delete;
    web_request& operator=(const web_request&) = delete;

    // Starts a GET of `url`; a request already under way on this object is cancelled first.
    void send(engine& e, const std::string& url, const web_request_options& options = {});

    bool sent() const { return state_ != nullptr; }
    // True once the result has reached the main thread.
    bool done() const;
    // Meaningful once done(): the request ended with an error (see the contract above).
    bool failed() const;
    long http_status() const;          // 0 when no response came
    const std::string& error() const;  // what went wrong, "" when nothing did

private:
    struct shared_state;
    void cancel();
    std::shared_ptr<shared_state> state_;
};

// The connectivity check: a request to connectivity().url, allowed off the machine in a
// headless run only when the address came from the command line.
web_request check_connectivity(engine& e);

}  // namespace vb
