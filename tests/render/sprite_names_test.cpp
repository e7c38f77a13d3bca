// Every sprite name the game sets has its own art: the scenes, their templates and what the
// behaviours set while the game runs are walked, and each name must be registered by
// register_game_art. A name the art does not know would draw as the registry's plain fallback
// (a star bar whose filled and blank stars look alike), so it fails here, loudly.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "art/game_art.h"
#include "endgame/coin_slider.h"
#include "frontend/Home_manager.h"
#include "render/render_fixture.h"
#include "services/services_overlays.h"
#include "shop/shop_panel_script.h"

namespace vb::testing {
namespace {

struct sprite_names {
    std::set<std::string> world, ui;

    // Every object, switched on or not: a panel that is closed now is shown later.
    void walk(const engine& e) {
        e.for_each_object([&](game_object& o) {
            if (const sprite_renderer* s = o.sprite_if(); s && !s->sprite.empty()) world.insert(s->sprite);
            if (const ui_parts* u = o.ui_if(); u && u->image) ui.insert(u->image->sprite);
        });
    }
    // Each template on its own, as the pool and the board make them.
    void walk_templates(engine& e) {
        std::vector<game_object*> made;
        e.res().for_each_template([&](const object_template& t) { made.push_back(&e.instantiate(t)); });
        walk(e);
        for (game_object* o : made) e.destroy(*o);
        e.frame(1.f / 60.f);
    }
};

std::string unknown(const std::set<std::string>& names, bool (painter_registry::*has)(std::string_view) const,
                    const painter_registry& r) {
    std::string out;
    for (const std::string& n : names)
        if (!(r.*has)(n)) out += " '" + n + "'";
    return out;
}

void walk_home(sprite_names& names) {
    play_fixture f;
    pref_store& p = f.e->prefs();
    // Level 1 with every star, level 2 open with none: the grid shows each look of a card.
    p.set_string(level_counter_key(1), "clear");
    for (int k = 1; k <= 3; ++k) p.set_string(star_key(1, k), "filled");
    f.e->load_scene_now(splash_scene_index);
    f.frames(2);
    names.walk(*f.e);
    f.e->load_scene_now(home_scene_index);
    f.frames(2);
    names.walk(*f.e);
    Home_manager* home = f.e->find_behaviour<Home_manager>();
    ASSERT_NE(home, nullptr);
    names.ui.insert({home->lock_img, home->unlock_img, home->blank_star, home->filled_star});
    for (int face = 0; face < 5; ++face) {
        home->emoji_btn(face);
        names.walk(*f.e);
    }
    home->shop_btn();
    f.frames(40);
    names.walk(*f.e);
    shop_panel_script* shop = f.e->find_behaviour<shop_panel_script>();
    ASSERT_NE(shop, nullptr);
    names.ui.insert({shop->check_ball, shop->uncheck_ball});
    open_achievements_overlay(*f.e, {{10, true, 0}, {20, false, 0}});
    names.walk(*f.e);
}

void walk_play(sprite_names& names, std::string_view mode, int level) {
    std::map<int, int> cells;
    for (int code = 1; code <= 14; ++code) cells[code * 2] = code;
    play_fixture f;
    f.write_level(level, map_text("STARS 10/20\n", cells), health_text([](int) { return 3; }));
    f.start(mode, level);
    ASSERT_TRUE(f.run_until([&] { return game_manager::instance && f.gm().tap_to_start_game; }, 300));
    f.frames(2);
    names.walk(*f.e);
    names.walk_templates(*f.e);
    game_manager& gm = f.gm();
    names.world.insert(gm.ball_list.begin(), gm.ball_list.end());
    f.e->for_each_object([&](game_object& o) {
        if (const coin_slider* task = o.get_behaviour<coin_slider>())
            names.ui.insert(task->task_images.begin(), task->task_images.end());
    });
    // The star bar past both marks, then the rings of the boosters at aim.
    gm.game_count_start = true;
    gm.level_score_counter = 1000;
    f.frames(1);
    names.walk(*f.e);
    for (bool power : {false, true}) {
        gm.chance_balls_activate = !power;
        gm.power_balls_activate = power;
        f.shot().ball_fun();
        names.walk(*f.e);
    }
}

TEST(SpriteNames, EverySpriteTheGameSetsHasItsOwnArt) {
    sprite_names names;
    walk_home(names);
    walk_play(names, keys::mode_level, 3);
    walk_play(names, keys::mode_arcade, 1);
    walk_play(names, keys::mode_hundred, 51);
    // The walk reached what the scenes show.
    for (const char* n : {"brick", "cell", "ball_1", "ball_10", "powerball_ring", "chanceball_ring", "wall"})
        EXPECT_TRUE(names.world.count(n)) << n << " was not reached";
    for (const char* n : {"filled_star", "blank_star", "star_filled", "level_locked", "GREAT", "check_ball"})
        EXPECT_TRUE(names.ui.count(n)) << n << " was not reached";

    painter_registry r;
    register_game_art(r);
    EXPECT_EQ(unknown(names.world, &painter_registry::has_world, r), "") << "world sprites without art";
    EXPECT_EQ(unknown(names.ui, &painter_registry::has_ui, r), "") << "UI images without art";
}

}  // namespace
}  // namespace vb::testing
