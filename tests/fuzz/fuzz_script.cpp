// libFuzzer target: the input-script reader. Any bytes must parse or fail with "line N: ...";
// what parses is sorted by frame.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vb::script_parse_result r = vb::parse_input_script(text);
    if (!r.ok()) {
        if (r.error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    for (size_t i = 1; i < r.commands.size(); ++i)
        if (r.commands[i].frame < r.commands[i - 1].frame) std::abort();
    return 0;
}
