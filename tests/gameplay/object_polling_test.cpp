/*
 * Runs the object pool on a bare engine, without the play scene's fixture. A helper saves the
 * mode, builds a holder and a pool of two templates and steps one frame, after which the tests
 * read the pool's list or ask it for instances by tag. The saved mode decides whether bricks are
 * pooled at all, and an instance is free for as long as it is switched off. The pool's class-wide
 * pointer outlives each engine, so it is cleared before every test.
 */
#include "gameplay/object_polling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saved/saved_keys.h"
#include "scenes/scenes.h"

namespace {

class object_polling_test : public ::testing::Test {
protected:
    // The templates are declared before the engine and so destroyed after it: the pool keeps their
    // addresses.
    const vb::object_template ball{"Extra_Balls", "Extra_Balls", nullptr, {3, 4, 90}};
    const vb::object_template brick{"brick", "brick", nullptr, {-2, 5, 90}};
    vb::engine e;
    vb::game_object* holder = nullptr;

    // The first pool awake keeps the place, so a pointer left by an earlier test would shut out
    // the new one.
    void SetUp() override { vb::object_polling::instance = nullptr; }

    // A pool of 3 balls and 2 bricks under a moved, scaled holder, started in the given mode.
    vb::object_polling& started_pool(std::string_view mode) {
        e.prefs().set_string(vb::keys::level, mode);
        holder = &e.create("Objects_holder");
        // The offset and scale expose a template position taken as local: the ball's (3, 4) would
        // land at (7, 7) in the world.
        holder->set_position({1, -1, 0});
        holder->set_local_scale({2, 2, 1});
        auto* pool = e.create("object_polling").add_behaviour<vb::object_polling>();
        // The fields are filled in after the behaviour is added but before the frame that starts
        // it.
        pool->objects_holder = holder;
        pool->items_to_pool = {{3, &ball}, {2, &brick}};
        e.frame(1.f / 60.f);  // the pool fills when it starts
        return *pool;
    }
};

TEST_F(object_polling_test, the_mode_decides_what_is_pooled) {
    struct row {
        const char* mode;
        std::vector<std::string> tags;
    };
    const row rows[] = {
        {"no", {"Extra_Balls", "Extra_Balls", "Extra_Balls", "brick", "brick"}},
        {"yes", {"Extra_Balls", "Extra_Balls", "Extra_Balls"}},
        {"100_level", {"Extra_Balls", "Extra_Balls", "Extra_Balls"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        vb::object_polling& pool = started_pool(r.mode);
        std::vector<std::string> tags;
        uint64_t last_made = 0;
        for (vb::game_object* o : pool.pooled_objects) {
            tags.push_back(o->tag);
            EXPECT_EQ(o->parent(), holder);
            EXPECT_FALSE(o->active_self());
            EXPECT_GT(o->creation_index(), last_made);  // creation order
            last_made = o->creation_index();
            // Under the holder, but still where the template stands in the world.
            const vb::vec3 want = o->tag == "brick" ? brick.position : ball.position;
            EXPECT_NEAR(o->position().x, want.x, 1e-5f);
            EXPECT_NEAR(o->position().y, want.y, 1e-5f);
            // The holder doubles its children, so each instance must make up for that to keep a
            // world scale of 1.
            EXPECT_NEAR(o->lossy_scale().x, 1.f, 1e-6f);
        }
        EXPECT_EQ(tags, r.tags);
        EXPECT_EQ(holder->child_count(), r.tags.size());
        // The holder and pool go, and a frame passes, before the next row builds its own under the
        // same names.
        e.destroy(pool.object());
        e.destroy(*holder);
        e.frame(1.f / 60.f);
    }
}

TEST_F(object_polling_test, only_a_switched_off_instance_of_the_exact_tag_is_handed_out) {
    vb::object_polling& pool = started_pool(vb::keys::mode_arcade);

    // Not switched on, so not taken: the same instance again.
    vb::game_object* first = pool.get_pooled_object("brick");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag, "brick");
    EXPECT_EQ(pool.get_pooled_object("brick"), first);
    EXPECT_EQ(pool.get_pooled_object("Brick"), nullptr);
    EXPECT_EQ(pool.get_pooled_object("pickup"), nullptr);

    std::vector<vb::game_object*> in_play;
    while (vb::game_object* b = pool.get_pooled_object("Extra_Balls")) {
        // Stops the loop if a ball already in play is handed out, since it would otherwise never
        // end.
        ASSERT_LT(in_play.size(), 3u) << "handed out a ball that is in play";
        b->set_active(true);
        in_play.push_back(b);
    }
    EXPECT_EQ(in_play.size(), 3u);  // every ball in play: the next ask finds nothing
    // The middle ball is returned, so the search has to pass over one still in play to find it.
    in_play[1]->set_active(false);  // a ball comes back
    EXPECT_EQ(pool.get_pooled_object("Extra_Balls"), in_play[1]);
}

// The two bricks are on the pool's list in this mode too, but asking for one gives null instead of
// making it.
TEST_F(object_polling_test, level_modes_have_no_bricks_to_hand_out) {
    vb::object_polling& pool = started_pool(vb::keys::mode_level);
    EXPECT_EQ(pool.get_pooled_object("brick"), nullptr);
    EXPECT_NE(pool.get_pooled_object("Extra_Balls"), nullptr);
}

TEST_F(object_polling_test, the_class_wide_pool_is_the_first_awake_and_goes_with_its_scene) {
    std::vector<vb::object_polling*> built;
    // Runs on each load of the scene, so the vector's size counts the loads and its last entry is
    // the living pool.
    e.register_scene(2, "main_scene", [&](vb::engine& en) {
        built.push_back(en.create("object_polling").add_behaviour<vb::object_polling>());
    });
    e.load_scene_now(vb::play_scene_index);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(vb::object_polling::instance, built[0]);

    // A second pool does not take over the reference.
    e.create("second_pool").add_behaviour<vb::object_polling>();
    EXPECT_EQ(vb::object_polling::instance, built[0]);

    // Reloading the scene: the old pool's reference is dropped, the new pool's taken.
    e.load_scene(vb::play_scene_index);
    // load_scene waits for the next frame, unlike load_scene_now above.
    e.frame(1.f / 60.f);
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(vb::object_polling::instance, built[1]);
    EXPECT_EQ(e.find("second_pool"), nullptr);

    e.destroy(built[1]->object());
    e.frame(1.f / 60.f);
    // Destroying the pool's object must also clear the pointer, or it would be left dangling.
    EXPECT_EQ(vb::object_polling::instance, nullptr);
}

}  // namespace
