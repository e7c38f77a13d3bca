#pragma once
// The level loader of level and hundred-balls modes: reads the level files, lays out the
// visible grid, and 0.3 s later places one object per non-empty cell and hands the board to
// game_manager. Its object is switched on by game_manager only in those two modes.
//
// A level that cannot be read (a missing file, a piece that is not an integer, fewer than 180
// values in either list) logs one error line naming the file, offers no shooting, and returns
// to the home scene.
#include <string>
#include <vector>

#include "board/level_file.h"
#include "engine/engine.h"

namespace vb {

class game_manager;

class Game_creator : public behaviour {
public:
    static Game_creator* Instance;
    static constexpr int columns = board_columns;
    static constexpr int rows = board_rows;

    int maxCols = 0, maxRows = 0;
    game_object* Meshes = nullptr;
    std::vector<game_object*> squares;
    game_manager* manager = nullptr;
    int used_lines = 0, used_BALLS = 0;
    std::vector<int32_t> map_value;
    std::vector<int32_t> map_value_score;
    std::vector<const object_template*> objects;  // entry c - 1 for code c
    game_object* b = nullptr;
    int level_num = 0;

    bool load_failed = false;  // the level could not be read

    void start() override;
    void on_destroy() override;

    bool LoadDataFromLocal(int currentLevel);
    void ProcessGameDataFromString(const std::string& mapText);
    void ProcessGameDataFromString1(const std::string& mapText);
    void createMesh();
    void createRow(int j = 0);
    void createBall(vec3 vec, int value);
    routine run_after_some_time();
    routine return_home();

private:
    // What the last ProcessGameDataFromString(1) call found; LoadDataFromLocal reports it.
    parse_outcome last_parse_;
    // The one error line of a level that cannot be read; later problems are not logged.
    void fail(const std::string& problem);
    game_manager* controller() const;
};

}  // namespace vb
