#pragma once
// Parts of the play scene that are wired in their own files, each called once at the end of
// the scene build (every object made by play_scene.cpp exists and is active; find them by name).
namespace vb {

class engine;

void wire_boosters(engine& e);  // booster buttons, pick-up and destroyer wiring
void wire_endgame(engine& e);   // the continue offer, star bar, coin task and estimate marker
void wire_shop(engine& e);      // the shop panel, its tabs and dialogs, the aiming slider

}  // namespace vb
