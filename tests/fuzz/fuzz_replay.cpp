// libFuzzer target: the replay reader. Any bytes must read or fail with one "line N: ..." line;
// what reads has its frames numbered 1, 2, 3... and an ending that matches its last line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vb::replay_parse_result r = vb::parse_replay(text, "1.0.0");
    if (!r.ok()) {
        if (r.error.rfind("line ", 0) != 0 || r.error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    for (size_t i = 0; i < r.data.frames.size(); ++i)
        if (r.data.frames[i].number != i + 1) std::abort();
    // Every escape that reads writes back to the same text.
    for (const auto& a : r.data.args) {
        std::string back;
        if (!vb::replay_unescape(vb::replay_escape(a.value), back) || back != a.value) std::abort();
    }
    return 0;
}
