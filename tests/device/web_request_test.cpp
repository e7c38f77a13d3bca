// The plain web request: what counts as an error, what a headless run refuses to send, and that
// a result only ever arrives through the main-thread hand-off.
#include "engine/web_request.h"

#include "device/curl_web.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/app.h"
#include "device/loopback_http.h"
#include "engine/engine.h"

namespace vb {
namespace {

using testing::closed_loopback_port;
using testing::loopback_http_server;

// Frames until the result has been handed over. The bound is a safety net well past the
// request's own 5 s limit, not a measure of anything.
bool finish(engine& e, const web_request& r) {
    for (int i = 0; i < 20000 && !r.done(); ++i) {
        e.frame(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r.done();
}

TEST(web_request, errors_are_transport_failures_and_http_error_statuses) {
    loopback_http_server ok(200), broken(503);
    closed_loopback_port closed;
    ASSERT_TRUE(ok.running() && broken.running());
    struct request_case {
        const char* what;
        std::string url;
        bool failed;
        long status;
    };
    const request_case cases[] = {
        {"a loopback server answering 200", ok.url(), false, 200},
        {"a server error status", broken.url(), true, 503},
        {"a refused connection", closed.url(), true, 0},
    };
    for (const request_case& c : cases) {
        SCOPED_TRACE(c.what);
        engine e;
        e.set_web(curl_web_transport());
        web_request r;
        r.send(e, c.url);
        EXPECT_FALSE(r.done());  // nothing arrives before a frame has run
        ASSERT_TRUE(finish(e, r));
        EXPECT_EQ(r.failed(), c.failed);
        EXPECT_EQ(r.http_status(), c.status);
        EXPECT_EQ(r.error().empty(), !c.failed);
    }
}

TEST(web_request, a_headless_run_sends_nothing_it_was_not_allowed_to) {
    struct refusal_case {
        const char* what;
        std::string url;
        const char* log_text;
    };
    const refusal_case cases[] = {
        {"the public default address", std::string(default_connectivity_url), "refused in a headless run"},
        {"a private address", "http://10.0.0.1/", "refused in a headless run"},
        {"a name that only looks local", "http://127.0.0.1.example.com/", "refused in a headless run"},
        {"another protocol", "ftp://127.0.0.1/", "is not an http or https address"},
        {"no scheme at all", "127.0.0.1:80", "is not an http or https address"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.what);
        log().clear();
        engine e;
        e.set_web(curl_web_transport());
        web_request r;
        r.send(e, c.url);
        ASSERT_TRUE(finish(e, r));
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.http_status(), 0);
        EXPECT_TRUE(log().contains(c.log_text));
    }
    for (const char* local : {"http://127.0.0.1:9/", "http://127.8.0.1/", "http://[::1]:9/", "http://LOCALHOST/"})
        EXPECT_TRUE(curl_web_transport()->is_loopback_url(local)) << local;
}

TEST(web_request, a_dropped_request_hands_nothing_to_an_engine_that_is_gone) {
    loopback_http_server server(200);
    ASSERT_TRUE(server.running());
    auto e = std::make_unique<engine>();
    e->set_web(curl_web_transport());
    {
        web_request dropped;
        dropped.send(*e, server.url());
    }
    web_request replaced;
    replaced.send(*e, server.url());
    replaced.send(*e, server.url());  // the first send of this one is cancelled
    ASSERT_TRUE(finish(*e, replaced));
    EXPECT_FALSE(replaced.failed());
    // Whatever the cancelled workers still do happens after their engine is gone, while later
    // tests run; the sanitizer build catches a post to it.
    e.reset();
}

TEST(web_request, the_command_line_names_the_connectivity_address) {
    const connectivity_setting saved = connectivity();
    app_options o;
    std::string error;
    ASSERT_TRUE(parse_options({"--connectivity-url", "http://127.0.0.1:1/"}, o, error)) << error;
    EXPECT_EQ(connectivity().url, "http://127.0.0.1:1/");
    EXPECT_TRUE(connectivity().given_on_command_line);

    // A command line that fails elsewhere changes nothing.
    connectivity() = saved;
    app_options bad;
    EXPECT_FALSE(parse_options({"--connectivity-url", "http://127.0.0.1:2/", "--frames"}, bad, error));
    EXPECT_EQ(connectivity().url, saved.url);
    EXPECT_FALSE(parse_options({"--connectivity-url"}, bad, error));
    EXPECT_NE(error.find("--connectivity-url"), std::string::npos);
    connectivity() = saved;
}

}  // namespace
}  // namespace vb
