#pragma once
// The play scene drawn in memory, as the headless screenshot run draws it: a level file, the
// engine stepped with the renderer watching every frame, pixels read back where objects stand.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "art/game_art.h"
#include "render/renderer.h"
#include "scenes/play_fixture.h"

namespace vb::testing {

inline bool same(rgba a, rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline int distance(rgba a, rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct render_fixture : play_fixture {
    software_target target;
    renderer view;

    explicit render_fixture(int w = 540, int h = 960) : target(w, h), view(target.sdl()) {
        register_game_art(view.painters());
        e->set_screen_size(renderer::letterbox(w, h).w, renderer::letterbox(w, h).h);
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            e->frame(1.f / 60.f);
            view.observe(*e);
        }
    }
    // Starts a level from a map and a health text, and steps until the board stands.
    bool start_level(std::string_view mode, int number, const std::string& map, const std::string& health) {
        write_level(number, map, health);
        start(mode, number);
        for (int i = 0; i < 300 && !gm().tap_to_start_game; ++i) step();
        step(2);
        return gm().tap_to_start_game;
    }
    void draw() { view.draw(*e); }
    // The output pixel where a world point of the play plane is drawn.
    rgba at_world(vec2 world) const {
        const SDL_Rect vp = renderer::letterbox(target.w(), target.h());
        const vec2 p = e->main_camera()->world_to_screen({world.x, world.y, 90}, vp.w, vp.h);
        return target.pixel(vp.x + static_cast<int>(p.x), vp.y + static_cast<int>(p.y));
    }
    // The output pixel at a UI element's centre, moved by `offset` (a share of its size, y down).
    rgba at_ui(const game_object& o, vec2 offset = {}) const {
        const SDL_Rect vp = renderer::letterbox(target.w(), target.h());
        screen_rect r;
        if (!e->ui().rect_of(o, r)) return {0, 0, 0, 0};
        const vec2 p = r.center_px + vec2{offset.x * r.size_px.x, offset.y * r.size_px.y};
        return target.pixel(vp.x + static_cast<int>(p.x), vp.y + static_cast<int>(p.y));
    }
};

// A health text of 180 values: `at` gives the health of cell k.
template <class F>
std::string health_text(F at) {
    std::string s;
    for (int k = 0; k < 180; ++k) s += std::to_string(at(k)) + (k % 15 == 14 ? "\n" : " ");
    return s;
}

}  // namespace vb::testing
