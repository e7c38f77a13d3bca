/*
 * Builds the achievements and leaderboards screens as one overlay canvas on top of the game. Both
 * open functions get an empty card from open_screen, fill it from the top down and return the root
 * canvas. No pointer or flag is kept: the overlay is found again by its name, which is how it is
 * tested for and closed.
 */
#include "services/services_overlays.h"

#include <ctime>

#include "scenes/ui_kit.h"

namespace vb {

using namespace ui_kit;

namespace {

constexpr const char* overlay_name = "services_overlay";
constexpr int overlay_sort_order = 9000;  // above the game's canvases, below an advert (10000)
const color backdrop_colour{0.02f, 0.03f, 0.06f, 0.94f};
const color row_colour{0.09f, 0.10f, 0.16f, 1};
const color locked_colour{0.45f, 0.48f, 0.56f, 1};
const color faded_text{1, 1, 1, 0.55f};

constexpr vec2 achievements_card{900, 1300};
// Heights are measured upwards from the card's centre. Five rows stand at 330, 160, -10, -180 and
// -350, the last ending at -425, above the close button's top edge at -495. A sixth, at -520,
// would cover the button.
constexpr float achievement_first_y = 330, achievement_step_y = 170;
constexpr vec2 achievement_row_size{800, 150};

constexpr vec2 leaderboards_card{900, 1400};
// A board with n scores uses 76 * (n + 1) + 40 units. With five scores on the first board, the
// second title stands at 470 - 496 = -26.
constexpr float board_first_y = 470, score_step_y = 76, board_gap_y = 40;
constexpr float rank_x = -300, score_x = -40, date_x = 250;

// The root canvas and its screen: child 0 of the screen is the card.
game_object& open_screen(engine& e, const char* title, vec2 card_size) {
    // A new request replaces the screen already open, whichever of the two it is.
    close_services_overlay(e);
    game_object& root = make_canvas(e, overlay_name, overlay_sort_order);
    game_object& screen = panel(e, "services_backdrop", &root, title, card_size);
    screen.ui().image->col = backdrop_colour;
    game_object& card = *screen.child(0);
    // The click handler runs after this function has returned, so it holds a pointer to the
    // engine, which must outlive the overlay.
    engine* target = &e;
    button(e, "services_close_btn", &card, {0, -card_size.y / 2 + 100}, {400, 110}, "CLOSE",
           [target] { close_services_overlay(*target); });
    return card;
}

}  // namespace

std::string calendar_date(int64_t seconds_since_1970) {
    const std::time_t t = static_cast<std::time_t>(seconds_since_1970);
    std::tm parts{};
    // Fails when the year cannot be represented. The date is in the device's local time zone.
    if (!localtime_r(&t, &parts)) return "?";
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

game_object& open_achievements_overlay(engine& e, const std::vector<achievement_row>& rows) {
    game_object& card = open_screen(e, "ACHIEVEMENTS", achievements_card);
    int unlocked = 0;
    for (const achievement_row& r : rows) unlocked += r.unlocked ? 1 : 0;
    label(e, "summary", &card, {0, 470}, std::to_string(unlocked) + " of " + std::to_string(rows.size()) + " unlocked",
          38, faded_text);
    for (size_t i = 0; i < rows.size(); ++i) {
        const achievement_row& r = rows[i];
        const float y = achievement_first_y - achievement_step_y * static_cast<float>(i);
        game_object& row =
            image(e, ("achievement_" + std::to_string(i + 1)).c_str(), &card, {0, y}, achievement_row_size, row_colour);
        image(e, "star", &row, {-310, 0}, {110, 110}, r.unlocked ? gold : locked_colour,
              r.unlocked ? "filled" : "unfilled");
        label(e, "name", &row, {20, 28}, std::to_string(r.stars) + " STARS", 52,
              r.unlocked ? text_white : locked_colour);
        label(e, "state", &row, {20, -36},
              r.unlocked ? "Unlocked " + calendar_date(r.unlocked_at)
                         : "Locked - earn more than " + std::to_string(r.stars) + " stars",
              30, r.unlocked ? gold : faded_text);
    }
    // Card to backdrop to root canvas, undoing the nesting made in open_screen.
    return *card.parent()->parent();
}

game_object& open_leaderboards_overlay(engine& e, const std::vector<leaderboard_section>& boards) {
    game_object& card = open_screen(e, "LEADERBOARDS", leaderboards_card);
    float y = board_first_y;
    for (size_t b = 0; b < boards.size(); ++b) {
        const leaderboard_section& board = boards[b];
        // Placed at the card's centre, so the running y means the same height inside every section
        // as on the card.
        game_object& section = ui_object(e, ("leaderboard_" + std::to_string(b + 1)).c_str(), &card, {0, 0}, {800, 80});
        label(e, "title", &section, {0, y}, board.title, 50, accent);
        y -= score_step_y;
        // The notice takes one score row, so an empty board still moves the next title down.
        if (board.best.empty()) {
            label(e, "no_scores", &section, {0, y}, "No scores yet", 36, faded_text);
            y -= score_step_y;
        }
        // Ranks come from position alone: best must arrive in ranking order, its first entry being
        // shown in gold.
        for (size_t k = 0; k < board.best.size(); ++k) {
            game_object& row = ui_object(e, ("score_" + std::to_string(k + 1)).c_str(), &section, {0, y}, {800, 70});
            const color c = k == 0 ? gold : text_white;
            label(e, "rank", &row, {rank_x, 0}, std::to_string(k + 1) + ".", 40, c);
            label(e, "score", &row, {score_x, 0}, std::to_string(board.best[k].value), 44, c);
            label(e, "date", &row, {date_x, 0}, calendar_date(board.best[k].reported_at), 34, faded_text);
            y -= score_step_y;
        }
        y -= board_gap_y;
    }
    return *card.parent()->parent();
}

bool services_overlay_open(const engine& e) { return e.find(overlay_name) != nullptr; }

// Does nothing when no overlay is found, so open_screen can call it every time.
void close_services_overlay(engine& e) {
    if (game_object* o = e.find(overlay_name)) e.destroy(*o);
}

}  // namespace vb
