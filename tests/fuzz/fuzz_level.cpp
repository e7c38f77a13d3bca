// libFuzzer target: the level reader. Any bytes, read both as a map file and as a health file,
// must give a parse outcome (never a crash, a hang or a read out of bounds); a failed parse names
// its line.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "board/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<int32_t> values;
    vb::map_header header;
    const vb::parse_outcome map = vb::parse_map_text(text, values, header);
    if (!map.ok && map.error.rfind("line ", 0) != 0) std::abort();
    for (int32_t v : values) (void)vb::tag_of_code(v);
    values.clear();
    const vb::parse_outcome health = vb::parse_health_text(text, values);
    if (!health.ok && health.error.rfind("line ", 0) != 0) std::abort();
    return 0;
}
