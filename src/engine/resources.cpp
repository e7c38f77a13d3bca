#include "engine/resources.h"

#include <fstream>
#include <sstream>

#include "engine/log.h"

namespace vb {

namespace {
// A resource file name: letters, digits, '-', '_' and '.', not starting with a dot.
bool safe_name(std::string_view n) {
    if (n.empty() || n.size() > 128 || n.front() == '.') return false;
    for (char c : n) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

std::optional<std::string> resources::load_text(std::string_view path) const {
    constexpr std::string_view levels_prefix = "Levels/";
    if (path.substr(0, levels_prefix.size()) != levels_prefix) return std::nullopt;
    std::string_view file = path.substr(levels_prefix.size());
    if (!safe_name(file)) return std::nullopt;
    std::ifstream in(levels_dir + "/" + std::string(file), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void resources::add_template(object_template t) {
    std::string key = t.name;
    templates_[key] = std::move(t);
}

const object_template* resources::find_template(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

void resources::add_sprite(sprite_info s) {
    std::string key = s.name;
    sprites_[key] = std::move(s);
}

const sprite_info* resources::find_sprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace vb
