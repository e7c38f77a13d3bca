#pragma once
// Resources by path: text files ("Levels/12" reads the file "12" of the levels folder), object
// templates and sprites by name. Paths are names, never file-system paths: anything that could
// leave its folder ("..", a slash in a file name, an absolute path) is refused.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game_object.h"

namespace vb {

struct sprite_info {
    std::string name;
    color tint{};
};

class resources {
public:
    std::string levels_dir;

    // Text files are read only when they are regular files of at most `max_text_bytes` (far
    // above any real level), so a FIFO, a device or a link to one never hangs or exhausts the
    // game. On failure `why` (when given) says what was wrong, as a phrase after the file name:
    // "is missing", "is not a regular file", "is larger than 1048576 bytes", "cannot be read".
    static constexpr size_t max_text_bytes = 1 << 20;
    std::optional<std::string> load_text(std::string_view path, std::string* why = nullptr) const;

    void add_template(object_template t);
    const object_template* find_template(std::string_view name) const;
    template <class F>
    void for_each_template(F&& f) const {
        for (const auto& [name, t] : templates_) f(t);
    }

    void add_sprite(sprite_info s);
    const sprite_info* find_sprite(std::string_view name) const;

private:
    std::map<std::string, object_template, std::less<>> templates_;
    std::map<std::string, sprite_info, std::less<>> sprites_;
};

}  // namespace vb
