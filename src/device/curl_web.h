#pragma once
// The web transport of the desktop build: HTTP GET through libcurl.
//
// Contract: http and https only, no redirects followed, no proxy taken from the environment, no
// cookies, the request's own timeouts; the body is thrown away. A transfer stops at curl's next
// progress call once it is cancelled. One transport serves every engine of the process.
#include <memory>

#include "engine/web_request.h"

namespace vb {

std::shared_ptr<web_transport> curl_web_transport();

}  // namespace vb
