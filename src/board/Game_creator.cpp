#include "board/Game_creator.h"

#include "board/play_layout.h"
#include "bricks/brick_health_manager.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "scenes/scenes.h"

namespace vb {

Game_creator* Game_creator::Instance = nullptr;

namespace {

// The top row stands this far above the controller's estimate marker.
constexpr float top_row_above_estimate = 11.f;
// How long a level that cannot be read stays on screen before the home scene comes back.
constexpr float return_home_seconds = 0.5f;
// The controller's own start-up routine waits this long and then allows shooting in every mode.
constexpr float controller_startup_seconds = 0.3f;

std::string map_path(int n) { return "Levels/" + std::to_string(n); }
std::string health_path(int n) { return "Levels/" + std::to_string(n) + "-" + std::to_string(n); }

}  // namespace

game_manager* Game_creator::controller() const { return manager ? manager : game_manager::instance; }

void Game_creator::fail(const std::string& problem) {
    if (load_failed) return;
    load_failed = true;
    log_line("level " + std::to_string(level_num) + ": " + problem);
}

void Game_creator::start() {
    Instance = this;
    level_num = prefs().get_int(keys::level_number);
    LoadDataFromLocal(level_num);
    // A level that cannot be read gets no grid either: the scene is about to be left, and a
    // half-built screen would only flash.
    if (!load_failed) createMesh();
    Meshes = eng().find("objects");
    start_routine(load_failed ? return_home() : run_after_some_time());
    log_line("Creator..........1");
}

void Game_creator::on_destroy() {
    if (Instance == this) Instance = nullptr;
}

bool Game_creator::LoadDataFromLocal(int currentLevel) {
    const std::string map_file = map_path(currentLevel);
    const std::string health_file = health_path(currentLevel);
    std::string why;

    std::optional<std::string> map_text = eng().res().load_text(map_file, &why);
    if (!map_text) {
        fail(map_file + " " + why);
        return false;
    }
    ProcessGameDataFromString(*map_text);
    if (!last_parse_.ok) {
        fail(map_file + " " + last_parse_.error);
        return false;
    }

    std::optional<std::string> health_text = eng().res().load_text(health_file, &why);
    if (!health_text) {
        fail(health_file + " " + why);
        return false;
    }
    ProcessGameDataFromString1(*health_text);
    if (!last_parse_.ok) {
        fail(health_file + " " + last_parse_.error);
        return false;
    }

    const std::string needed = std::to_string(board_cells) + " needed";
    if (map_value.size() < static_cast<size_t>(board_cells)) {
        fail(map_file + " has " + std::to_string(map_value.size()) + " values, " + needed);
        return false;
    }
    if (map_value_score.size() < static_cast<size_t>(board_cells)) {
        fail(health_file + " has " + std::to_string(map_value_score.size()) + " values, " + needed);
        return false;
    }
    return true;
}

void Game_creator::ProcessGameDataFromString(const std::string& mapText) {
    map_header h;
    last_parse_ = parse_map_text(mapText, map_value, h);
    // Header values are taken as far as the file was read; on a failed parse nothing plays.
    if (h.max_cols) maxCols = *h.max_cols;
    if (h.max_rows) maxRows = *h.max_rows;
    if (h.used_lines) used_lines = *h.used_lines;
    if (h.used_balls) used_BALLS = *h.used_balls;
    if (game_manager* gm = controller()) {
        if (h.star2_counter) gm->star2_counter = *h.star2_counter;
        if (h.star3_counter) gm->star3_counter = *h.star3_counter;
    }
}

void Game_creator::ProcessGameDataFromString1(const std::string& mapText) {
    last_parse_ = parse_health_text(mapText, map_value_score);
}

void Game_creator::createMesh() {
    const object_template* box = eng().res().find_template("box");
    if (!box) {
        log_line("Game_creator: no \"box\" template, the board has no grid");
        return;
    }
    game_object* holder = eng().find("object_holder");
    game_object& self = object();
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            game_object& cell = eng().instantiate(*box, self.position(), self.rotation_deg());
            vec3 scale = cell.local_scale();
            vec3 here = self.position();
            vec3 point{here.x + scale.x * static_cast<float>(c), here.y - scale.y * static_cast<float>(r), 0};
            cell.set_parent(holder, true);
            cell.set_local_position(point);
            // The count includes this cell, so the first one is "box1".
            cell.name += std::to_string(eng().find_all_with_tag("Mesh").size());
            squares.push_back(&cell);
            b = &cell;
        }
    }
}

void Game_creator::createRow(int /*j*/) {
    vec3 size = b ? b->local_scale() : vec3{play_layout::cell, play_layout::cell, 1};
    vec3 here = object().position();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            createBall({here.x + size.x * static_cast<float>(c), here.y - size.y * static_cast<float>(r),
                        play_layout::plane_z},
                       columns * r + c + 1);
}

void Game_creator::createBall(vec3 vec, int value) {
    if (value < 1 || static_cast<size_t>(value) > map_value.size()) return;
    const int32_t code = map_value[static_cast<size_t>(value - 1)];
    if (code == 0) return;
    // A code with no template in the scene's list places nothing rather than a wrong object.
    if (code < 1 || static_cast<size_t>(code) > objects.size() || !objects[static_cast<size_t>(code - 1)]) return;
    game_object& self = object();
    game_object& placed =
        eng().instantiate(*objects[static_cast<size_t>(code - 1)], self.position(), self.rotation_deg());
    if (game_manager::is_brick_kind(placed.tag) && static_cast<size_t>(value) <= map_value_score.size())
        if (auto* health = placed.get_behaviour<brick_health_manager>())
            health->brick_health = map_value_score[static_cast<size_t>(value - 1)];
    placed.set_position({vec.x, vec.y, play_layout::plane_z});
    placed.set_parent(Meshes, true);
}

routine Game_creator::run_after_some_time() {
    co_await wait_seconds{0.3f};
    game_manager* gm = controller();
    if (!gm) {
        log_line("Game_creator: no game_manager, the board is not built");
        co_return;
    }
    game_object& self = object();
    gm->estimate_value =
        gm->estimate_object ? gm->estimate_object->position().y + top_row_above_estimate : self.position().y;
    log_line("Creator..........2");
    vec3 here = self.position();
    self.set_position({here.x, gm->estimate_value, here.z});
    createRow();
    if (gm->objects)
        for (game_object* placed : gm->objects->children()) gm->bricks_in_scene.push_back(placed);
    gm->update_slider();
    gm->tap_to_start_game = true;
}

routine Game_creator::return_home() {
    // The controller's start-up routine allows shooting after its wait whatever the board; it was
    // started before this one, so it has run by the time this wait ends and is undone here.
    co_await wait_seconds{controller_startup_seconds};
    if (game_manager* gm = controller()) gm->tap_to_start_game = false;
    co_await wait_seconds{return_home_seconds - controller_startup_seconds};
    if (game_manager* gm = controller()) gm->tap_to_start_game = false;
    eng().load_scene(home_scene_index);
}

}  // namespace vb
