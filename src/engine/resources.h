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

    std::optional<std::string> load_text(std::string_view path) const;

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
