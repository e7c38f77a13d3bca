#pragma once
// The settings files in the data dir (ads.conf, services.conf, app.conf): one "key = value" a
// line, spaces around both trimmed, blank lines and lines starting with '#' skipped.
#include <functional>
#include <string>
#include <string_view>

namespace vb {

// Calls `set` for each setting in file order. Stops at the first line that is not a setting or
// that `set` refuses (it says why in its last argument); `error` is then "line N: why", with
// every byte of `why` outside printable ASCII written as \xNN (\t and \r as such), so the error
// is safe to print whatever the file held.
bool read_settings_lines(std::string_view text,
                         const std::function<bool(std::string_view key, std::string_view value, std::string& why)>& set,
                         std::string& error);

std::string_view trim_spaces(std::string_view s);

}  // namespace vb
