// libFuzzer target: the settings-file reader. Any bytes must read to the end or stop with an
// error that names its line and holds only printable ASCII (it is printed to the terminal).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // Knows two keys, as the real readers do, and quotes whatever it refuses.
    const bool ok = vb::read_settings_lines(
        text,
        [](std::string_view key, std::string_view value, std::string& why) {
            if (key == "signin" && (value == "ok" || value == "fail" || value == "signed-out")) return true;
            if (key == "package_identifier" && !value.empty()) return true;
            why = "unknown setting '" + std::string(key) + "' = '" + std::string(value) + "'";
            return false;
        },
        error);
    if (ok != error.empty()) std::abort();
    if (!ok && error.rfind("line ", 0) != 0) std::abort();
    for (char c : error)
        if (c < 0x20 || c > 0x7e) std::abort();
    return 0;
}
