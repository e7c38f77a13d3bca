#pragma once
// libcurl, opened on first use (libcurl.so.4; see render/runtime_library.h for why it is not
// linked): only the shop's connectivity check needs it. The headers give the types.
//
// Contract and traps:
// - curl_library() opens the library, looks every function up and runs curl_global_init, once;
//   it returns null when the library or any of its functions is missing (or it does not start),
//   after ONE log line the first time ("web off: no libcurl (...)"); requests then fail and the
//   check reports offline. Call it first from the main thread (the log is not thread-safe);
//   afterwards any thread may.
// - VB_CURL_LIBRARY, when set, names the file to open instead (tests name one that does not
//   exist).
// - easy_setopt and easy_getinfo are the plain variadic functions: the header's compile-time
//   type check of their arguments (a macro) does not apply through the table, so pass exactly
//   the type each option takes (long, curl_off_t, a pointer).
#include <curl/curl.h>

namespace vb {

struct curl_functions {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
};

const curl_functions* curl_library();

}  // namespace vb
