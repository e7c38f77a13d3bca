/*
 * Implements the web transport on top of the function table from curl_library(), which each
 * operation needing libcurl fetches and tests for null first. URL splitting and host checks are
 * plain helpers without shared state, while a fetch builds its own curl handle, blocks until the
 * transfer ends and reports through a web_outcome. The caller's cancel flag is the one thing
 * shared with a running transfer.
 */
#include "device/curl_web.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>

#include "device/curl_library.h"

namespace vb {

namespace {

struct parsed_url {
    bool ok = false;
    std::string scheme;
    std::string host;
};

parsed_url parse(const curl_functions& curl, const std::string& url) {
    parsed_url p;
    CURLU* u = curl.url();
    if (!u) return p;
    // No scheme guessing: "www.example.com" is not an address we were given, it is a typo.
    if (curl.url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        // Both start null so that the frees below are harmless when a lookup fails, including when
        // the scheme was found but the host was not.
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl.url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl.url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            p.ok = true;
            p.scheme = scheme;
            p.host = host;
            for (std::string* s : {&p.scheme, &p.host})
                std::transform(s->begin(), s->end(), s->begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        curl.free(scheme);
        curl.free(host);
    }
    curl.url_cleanup(u);
    return p;
}

bool loopback_host(std::string host) {
    if (host == "localhost") return true;  // curl resolves it to loopback itself, never by DNS
    // A URL's IPv6 host keeps its brackets, which inet_pton rejects: "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// Claims every byte as consumed; a smaller return value would make curl abort with a write error.
size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

// A non-zero return makes curl abort the transfer, so easy_perform comes back with an error code.
int abort_when_cancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

// Runs on the worker thread: nothing of the engine or the game is touched here.
web_outcome fetch(const curl_functions& curl, const std::string& url, const web_request_options& o,
                  const std::atomic<bool>& cancelled) {
    web_outcome r;
    CURL* c = curl.easy_init();
    if (!c) {
        r.error = "the web library could not start a request";
        return r;
    }
    // Curl writes into this buffer during the transfer, so it must outlive the handle; it starts
    // empty so the code below can tell whether curl left a message.
    char error_text[CURL_ERROR_SIZE] = {};
    curl.easy_setopt(c, CURLOPT_URL, url.c_str());
    curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy overrides http_proxy and friends: the environment must not reroute the
    // request, and a test's loopback request must stay on the machine.
    curl.easy_setopt(c, CURLOPT_PROXY, "");
    // Keeps curl from using signals for timeouts, which are process-wide and unsuitable on a
    // worker thread.
    curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connect_timeout.count()));
    curl.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(o.total_timeout.count()));
    curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, discard_body);
    // Progress calls are off by default; without this line the cancel callback would never run.
    curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, abort_when_cancelled);
    // The option takes a non-const pointer, but the callback only loads the flag.
    curl.easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancelled));
    curl.easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl.easy_setopt(c, CURLOPT_USERAGENT, "volleybricks");
    const CURLcode rc = curl.easy_perform(c);
    curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl.easy_cleanup(c);
    if (rc != CURLE_OK) {
        // Curl's detailed message is preferred, with the generic text for the code as fallback.
        r.error = error_text[0] ? error_text : curl.easy_strerror(rc);
    } else if (r.status >= 400) {
        r.error = "HTTP status " + std::to_string(r.status);
    } else {
        // Reached for any completed transfer below 400, so an unfollowed 302 also counts as
        // success.
        r.failed = false;
    }
    return r;
}

}  // namespace

class curl_web final : public web_transport {
public:
    // libcurl is opened at the first request, not here: the transport is made at every start.
    bool available() const override { return curl_library() != nullptr; }
    bool split_url(const std::string& url, std::string& scheme, std::string& host) const override {
        const curl_functions* curl = curl_library();
        if (!curl) return false;
        parsed_url p = parse(*curl, url);
        scheme = std::move(p.scheme);
        host = std::move(p.host);
        // After a failed parse both outputs are empty; without the library they keep their old
        // values.
        return p.ok;
    }
    bool is_loopback_host(const std::string& host) const override { return loopback_host(host); }
    web_outcome fetch(const std::string& url, const web_request_options& options,
                      const std::atomic<bool>& cancelled) override {
        const curl_functions* curl = curl_library();
        if (!curl) {
            web_outcome r;
            r.error = "no web library";
            return r;
        }
        // The vb:: prefix is needed because the member of the same name hides the free function.
        return vb::fetch(*curl, url, options, cancelled);
    }
};

std::shared_ptr<web_transport> curl_web_transport() {
    // Callers share ownership of this one object, created on the first call.
    static const std::shared_ptr<web_transport> shared = std::make_shared<curl_web>();
    return shared;
}

}  // namespace vb
