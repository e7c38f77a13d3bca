#pragma once
// The help pages, shared by the home and play scenes: a paged view (child "pages" of the card)
// whose children are the pages, in order; only the current page is shown.
#include <functional>

namespace vb {

class engine;
class game_object;

game_object& build_help_panel(engine& e, game_object* canvas, std::function<void()> on_close);

}  // namespace vb
