/*
 * Runs the shop panel: two animated tabs, buying and picking ball skins, and an offer of coins for
 * watching a video. Ownership, the selected skin and the coins live in the preference store, and
 * change_ball() redraws the skin buttons from it. A press on an unowned skin stores its number,
 * which buy_button() reads back. When the ad object cannot play a video,
 * check_internet_connection() tests the network and may start wait_for_video(), which keeps
 * requesting one. The two reward coroutines pay out and stop that search.
 */
#include "shop/shop_panel_script.h"

#include "ads/Advertisment.h"
#include "ads/RewardVideoAdv.h"
#include "engine/web_request.h"
#include "gameplay/game_manager.h"
#include "saved/saved_keys.h"
#include "shooting/ball_controller.h"
#include "sound/audio_manager.h"

namespace vb {

shop_panel_script* shop_panel_script::instance = nullptr;

namespace {

constexpr float tab_delay_seconds = 0.5f;
constexpr float close_delay_seconds = 0.5f;
constexpr float reward_delay_seconds = 0.05f;
constexpr float waiting_step_seconds = 0.5f;
// A quiet pass of the waiting loop (offer off) lasts as long as a shown one, but in real time:
// the clock may stand at 0 behind the shop, and a frozen pass would stop the requests.
constexpr double quiet_pass_seconds = 4 * waiting_step_seconds;

const char* const message_ready = "watch full video to get 30 coins.";
const char* const message_no_video = "Video ads not available right now!";
const char* const message_offline = "Check internet connection and try again.\n";
const char* const waiting_lines[] = {"please wait", "please wait.", "please wait..", "please wait..."};

// Parts are found by position among the panel's children, so the child order in the scene must
// match these numbers. Part B is children 2 to 5, both included; parts C and D sit two levels
// below children 6 and 7.
constexpr int part_b_first = 2, part_b_last = 5;
constexpr size_t part_c_holder = 6, part_c_count = 5;
constexpr size_t part_d_holder = 7, part_d_count = 4;

bool in_play_scene() { return vb::eng().active_scene_name() == "main_scene"; }

// Folds a missing object, missing UI parts and a missing image into one null, so callers test a
// single pointer.
ui_image* image_of(game_object* o) { return o && o->ui_if() ? o->ui_if()->image.get() : nullptr; }

void set_playing(game_object* o, bool on) {
    if (o) o->anim().set_bool("is_play", on);
}

// The object reached by taking child `index`, then the first child twice.
game_object* nested_holder(game_object& panel, size_t index) {
    // With index 6 this goes to child 6, then to its first child, then to that one's first child.
    // The loop stops as soon as a step yields null, and null is returned.
    game_object* o = panel.child(index);
    for (int i = 0; i < 2 && o; ++i) o = o->child(0);
    return o;
}

// The scrolling content of a tab: the first child of its first child.
game_object* tab_content(game_object* tab) {
    game_object* view = tab ? tab->child(0) : nullptr;
    return view ? view->child(0) : nullptr;
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------------

shop_panel_script::~shop_panel_script() {
    *alive_ = false;
    if (instance == this) instance = nullptr;
}

void shop_panel_script::awake() {
    if (!instance) instance = this;
}

void shop_panel_script::on_destroy() {
    *alive_ = false;
    if (instance == this) instance = nullptr;
}

void shop_panel_script::start() {
    show(purchase_panel, false);
    show(notify_panel, false);
    show(ball_btn_enable, false);
    show(ball_btn_disable, true);
    show(coin_btn_enable, true);
    show(coin_btn_disable, false);
    show(coin_panel, true);
    show(ball_panel, false);
    ball_panel_flag = false;
    coin_panel_flag = true;
    show(video_panel, false);
    show(video_btn, false);
    // Freezes scaled time behind the shop. wait_seconds would never finish at scale 0, so each
    // coroutine here sets the scale back to 1 before using it.
    eng().set_time_scale(0);
    change_ball();
}

// --- skins -------------------------------------------------------------------------------------

int shop_panel_script::skin_price(int skin) {
    // The index is the skin number: skin 3 costs 10 and skin 10 costs 500. A result of 0 means the
    // skin has no coin price, and buy_button() then takes no coins and grants nothing.
    static constexpr int prices[] = {0, 0, 0, 10, 30, 50, 100, 200, 300, 400, 500};
    return skin >= 3 && skin <= 10 ? prices[skin] : 0;
}

const char* shop_panel_script::skin_dialog_text(int skin) {
    // Must be kept in step with the table in skin_price() by hand: entry 5 reads 50 here and costs
    // 50 there. Skin 2 shows words instead of a price.
    static const char* const texts[] = {"", "", "watch video", "10", "30", "50", "100", "200", "300", "400", "500"};
    return skin >= 2 && skin <= 10 ? texts[skin] : "";
}

void shop_panel_script::change_ball() {
    const int selected = prefs().get_int(keys::ball_manager);
    for (size_t i = 0; i < button_list.size(); ++i) {
        game_object* b = button_list[i];
        if (!b) continue;
        // Skin numbers start at 1 while the list starts at 0, so button_list[0] is skin 1. The
        // order of the list therefore decides which stored skin a button stands for.
        const int n = static_cast<int>(i) + 1;
        // Child 1 of a button holds the badge first and the tick second. set_data() reads the
        // badge through the same layout.
        game_object* holder = b->child(1);
        game_object* badge = holder ? holder->child(0) : nullptr;
        game_object* tick = holder ? holder->child(1) : nullptr;
        ui_image* frame = image_of(b);
        if (n == selected) {
            if (frame) frame->sprite = check_ball;
            show(badge, false);
            show(tick, true);
        } else {
            if (frame) frame->sprite = uncheck_ball;
            show(tick, false);
            // The badge stays until the skin's key reads 1, so a skin that is owned but not
            // selected shows neither badge nor tick.
            show(badge, prefs().get_int(skin_key(n)) != 1);
        }
    }
}

void shop_panel_script::set_data(int btn_num) {
    // The lower bound is tested before the cast to size_t, so 0 or a negative number cannot turn
    // into a huge index. A number outside the list gives null, and the pictures in the dialog are
    // then left as they were.
    game_object* b = btn_num >= 1 && static_cast<size_t>(btn_num) <= button_list.size()
                         ? button_list[static_cast<size_t>(btn_num) - 1]
                         : nullptr;
    log_line(std::to_string(btn_num) + "......" + (b ? b->name : std::string()));
    if (b) {
        if (ui_image* picture = image_of(b->child(0)); picture) {
            if (ui_image* shown_skin = image_of(display_image)) {
                // Sprite and tint are copied together, so a button picture coloured through its
                // tint looks the same in the dialog.
                shown_skin->sprite = picture->sprite;
                shown_skin->col = picture->col;
            }
        }
        game_object* holder = b->child(1);
        if (ui_image* badge = image_of(holder ? holder->child(0) : nullptr))
            if (ui_image* price_badge = image_of(discription_img)) price_badge->sprite = badge->sprite;
    }
    const std::string text = skin_dialog_text(btn_num);
    if (!text.empty()) set_label(discription_text, text);
}

void shop_panel_script::apply_skin_in_play() {
    // Outside the play scene the choice rests in the store only. In play it is handed to the game
    // manager at once, with null when there is no launch ball.
    if (!in_play_scene() || !game_manager::instance) return;
    game_manager::instance->set_ball(ball_controller::Instance ? &ball_controller::Instance->object() : nullptr);
}

void shop_panel_script::ball_btn(int btn_uum) {
    play_click();
    // A value of 1 selects the skin straight away; 0 opens the purchase dialog and remembers the
    // number for buy_button(). Any other value changes nothing in the store.
    const int owned = prefs().get_int(skin_key(btn_uum));
    if (owned == 1) {
        prefs().set_int(keys::ball_manager, btn_uum);
    } else if (owned == 0) {
        show(purchase_panel, true);
        set_data(btn_uum);
        prefs().set_int(keys::clicked_btn, btn_uum);
    }
    apply_skin_in_play();
    change_ball();
}

void shop_panel_script::buy_button() {
    play_click();
    pref_store& store = prefs();
    const int clicked = store.get_int(keys::clicked_btn);
    // Nothing is granted on this path: the skin is unlocked by
    // get_reward_watch_video_ball_panel(), not by the press itself.
    if (clicked == video_skin) {
        show(purchase_panel, false);
        log_line("callwatch_videoif............");
        RewardVideoAdv* video = reward_video();
        if (video && video->UserChoseToWatchAd()) {
            log_line("Watching Video.");
        } else {
            log_line("callwatch_videoelse............");
            // However the check ends, it shows video_panel: with the offline message, the ready
            // offer or the waiting state.
            start_connection_check();
        }
    } else if (const int price = skin_price(clicked); price > 0) {
        const int coins = store.get_int(keys::coin);
        // The exact price is enough. With 60 coins, skin 5 at 50 leaves 10 and becomes owned and
        // selected; with 40, the notice opens and the store stays untouched. The purchase dialog
        // closes either way.
        if (coins < price) {
            show(notify_panel, true);
        } else {
            store.set_int(keys::coin, coins - price);
            store.set_int(skin_key(clicked), 1);
            store.set_int(keys::ball_manager, clicked);
        }
        show(purchase_panel, false);
    }
    apply_skin_in_play();
    change_ball();
}

// --- tabs, closing -----------------------------------------------------------------------------

// A tab switch plays part A out and parts B to D in; a close plays all of them.
void shop_panel_script::set_parts_playing(bool part_a) {
    game_object& panel = object();
    set_playing(panel.child(1), part_a);
    for (int i = part_b_first; i <= part_b_last; ++i) set_playing(panel.child(static_cast<size_t>(i)), true);
    if (game_object* c = nested_holder(panel, part_c_holder))
        for (size_t i = 0; i < part_c_count; ++i) set_playing(c->child(i), true);
    if (game_object* d = nested_holder(panel, part_d_holder))
        for (size_t i = 0; i < part_d_count; ++i) set_playing(d->child(i), true);
}

void shop_panel_script::switch_tab_parts() { set_parts_playing(false); }

// Leads to the coin tab. The parts start animating at once, and the coroutine swaps the panels
// half a second later.
void shop_panel_script::coin_disable() {
    play_click();
    switch_tab_parts();
    start_routine(call_after_sec_coin_disabled());
}

void shop_panel_script::ball_disable() {
    play_click();
    switch_tab_parts();
    start_routine(call_after_sec_ball_disabled());
}

routine shop_panel_script::call_after_sec_coin_disabled() {
    eng().set_time_scale(1);
    co_await wait_seconds{tab_delay_seconds};
    show(ball_btn_enable, false);
    show(ball_btn_disable, true);
    show(coin_btn_enable, true);
    show(coin_btn_disable, false);
    // Moves the scrolling content back to its origin while bringing the tab up, so the tab opens
    // at its starting position and not where it was last scrolled to.
    if (game_object* content = tab_content(coin_panel)) content->set_local_position({0, 0, 0});
    show(coin_panel, true);
    show(ball_panel, false);
    ball_panel_flag = false;
    coin_panel_flag = true;
}

// Mirror of call_after_sec_coin_disabled(): every button, panel and flag gets the opposite value,
// so exactly one of the two tab flags is up after either coroutine.
routine shop_panel_script::call_after_sec_ball_disabled() {
    eng().set_time_scale(1);
    co_await wait_seconds{tab_delay_seconds};
    show(ball_btn_enable, true);
    show(ball_btn_disable, false);
    show(coin_btn_enable, false);
    show(coin_btn_disable, true);
    show(coin_panel, false);
    if (game_object* content = tab_content(ball_panel)) content->set_local_position({0, 0, 0});
    show(ball_panel, true);
    ball_panel_flag = true;
    coin_panel_flag = false;
}

routine shop_panel_script::call_after_sec(bool check) {
    eng().set_time_scale(1);
    co_await wait_seconds{close_delay_seconds};
    // The panel object is switched only after the wait, which gives the parts set playing by
    // shop_panel_close() time to move before everything disappears.
    show(&object(), check);
}

void shop_panel_script::close(game_object* panel) {
    eng().set_time_scale(1);
    play_click();
    show(panel, false);
    video_on = false;
    // A connection check still running would show video_panel again when its request ended, so the
    // routines are stopped together with the panel.
    stop_offer_routines();
}

void shop_panel_script::shop_panel_close() {
    play_click();
    is_panel_true = false;
    if (in_play_scene() && game_manager::instance) game_manager::instance->video_reward_add = false;
    stop_offer_routines();
    // Unlike a tab switch, this includes part A. The offer routines are already stopped, and the
    // closing coroutine started next is not among the handles they use.
    set_parts_playing(true);
    start_routine(call_after_sec(false));
}

// --- the video offer ---------------------------------------------------------------------------

RewardVideoAdv* shop_panel_script::reward_video() {
    Advertisment* ads = Advertisment::inst;
    return ads ? ads->_rewardVideoAdv : nullptr;
}

void shop_panel_script::watch_video() {
    log_line("before audiomanager..................................................................");
    play_click();
    // Raised before the ad is tried, because wait_for_video() reads it on each pass to choose
    // between showing the waiting text and requesting quietly.
    video_on = true;
    log_line("after audiomanager..................................................................");
    RewardVideoAdv* video = reward_video();
    if (video && video->UserChoseToWatchAd()) {
        log_line("yes In..................................................................");
        log_line("callwatch_videoif............");
        return;
    }
    log_line("yes Out..................................................................");
    log_line("callwatch_videoelse............");
    start_connection_check();
}

void shop_panel_script::TryAgain() {
    play_click();
    RewardVideoAdv* video = reward_video();
    if (video && video->UserChoseToWatchAd()) {
        log_line("WAtching Video");
    } else {
        log_line("callwatch_videoelse............");
        show(video_panel, true);
        start_connection_check();
    }
    // The check shows the panel again when the request has ended.
    show(video_panel, false);
}

void shop_panel_script::start_connection_check() {
    // One check at a time: a second press would otherwise start a second waiting loop.
    stop_routine(check_routine_);
    check_routine_ = start_routine(check_internet_connection());
}

void shop_panel_script::stop_offer_routines() {
    stop_routine(check_routine_);
    stop_routine(wait_routine_);
    // Both handles are emptied after the stop, so later calls do not refer to routines that have
    // already been stopped.
    check_routine_ = {};
    wait_routine_ = {};
}

void shop_panel_script::set_message(const std::string& text) { set_label(video_panel_text, text); }

void shop_panel_script::show_waiting_line(bool on) {
    // The waiting line is the first child of the message text, so it can be switched and rewritten
    // without touching the message itself.
    show(video_panel_text ? video_panel_text->child(0) : nullptr, on);
}

void shop_panel_script::set_waiting_line(const std::string& text) {
    set_label(video_panel_text ? video_panel_text->child(0) : nullptr, text);
}

void shop_panel_script::show_ready_offer() {
    show(video_panel, true);
    set_message(message_ready);
    show_waiting_line(false);
    show(video_btn, true);
}

routine shop_panel_script::check_internet_connection() {
    // The request is polled once a frame and not through wait_seconds, so the check can finish
    // while the time scale is 0.
    web_request request = check_connectivity(eng());
    while (!request.done()) co_await next_frame{};
    RewardVideoAdv* video = reward_video();
    // Failure is tested first, so a video that is already loaded is not offered when the
    // connection test fails. With a connection, flag_Rewarded_ads decides between the offer and
    // the waiting loop.
    if (request.failed()) {
        log_line("no net............");
        show(video_panel, true);
        set_message(message_offline);
        show_waiting_line(false);
        if (video_panel_text) video_panel_text->set_position({0, 0, 0});
        show(video_btn, false);
    } else if (video && video->flag_Rewarded_ads) {
        log_line("available net............flag_Rewarded_ads..if");
        show_ready_offer();
    } else {
        log_line("available net............flag_Rewarded_ads...else");
        show(video_panel, true);
        // A later check may find an older waiting loop still running; stopping it first keeps the
        // ad requests to one loop.
        stop_routine(wait_routine_);
        wait_routine_ = start_routine(wait_for_video());
        show(video_btn, false);
    }
}

routine shop_panel_script::wait_for_video() {
    // Ends only when a rewarded video is ready or the routine is stopped from outside. Each pass
    // that finds none sends a new request and then waits, so the result is looked at again at the
    // start of the next pass.
    for (;;) {
        RewardVideoAdv* video = reward_video();
        if (video && video->flag_Rewarded_ads) {
            // Also when the video panel waits without the coin offer (the video skin's path
            // leaves video_on as it was): a dialog left on "please wait" would never move on.
            if (video_on || shown(video_panel)) show_ready_offer();
            co_return;
        }
        if (video) video->RequestRewardVideoAdv();
        if (video_on) {
            show(video_panel, true);
            show(video_btn, false);
            eng().set_time_scale(1);
            show_waiting_line(true);
            set_message(message_no_video);
            set_waiting_line(waiting_lines[0]);
            // The text gains one dot every half second, from none to three, and returns to none at
            // the start of the next pass.
            for (int i = 1; i < 4; ++i) {
                co_await wait_seconds{waiting_step_seconds};
                set_waiting_line(waiting_lines[i]);
            }
            // The fourth wait keeps the three dots on screen for their own half second. With the
            // three in the loop it makes 4 x 0.5 = 2 s between requests, the same as
            // quiet_pass_seconds.
            co_await wait_seconds{waiting_step_seconds};
        } else {
            const double until = eng().time().unscaled_time + quiet_pass_seconds;
            do {
                co_await next_frame{};
            } while (eng().time().unscaled_time < until);
        }
    }
}

// --- rewards (run under the ad service's object) -----------------------------------------------

routine shop_panel_script::get_reward_watch_video_coin_panel() {
    // This runs under another object, so the panel may be destroyed during the wait. The copied
    // pointer keeps the flag itself alive; the destructor and on_destroy() set it to false, and it
    // must be tested before panel state is used after the wait.
    const std::shared_ptr<bool> alive = alive_;
    log_line("get_reward_watch_video_coin_panel");
    vb::eng().set_time_scale(1);
    co_await wait_seconds{reward_delay_seconds};
    pref_store& store = vb::prefs();
    // The balance is read after the wait, not before it, so coins spent or earned in the meantime
    // are not overwritten by the sum.
    const int before = store.get_int(keys::coin);
    log_line("get_reward_watch_video_coin_panel..............." + std::to_string(before));
    store.set_int(keys::coin, before + video_coin_reward);
    if (in_play_scene())
        if (game_manager* gm = game_manager::instance) {
            // Read back from the store, so both counters show the balance as saved.
            const std::string balance = std::to_string(store.get_int(keys::coin));
            set_label(gm->star_counter_level, balance);
            set_label(gm->star_counter_arcade, balance);
        }
    // The reward is paid, so the search for another video ends here if the panel still exists.
    if (*alive) stop_offer_routines();
}

routine shop_panel_script::get_reward_watch_video_ball_panel() {
    const std::shared_ptr<bool> alive = alive_;
    log_line("get_reward_watch_video_ball_panel");
    vb::eng().set_time_scale(1);
    co_await wait_seconds{reward_delay_seconds};
    log_line("get_reward_watch_video_ball_panel.............");
    if (*alive) show(purchase_panel, false);
    pref_store& store = vb::prefs();
    store.set_int(skin_key(video_skin), 1);
    store.set_int(keys::ball_manager, video_skin);
    // Ownership and selection are stored before this point, so the skin is kept even if the panel
    // is gone; only the redraw and the stop need the panel.
    if (!*alive) co_return;
    change_ball();
    stop_offer_routines();
}

}  // namespace vb
