/*
 * Writes a read-only snapshot of the home screen as JSON, taken from the Home_manager behaviour
 * and the UI parts it points to. Every begun object or array is closed on the same path, which
 * keeps the output well formed.
 */
#include "frontend/home_state_dump.h"

#include "engine/engine.h"
#include "engine/json.h"
#include "frontend/Home_manager.h"
#include "gameplay/game_manager.h"

namespace vb {

void write_home_state(const engine& e, json_writer& w) {
    game_object* holder = e.find("Home_manager");
    // Both the object's name and its behaviour must match; otherwise a single null is written as
    // the value.
    Home_manager* home = holder ? holder->get_behaviour<Home_manager>() : nullptr;
    if (!home) {
        w.null();
        return;
    }
    w.begin_object();
    w.key("open_panels").begin_array();
    for (const game_object* p : {home->exit_panel, home->setting_panel, home->level_selection_panel, home->shop_panel,
                                 home->purchase_panel, home->notify_panel, home->tutorial_panel, home->loading_screen})
        if (shown(p)) w.value(p->name);
    w.end_array();

    // Each level button: child 1 is its lock, child 2 holds the three stars.
    w.key("level_grid").begin_array();
    for (size_t i = 0; i < home->buttons.size(); ++i) {
        const game_object* b = home->buttons[i];
        // An empty slot is skipped but still counts: with slot 1 empty, the levels written run 1,
        // 3, 4.
        if (!b) continue;
        const ui_parts* ui = b->ui_if();
        w.begin_object();
        w.key("level").value(static_cast<int64_t>(i + 1));
        w.key("interactable").value(ui && ui->button && ui->button->interactable);
        w.key("lock").value(shown(b->child(1)));
        w.key("stars").begin_array();
        // A hidden star holder gives an empty array. A shown one gives three entries, with "" for
        // a star without an image, so positions stay aligned.
        if (const game_object* stars = b->child(2); shown(stars)) {
            for (size_t k = 0; k < 3; ++k) {
                const game_object* s = stars->child(k);
                const ui_parts* sui = s ? s->ui_if() : nullptr;
                w.value(sui && sui->image ? sui->image->sprite : std::string());
            }
        }
        w.end_array();
        w.end_object();
    }
    w.end_array();

    w.key("loading").begin_object();
    w.key("shown").value(shown(home->loading_screen));
    const ui_parts* bar = home->loader_image ? home->loader_image->ui_if() : nullptr;
    w.key("fill").value(bar && bar->image ? bar->image->fill_amount : 0.f);
    w.end_object();
    w.end_object();
}

}  // namespace vb
