#pragma once
// The play scene's fields in the state dump: written as top-level keys named after the game's
// own fields. Writes nothing outside the play scene.
namespace vb {

class json_writer;

void write_play_state(json_writer& w);

}  // namespace vb
