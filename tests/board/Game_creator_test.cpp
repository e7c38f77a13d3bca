// The level loader on a real engine: level files in a temporary folder, a small scene with the
// controller, the board holder, the grid holder and the loader, and test-made templates.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "board/Game_creator.h"
#include "board/play_layout.h"
#include "bricks/brick_health_manager.h"
#include "engine/engine.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"

namespace vb {
namespace {

constexpr int level_n = 7;  // not 12, so a brick that kept the controller's level shows
constexpr float column0_x = play_layout::column0_x;
// The loader stands lower in the scene than the moved top row, so the grid (laid out from the
// scene position) and the board (from the moved position) cannot be mixed up.
constexpr float loader_scene_y = 2.0f;
constexpr float estimate_y = play_layout::estimate_y;  // moved top row = -5.5 + 11 = 5.5

// 180 values, 15 to a line; `cells` maps an entry to its value, others are `fill`.
std::string values_text(const std::map<int, int>& cells, int count = board_cells, int fill = 0) {
    std::string s;
    for (int k = 0; k < count; ++k) {
        auto it = cells.find(k);
        s += std::to_string(it == cells.end() ? fill : it->second);
        s += (k % board_columns == board_columns - 1 || k + 1 == count) ? "\n" : " ";
    }
    return s;
}

struct loader_fixture {
    std::filesystem::path levels;
    std::unique_ptr<engine> e;
    object_template brick_t{"brick", "brick", [](game_object& o) {
                                o.set_local_scale({0.55f, 0.55f, 1});
                                o.add_behaviour<brick_health_manager>();
                            }};
    object_template star_t{"Star", "Star", [](game_object& o) { o.set_local_scale({0.55f, 0.55f, 1}); }};
    game_manager* gm = nullptr;
    Game_creator* loader = nullptr;
    game_object* board = nullptr;
    game_object* grid = nullptr;

    loader_fixture() {
        char tmpl[] = "/tmp/vb_loader_XXXXXX";
        levels = mkdtemp(tmpl);
        log().clear();
        e = std::make_unique<engine>();
        e->res().levels_dir = levels.string();
        e->res().add_template({"box", "Mesh", [](game_object& o) { o.set_local_scale({0.55f, 0.55f, 1}); }});
        e->register_scene(1, "home", [](engine&) {});
        e->register_scene(2, "main_scene", [this](engine& en) { build(en); });
    }
    ~loader_fixture() {
        e.reset();
        std::error_code ec;
        std::filesystem::remove_all(levels, ec);
    }

    void build(engine& en) {
        game_object& estimate = en.create("estimate_object");
        estimate.set_position({0, estimate_y, play_layout::plane_z});
        board = &en.create("objects");
        grid = &en.create("object_holder");
        game_object& gm_object = en.create("game_manager");
        gm = gm_object.add_behaviour<game_manager>();
        gm->estimate_object = &estimate;
        gm->objects = board;
        game_object& creator = en.create("creator");
        creator.set_position({column0_x, loader_scene_y, 0});
        loader = creator.add_behaviour<Game_creator>();
        // Codes 2 and 3 have no template in this scene: such cells place nothing.
        loader->objects = {&brick_t, nullptr, nullptr, &star_t};
        loader->manager = gm;
        creator.set_active(false);
        gm->creator = &creator;  // the controller switches the loader on in level mode
    }

    void write(const std::string& file, const std::string& text) { std::ofstream(levels / file) << text; }
    void write_level(const std::optional<std::string>& map, const std::optional<std::string>& health) {
        if (map) write(std::to_string(level_n), *map);
        if (health) write(std::to_string(level_n) + "-" + std::to_string(level_n), *health);
    }
    void start() {
        e->prefs().set_string(keys::level, keys::mode_level);
        e->prefs().set_int(keys::level_number, level_n);
        e->load_scene_now(play_scene_index);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.f / 60.f);
    }
};

int lines_containing(const std::string& needle) {
    int n = 0;
    for (std::string_view l : log().lines())
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

void expect_at(const game_object* o, float x, float y, float z) {
    ASSERT_NE(o, nullptr);
    vec3 p = o->position();
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
    EXPECT_NEAR(p.z, z, 1e-4f);
}

TEST(Game_creator, builds_grid_and_board_from_the_level_files) {
    loader_fixture f;
    // Entry 15 is empty with a health the loader must not read; entry 20 has no template.
    f.write_level("MODE 1\nSIZE 15/12\nSTARS 120/300\nUSEDGRID 4\nUSEBALLS 50\n" +
                      values_text({{0, 1}, {14, 1}, {16, 4}, {20, 2}, {179, 1}}),
                  values_text({{0, 12}, {14, 3}, {15, 99}, {16, 55}, {179, 5}}));
    f.start();
    f.frames(40);  // past the loader's start-up wait

    Game_creator& l = *f.loader;
    EXPECT_EQ(Game_creator::Instance, &l);
    EXPECT_FALSE(l.load_failed);
    EXPECT_EQ(l.level_num, level_n);
    EXPECT_EQ(l.maxCols, 15);
    EXPECT_EQ(l.maxRows, 12);
    EXPECT_EQ(l.used_lines, 4);
    EXPECT_EQ(l.used_BALLS, 50);
    EXPECT_EQ(f.gm->star2_counter, 120);
    EXPECT_EQ(f.gm->star3_counter, 300);

    // The grid: 13 rows of 15 under the grid holder, from the loader's scene position.
    ASSERT_EQ(l.squares.size(), 195u);
    EXPECT_EQ(f.grid->child_count(), 195u);
    EXPECT_EQ(l.squares.front()->name, "box1");
    EXPECT_EQ(l.squares.back()->name, "box195");
    EXPECT_EQ(l.b, l.squares.back());
    expect_at(l.squares.front(), column0_x, loader_scene_y, 0);
    expect_at(l.squares.back(), column0_x + 0.55f * 14, loader_scene_y - 0.55f * 12, 0);

    // The board: placed row by row from the moved top-left cell, in that order in the list.
    EXPECT_NEAR(f.gm->estimate_value, 5.5f, 1e-4f);
    EXPECT_NEAR(l.object().position().y, 5.5f, 1e-4f);
    ASSERT_EQ(f.gm->bricks_in_scene.size(), 4u);
    EXPECT_EQ(f.board->children(), f.gm->bricks_in_scene);
    struct placed {
        const char* tag;
        int row, col, health;  // health -1: not a brick
    };
    const placed want[] = {{"brick", 0, 0, 12}, {"brick", 0, 14, 3}, {"Star", 1, 1, -1}, {"brick", 11, 14, 5}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        game_object* o = f.gm->bricks_in_scene[i];
        EXPECT_EQ(o->tag, want[i].tag);
        expect_at(o, column0_x + 0.55f * want[i].col, 5.5f - 0.55f * want[i].row, 90);
        auto* h = o->get_behaviour<brick_health_manager>();
        if (want[i].health >= 0) {
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->brick_health, want[i].health);
        }
    }
    EXPECT_EQ(f.gm->total_brick, 3);
    EXPECT_TRUE(f.gm->tap_to_start_game);
    EXPECT_EQ(lines_containing("Creator..........1"), 1);
    EXPECT_EQ(lines_containing("Creator..........2"), 1);
    EXPECT_FALSE(f.e->scene_load_pending());
    EXPECT_EQ(f.e->active_scene_index(), play_scene_index);
}

TEST(Game_creator, a_level_that_cannot_be_read_offers_no_shooting_and_goes_home) {
    const std::string good = values_text({{0, 1}});
    std::string bad_piece = good;
    const size_t line3 = bad_piece.find('\n', bad_piece.find('\n') + 1) + 1;
    bad_piece.replace(line3 + 2, 1, "x1");  // the second piece of line 3
    namespace fs = std::filesystem;
    // Map files that are not plain text files of a sane size: each must be refused, never waited
    // on or read to the end.
    const auto fifo = [](const fs::path& map) { ASSERT_EQ(mkfifo(map.c_str(), 0600), 0); };
    const auto endless = [](const fs::path& map) { fs::create_symlink("/dev/zero", map); };
    const auto folder = [](const fs::path& map) { fs::create_directory(map); };
    const auto huge = [](const fs::path& map) {
        std::ofstream(map) << values_text({{0, 1}}) << std::string(resources::max_text_bytes, ' ');
    };
    struct failure_case {
        const char* name;
        std::optional<std::string> map, health;
        std::string line;                                             // the one log line naming the file
        std::function<void(const fs::path& map)> make_map = nullptr;  // instead of writing `map`
    };
    const failure_case cases[] = {
        {"map missing", std::nullopt, good, "level 7: Levels/7 is missing"},
        {"health missing", good, std::nullopt, "level 7: Levels/7-7 is missing"},
        {"short map", values_text({{0, 1}}, 150), good, "level 7: Levels/7 has 150 values, 180 needed"},
        {"short health", good, values_text({}, 150, 1), "level 7: Levels/7-7 has 150 values, 180 needed"},
        {"bad map piece", bad_piece, good, "level 7: Levels/7 line 3: 'x1' is not an integer"},
        {"bad health piece", good, "1 2\n3 4\t5\n", "level 7: Levels/7-7 line 2: '4\\t5' is not an integer"},
        {"map is a fifo", std::nullopt, good, "level 7: Levels/7 is not a regular file", fifo},
        {"map links to /dev/zero", std::nullopt, good, "level 7: Levels/7 is not a regular file", endless},
        {"map is a folder", std::nullopt, good, "level 7: Levels/7 is not a regular file", folder},
        {"map over the size cap", std::nullopt, good, "level 7: Levels/7 is larger than 1048576 bytes", huge},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        loader_fixture f;
        f.write_level(c.map, c.health);
        if (c.make_map) c.make_map(f.levels / std::to_string(level_n));
        f.start();
        // Every frame until the home scene is back: no board, and no shot may start.
        int n = 0;
        for (; n < 240 && f.e->active_scene_index() == play_scene_index; ++n) {
            ASSERT_FALSE(f.gm->tap_to_start_game) << "frame " << n;
            EXPECT_EQ(f.board->child_count(), 0u);
            EXPECT_TRUE(f.gm->bricks_in_scene.empty());
            EXPECT_EQ(f.grid->child_count(), 0u);
            f.e->frame(1.f / 60.f);
        }
        EXPECT_EQ(f.e->active_scene_index(), home_scene_index);
        EXPECT_EQ(Game_creator::Instance, nullptr);
        EXPECT_EQ(lines_containing("Levels/7"), 1);
        EXPECT_EQ(lines_containing(c.line), 1) << (log().lines().empty() ? "" : log().lines().front());
        EXPECT_EQ(lines_containing("Creator..........2"), 0);
    }
}

}  // namespace
}  // namespace vb
