#pragma once
// The real play scene, headless: an engine with an in-memory store, level files written to a
// temporary folder, and helpers that press and release at world points of the play plane.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "board/play_layout.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"
#include "shooting/ball_controller.h"

namespace vb::testing {

struct play_fixture {
    std::filesystem::path levels;
    std::unique_ptr<engine> e;

    explicit play_fixture(uint64_t seed = 7) {
        char tmpl[] = "/tmp/vb_play_XXXXXX";
        levels = mkdtemp(tmpl);
        log().clear();
        engine::config cfg;
        cfg.seed = seed;
        e = std::make_unique<engine>(cfg);
        e->res().levels_dir = levels.string();
        register_scenes(*e);
    }
    ~play_fixture() {
        e.reset();
        std::error_code ec;
        std::filesystem::remove_all(levels, ec);
    }

    void write_level(int n, const std::string& map, const std::string& health) {
        std::ofstream(levels / std::to_string(n)) << map;
        std::ofstream(levels / (std::to_string(n) + "-" + std::to_string(n))) << health;
    }

    // Starts the play scene in a mode: "no", "yes" or "100_level".
    void start(std::string_view mode, int level_number = 1) {
        e->prefs().set_string(keys::level, mode);
        e->prefs().set_int(keys::level_number, level_number);
        e->load_scene_now(play_scene_index);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.f / 60.f);
    }
    // Runs frames until `done` holds; false if it never did within `max_frames`.
    bool run_until(const std::function<bool()>& done, int max_frames) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            e->frame(1.f / 60.f);
        }
        return done();
    }

    vec2 px(vec2 world) const {
        return e->main_camera()->world_to_screen({world.x, world.y, play_layout::plane_z}, e->screen_w(),
                                                 e->screen_h());
    }
    void press(vec2 world) {
        e->push_input({input_event::pointer_down, px(world)});
        e->frame(1.f / 60.f);
    }
    void release(vec2 world) {
        e->push_input({input_event::pointer_move, px(world)});
        e->push_input({input_event::pointer_up, px(world)});
        e->frame(1.f / 60.f);
    }
    // A whole shot: press, hold a few frames so the aim line traces, release.
    void shoot(vec2 world) {
        press(world);
        for (int i = 0; i < 3; ++i) {
            e->push_input({input_event::pointer_move, px(world)});
            e->frame(1.f / 60.f);
        }
        release(world);
    }
    void click(std::string_view name) {
        game_object* o = e->find(name);
        screen_rect r;
        if (!o || !e->ui().rect_of(*o, r)) return;
        e->push_input({input_event::pointer_down, r.center_px});
        e->push_input({input_event::pointer_up, r.center_px});
        e->frame(1.f / 60.f);
    }
    void back() {
        e->push_input({input_event::back, {}});
        e->frame(1.f / 60.f);
    }

    game_manager& gm() const { return *game_manager::instance; }
    ball_controller& shot() const { return *ball_controller::Instance; }
    bool aiming() const {
        return ball_controller::Instance && ball_controller::Instance->current_ball_state == ball_state::aim;
    }
};

// A map file with the given header and 180 cell codes, written 15 to a line.
inline std::string map_text(const std::string& header, const std::map<int, int>& cells) {
    std::string s = header;
    for (int r = 0; r < 12; ++r) {
        for (int c = 0; c < 15; ++c) {
            auto it = cells.find(r * 15 + c);
            s += std::to_string(it == cells.end() ? 0 : it->second);
            s += c == 14 ? "\n" : " ";
        }
    }
    return s;
}

}  // namespace vb::testing
