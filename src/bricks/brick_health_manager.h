#pragma once
// On every brick ("brick", "triangle_brick1".."4"): its health, the number on it, its colour by
// health with a band table per mode, the hit animation, and the scoring and board bookkeeping
// when it breaks. Damage always goes through take_damage (the launch ball's reducer contact is
// the one direct subtraction).
//
// Traps: switching the object on sets health to game_manager::level; the board loader and the
// row generator overwrite it afterwards. The first-start step runs once in the object's life.
//
// Hit animations overlap: every hit ends its own second. While any brick is awake the bricks keep
// room between them for `hit_animations_with_room` running at once, so that no hit in play waits
// on the heap for its routine's frame; past it the frame pool grows (more hits within a second
// than ever before in this thread).
#include <cstddef>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vb {

class game_manager;

class brick_health_manager : public behaviour {
public:
    int brick_health = 0;
    game_object* brick_health_text = nullptr;  // label with the number
    color special_brick_color{1, 0.84f, 0.1f, 1};
    bool special_brick = false;
    sprite_renderer* brick_sprite = nullptr;
    bool touch_anim_paly = false;
    std::vector<color> colors;  // the palette, at least 15 entries

    // The most hit animations seen running at once are 44 on one brick under a burst of balls
    // and 188 over the board (arcade, 55 turns); level 51's hundred-ball volley about 50.
    static constexpr std::size_t hit_animations_with_room = 1024;

    void awake() override;
    void on_destroy() override;
    // Switched on (created or taken from the pool): health = game_manager.level, hit animation off.
    void on_enable() override;
    void start() override;
    void on_collision_enter(game_object& other) override;

    void take_damage(int damagetotake, game_object* obj);
    void color_change();
    routine hit_animation_end();

    // Palette index for a health in a mode ("no", "yes", "100_level"); -1 when the colour is
    // left as it was (no band, or health 0 or less).
    static int band_index(const std::string& mode, int health);

private:
    // What a broken brick does before it switches off: score, pop-up, particles, the score
    // label's triggers, and leaving the board list.
    void destroyed_bookkeeping(game_manager& gm);
};

}  // namespace vb
