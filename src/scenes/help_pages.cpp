/*
 * Builds the paged HOW TO PLAY panel from a constant table of titles and text lines. Each table
 * entry becomes one page object under a scroll view, and the buttons on the card turn the pages or
 * call the caller's close handler. Changing the help text means editing the table only, as the
 * page count and the layout follow from it.
 */
#include "scenes/help_pages.h"

#include <initializer_list>
#include <string>

#include "scenes/ui_kit.h"

namespace vb {

using namespace ui_kit;

namespace {

// An initializer_list only refers to its backing array. That works here because the entries are
// namespace-scope constants, whose arrays live as long as the program.
struct page_text {
    const char* title;
    std::initializer_list<const char*> lines;
};

// Lines are not wrapped by the builder: each string is one label. An empty string stands for a
// blank row.
const page_text pages[] = {
    {"AIM AND FIRE",
     {"Press anywhere on the field and drag.", "The dotted line shows where the balls go",
      "and where they bounce first.", "Let go to fire the whole volley.", "", "The first ball back sets the next",
      "launch point."}},
    {"THE SLIDER",
     {"For a fine shot, drag the slider", "under the field: it sweeps the aim", "from wall to wall.", "",
      "Let go of the slider to fire."}},
    {"PICK-UPS",
     {"+ ball: one more ball every volley", "Ring: balls in flight bounce back", "once more from the bottom",
      "Two balls: the ball splits in two", "Bolt: every ball breaks a brick at once",
      "Beams: hit a whole row, column or both", "Coin: one more coin"}},
    {"BOOSTERS",
     {"Fall down: drops every ball at once", "-5: takes 5 from every brick", "+10: ten more balls for one volley", "",
      "Boosters come from the coin task,", "or cost 100 coins each."}},
    {"STARS",
     {"Clear every brick to finish a level.", "In one volley each broken brick is",
      "worth 10 more than the one before:", "break many at once for more stars.", "",
      "A brick that reaches the bottom line", "ends the game."}},
};

}  // namespace

game_object& build_help_panel(engine& e, game_object* canvas, std::function<void()> on_close) {
    game_object& tutorial = panel(e, "tutorial_panel", canvas, "HOW TO PLAY", {900, 1300});
    // The card is the panel's child 0; the pages and buttons go on it.
    game_object& card = *tutorial.child(0);
    game_object& view = ui_object(e, "pages", &card, {0, 20}, {820, 900});
    view.ui().make_scroll_view(static_cast<int>(std::size(pages)));
    int n = 0;
    for (const page_text& p : pages) {
        // Every page sits at the same spot in the view, so they would overlap if more than one
        // were shown. Names count from 1: "page_1" to "page_5".
        game_object& page = ui_object(e, ("page_" + std::to_string(++n)).c_str(), &view, {0, 0}, {820, 900});
        label(e, "page_title", &page, {0, 340}, p.title, 56, accent);
        float y = 200;
        for (const char* line : p.lines) {
            // A blank line makes no label but still moves y down by 70. In AIM AND FIRE the fourth
            // line is at -10, the blank takes -80, and the next text lands at -150.
            if (*line) label(e, "line", &page, {0, y}, line, 38);
            y -= 70;
        }
    }
    // Captures the object's address by value, since the local reference is gone by the time of a
    // click. The scroll view is looked up at each press.
    button(e, "help_prev_btn", &card, {-300, -560}, {140, 110}, "<", [v = &view] { v->ui().scroll->previous_page(); });
    button(e, "help_next_btn", &card, {300, -560}, {140, 110}, ">", [v = &view] { v->ui().scroll->next_page(); });
    button(e, "help_close_btn", &card, {0, -560}, {320, 110}, "GOT IT", std::move(on_close));
    return tutorial;
}

}  // namespace vb
