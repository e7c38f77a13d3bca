#pragma once
// The home scene in the state dump, under the key "home": the open panels, the level grid as
// the player sees it (per button: interactable, lock shown, star sprites) and the loading
// screen. Null outside the home scene.
namespace vb {

class engine;
class json_writer;

void write_home_state(const engine& e, json_writer& w);

}  // namespace vb
