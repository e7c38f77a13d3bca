#pragma once
// The shop's inner UI and the aiming slider's events, as scene layout. The play scene calls
// wire_shop (play_wiring.h); a home scene builds its shop with build_shop_ui the same way.
namespace vb {

class engine;
class game_object;
class shop_panel_script;

// Builds the shop inside `panel`, the shop panel object. The panel must carry (or is given)
// shop_panel_script and must have exactly one child so far, its card: the script finds its
// animated parts and tabs by child position (shop_panel_script.h). Dialogs already set on the
// script (purchase_panel, notify_panel, video_panel) are moved in front of the tabs so that
// they draw and take touches above them; missing ones are made. Sets every field of the script.
shop_panel_script& build_shop_ui(engine& e, game_object& panel);

// The shop panel as a scene lays it out before build_shop_ui: "shop_panel" on `canvas` with its
// card, the shop_panel_script, the three dialogs (hidden) and the close button.
game_object& build_shop_panel(engine& e, game_object& canvas);

// Subscribes the slider_script on `slider_object` to the slider control's drag-begin, drag and
// drag-end events. Its fields (manager, ball, game_over) are the caller's to set.
void wire_slider(game_object& slider_object);

}  // namespace vb
