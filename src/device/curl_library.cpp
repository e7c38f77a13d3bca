/*
 * Fills one table of libcurl function pointers at run time and hands it out only when global
 * initialisation succeeded. The first curl_library() call constructs a static object whose
 * constructor does the binding and the start; later calls only test the stored result.
 */
#include "device/curl_library.h"

#include "engine/log.h"
#include "render/runtime_library.h"

namespace vb {

namespace {

struct loaded_curl {
    runtime_library lib{"libcurl.so.4", "VB_CURL_LIBRARY"};
    curl_functions f;
    bool started = false;
    loaded_curl() {
        lib.bind(f.global_init, "curl_global_init");
        lib.bind(f.url, "curl_url");
        lib.bind(f.url_set, "curl_url_set");
        lib.bind(f.url_get, "curl_url_get");
        lib.bind(f.url_cleanup, "curl_url_cleanup");
        lib.bind(f.free, "curl_free");
        lib.bind(f.easy_init, "curl_easy_init");
        lib.bind(f.easy_setopt, "curl_easy_setopt");
        lib.bind(f.easy_perform, "curl_easy_perform");
        lib.bind(f.easy_getinfo, "curl_easy_getinfo");
        lib.bind(f.easy_cleanup, "curl_easy_cleanup");
        lib.bind(f.easy_strerror, "curl_easy_strerror");
        // Checked once after all the lookups, so global_init is never called through a pointer
        // that was not found.
        if (!lib.ok()) {
            log_line("web off: no libcurl (", lib.why(), "); the connectivity check reports offline");
            return;
        }
        // Not thread-safe in every libcurl: here it runs once, before any request.
        started = f.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!started) log_line("web off: libcurl did not start; the connectivity check reports offline");
    }
};

}  // namespace

const curl_functions* curl_library() {
    // C++ runs this initialiser once even if several threads arrive together; the returned pointer
    // refers into this static object.
    static const loaded_curl curl;
    return curl.started ? &curl.f : nullptr;
}

}  // namespace vb
