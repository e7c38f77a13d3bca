#include "engine/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using strings = std::vector<std::string>;
using objects = std::vector<vb::game_object*>;

// The engine's default 540 x 960 screen with canvases whose reference size is the screen, so one
// canvas unit is one pixel: an element at canvas (x, y) sits at pixel (270 + x, 480 - y).
class ui_test : public ::testing::Test {
protected:
    strings events;  // declared first: handlers may still fire while the engine goes
    vb::engine e;

    static constexpr vb::vec2 centre_px{270, 480};

    vb::game_object& canvas(const std::string& name, int sort_order = 0) {
        vb::game_object& c = e.create(name);
        vb::canvas& cv = c.ui().make_canvas();
        cv.reference_size = {540, 960};
        cv.sort_order = sort_order;
        return c;
    }
    vb::game_object& image(vb::game_object& parent, const std::string& name, vb::vec2 at, vb::vec2 size) {
        vb::game_object& o = e.create(name, &parent);
        o.ui().make_image();
        o.ui().make_rect(size);
        o.set_local_position({at.x, at.y, 0});
        return o;
    }
    vb::game_object& button(vb::game_object& parent, const std::string& name, vb::vec2 at, vb::vec2 size) {
        vb::game_object& o = image(parent, name, at, size);
        o.ui().make_button().on_click.push_back([this, name] { events.push_back("click " + name); });
        return o;
    }
    static vb::vec2 px(vb::vec2 canvas_units) { return {centre_px.x + canvas_units.x, centre_px.y - canvas_units.y}; }

    void down(vb::vec2 p) { e.push_input({vb::input_event::pointer_down, p}); }
    void move(vb::vec2 p) { e.push_input({vb::input_event::pointer_move, p}); }
    void up(vb::vec2 p) { e.push_input({vb::input_event::pointer_up, p}); }
    void frame() { e.frame(1.f / 60.f); }
};

TEST_F(ui_test, hit_test_lists_active_targets_topmost_first) {
    // Made first, drawn last: sort order, not creation order, puts a canvas on top.
    vb::game_object& top_canvas = canvas("top_canvas", 5);
    vb::game_object& overlay = image(top_canvas, "overlay", {0, 0}, {60, 60});
    vb::game_object& base = canvas("base", 0);
    vb::game_object& back = image(base, "back", {0, 0}, {300, 300});
    vb::game_object& front = image(base, "front", {0, 0}, {100, 100});
    vb::game_object& front_child = image(front, "front_child", {10, 0}, {50, 50});
    vb::game_object& label = e.create("label", &base);
    label.ui().make_text("not a raycast target");
    label.ui().make_rect({300, 300});

    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&overlay, &front_child, &front, &back}));
    EXPECT_EQ(e.ui().hit_test(px({100, 100})), (objects{&back}));
    EXPECT_EQ(e.ui().hit_test(px({200, 0})), objects{});

    front.set_active(false);  // takes its child with it
    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&overlay, &back}));
    top_canvas.set_active(false);
    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&back}));
    back.ui().rect->raycast_target = false;
    EXPECT_EQ(e.ui().hit_test(centre_px), objects{});

    // The input phase keeps the list under the pointer for behaviours to read.
    front.set_active(true);
    move(centre_px);
    frame();
    EXPECT_EQ(e.ui().hits_under_pointer(), (objects{&front_child, &front}));
}

// Canvases of one sort order stack in creation order, and the engine keeps its list of them
// between changes: every change that moves a canvas in that order or adds or removes one shows
// in the very next hit test.
TEST_F(ui_test, canvases_of_one_sort_order_stack_by_creation_and_every_change_shows) {
    vb::object_template popup_template{"popup", "Untagged", [&](vb::game_object& root) {
                                           root.ui().make_canvas().reference_size = {540, 960};
                                           image(root, "popup_image", {0, 0}, {80, 80});
                                       }};
    popup_template.reused = true;
    vb::game_object& popup = e.instantiate(popup_template);
    vb::game_object& popup_image = *popup.child(0);
    vb::game_object& first = canvas("first");
    vb::game_object& first_image = image(first, "first_image", {0, 0}, {100, 100});
    // Not a canvas yet when the list is first made.
    vb::game_object& late = e.create("late");
    vb::game_object& late_image = image(late, "late_image", {0, 0}, {120, 120});
    frame();

    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&first_image, &popup_image}));
    late.ui().make_canvas().reference_size = {540, 960};
    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&late_image, &first_image, &popup_image}));

    // A destroyed canvas is gone at once, and still gone once the sweep has kept it for reuse.
    e.destroy(popup);
    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&late_image, &first_image}));
    frame();
    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&late_image, &first_image}));
    // Taken again it is the newest object, so it now stacks above the others.
    vb::game_object& again = e.instantiate(popup_template);
    ASSERT_EQ(&again, &popup);
    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&popup_image, &late_image, &first_image}));

    e.destroy(first);
    frame();
    EXPECT_EQ(e.ui().hit_test(centre_px), (objects{&popup_image, &late_image}));
}

TEST_F(ui_test, anchors_and_canvas_scale_place_elements_on_screen) {
    // Reference 1080 x 1920 on a 540 x 960 screen: half scale whatever `match` says.
    vb::game_object& c = e.create("canvas");
    c.ui().make_canvas();
    vb::game_object& corner = e.create("corner", &c);
    corner.ui().make_image();
    corner.ui().make_rect({200, 100}, {0.5f, 0.5f});  // centred on the top right corner
    corner.set_local_position({-100, -50, 0});        // pulled back inside it
    vb::screen_rect r;
    ASSERT_TRUE(e.ui().rect_of(corner, r));
    EXPECT_FLOAT_EQ(r.center_px.x, 540 - 50);
    EXPECT_FLOAT_EQ(r.center_px.y, 25);
    EXPECT_FLOAT_EQ(r.size_px.x, 100);
    EXPECT_FLOAT_EQ(r.size_px.y, 50);
    EXPECT_EQ(e.ui().hit_test({535, 5}), (objects{&corner}));
    EXPECT_EQ(e.ui().hit_test({435, 5}), objects{});
}

TEST_F(ui_test, a_click_needs_press_and_release_on_the_same_interactable_button) {
    vb::game_object& c = canvas("canvas");
    vb::game_object& ok = button(c, "ok", {0, 0}, {100, 100});
    image(ok, "ok_icon", {0, 0}, {40, 40});
    button(c, "other", {200, 0}, {100, 100});
    button(c, "covered", {0, 300}, {100, 100});
    image(c, "cover", {0, 300}, {100, 100});  // a later sibling: on top of "covered"

    struct row {
        const char* name;
        vb::vec2 press;
        std::vector<vb::vec2> moves;
        vb::vec2 release;
        bool ok_interactable;
        strings expected;
    };
    const row rows[] = {
        {"release on the button", {40, 40}, {}, {-40, -40}, true, {"click ok"}},
        {"press and release on its icon", {0, 0}, {}, {0, 0}, true, {"click ok"}},
        {"release elsewhere", {0, 0}, {}, {0, -200}, true, {}},
        {"press elsewhere, release on it", {0, -200}, {}, {0, 0}, true, {}},
        {"slide off and back before the release", {0, 0}, {{0, -200}, {30, 0}}, {0, 0}, true, {"click ok"}},
        {"release on another button", {0, 0}, {}, {200, 0}, true, {}},
        {"not interactable", {0, 0}, {}, {0, 0}, false, {}},
        {"covered by an image", {0, 300}, {}, {0, 300}, true, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        events.clear();
        ok.ui().button->interactable = r.ok_interactable;
        down(px(r.press));
        frame();
        for (vb::vec2 m : r.moves) move(px(m));
        frame();
        EXPECT_EQ(events, strings{});  // nothing before the release
        up(px(r.release));
        frame();
        frame();
        EXPECT_EQ(events, r.expected);
    }
}

struct update_noter : vb::behaviour {
    std::vector<std::string>* out = nullptr;
    void update() override { out->push_back("update"); }
};

TEST_F(ui_test, ui_events_arrive_after_the_updates_of_their_frame) {
    vb::game_object& c = canvas("canvas");
    button(c, "ok", {0, 0}, {100, 100});
    e.create("watcher").add_behaviour<update_noter>()->out = &events;
    frame();
    events.clear();
    down(centre_px);
    up(centre_px);
    frame();
    EXPECT_EQ(events, (strings{"update", "click ok"}));
}

class slider_test : public ui_test {
protected:
    vb::game_object* slider_object = nullptr;
    vb::ui_slider* slider = nullptr;

    // 200 px wide around the centre (x 170..370), values -4..4 like the aiming slider.
    void SetUp() override {
        vb::game_object& c = canvas("canvas");
        slider_object = &e.create("slider", &c);
        slider_object->ui().make_rect({200, 40});
        slider = &slider_object->ui().make_slider(-4, 4, 0);
        auto note = [this](const char* what) {
            return [this, what] { events.push_back(std::string(what) + " " + value_text()); };
        };
        slider->on_begin_drag.push_back(note("begin"));
        slider->on_drag.push_back(note("drag"));
        slider->on_end_drag.push_back(note("end"));
    }
    std::string value_text() const { return std::to_string(static_cast<int>(slider->value * 100)); }
    // The events of one frame, after the given input.
    strings frame_events() {
        events.clear();
        frame();
        return events;
    }
};

TEST_F(slider_test, a_drag_begins_past_the_threshold_and_the_value_follows_the_pointer) {
    down({220, 480});  // a quarter of the way along
    EXPECT_EQ(frame_events(), strings{});
    EXPECT_FLOAT_EQ(slider->value, -2.f);

    move({229, 480});  // 9 px: short of the 10 px threshold
    EXPECT_EQ(frame_events(), strings{});

    move({270, 486});
    EXPECT_EQ(frame_events(), (strings{"begin 0", "drag 0"}));
    EXPECT_FLOAT_EQ(slider->value, 0.f);

    move({320, 400});  // off the slider vertically still drags it
    move({600, 480});  // past the end: held at the maximum
    EXPECT_EQ(frame_events(), (strings{"drag 400", "drag 400"}));
    EXPECT_FLOAT_EQ(slider->value, 4.f);

    up({600, 480});
    EXPECT_EQ(frame_events(), (strings{"end 400"}));
    move({200, 480});  // released: moving no longer drags
    EXPECT_EQ(frame_events(), strings{});
    EXPECT_FLOAT_EQ(slider->value, 4.f);
}

TEST_F(slider_test, a_press_without_a_drag_and_a_locked_slider_send_no_drag_events) {
    down({300, 480});
    up({300, 480});
    EXPECT_EQ(frame_events(), strings{});

    slider->interactable = false;
    slider->value = 0;
    down({220, 480});
    move({360, 480});
    up({360, 480});
    EXPECT_EQ(frame_events(), strings{});
    EXPECT_FLOAT_EQ(slider->value, 0.f);
}

TEST_F(slider_test, scripted_slider_drags_to_the_value_and_lets_go) {
    std::vector<float> changes;
    slider->on_value_changed.push_back([&](float v) { changes.push_back(v); });
    // Like the aiming slider: letting go puts it back to 0.
    slider->on_end_drag.push_back([this] { slider->set_value(0); });
    e.ui().scripted_slider(*slider_object, 1.5f);
    EXPECT_EQ(frame_events(), (strings{"begin 150", "drag 150", "end 150"}));
    EXPECT_EQ(changes, (std::vector<float>{1.5f, 0.f}));

    e.ui().scripted_slider(*slider_object, 9.f);  // clamped to the range
    EXPECT_EQ(frame_events(), (strings{"begin 400", "drag 400", "end 400"}));
}

TEST_F(ui_test, scroll_view_pages_stay_in_range) {
    vb::game_object& c = canvas("canvas");
    vb::game_object& view = e.create("pages", &c);
    view.ui().make_rect({400, 300});
    vb::ui_scroll_view& pages = view.ui().make_scroll_view(3);
    pages.next_page();
    pages.next_page();
    pages.next_page();
    EXPECT_EQ(pages.current_page, 2);
    pages.go_to_page(-4);
    EXPECT_EQ(pages.current_page, 0);
    pages.previous_page();
    EXPECT_EQ(pages.current_page, 0);
    pages.go_to_page(1);
    pages.first_page();
    EXPECT_EQ(pages.current_page, 0);
}

TEST_F(ui_test, a_swipe_across_a_scroll_view_turns_its_page) {
    vb::game_object& c = canvas("canvas");
    vb::game_object& view = e.create("pages", &c);
    view.ui().make_rect({400, 300});
    vb::ui_scroll_view& pages = view.ui().make_scroll_view(3);
    button(view, "page_button", {0, 0}, {200, 200});
    const float turn_px = pages.swipe_fraction * 400;  // the view is 400 px wide

    struct row {
        const char* name;
        float dx_px;  // from the centre; negative is a swipe to the left
        int page_before, page_after;
        strings expected;
    };
    const row rows[] = {
        {"to the left: next page", -(turn_px + 1), 0, 1, {}},
        {"to the right: previous page", turn_px + 1, 2, 1, {}},
        {"too short to turn", -(turn_px - 20), 1, 1, {}},
        {"at the last page", -(turn_px + 1), 2, 2, {}},
        {"a tap on a button in the view", 0, 1, 1, {"click page_button"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        events.clear();
        pages.go_to_page(r.page_before);
        down(centre_px);
        frame();
        move({centre_px.x + r.dx_px / 2, centre_px.y});
        move({centre_px.x + r.dx_px, centre_px.y});
        up({centre_px.x + r.dx_px, centre_px.y});
        frame();
        EXPECT_EQ(pages.current_page, r.page_after);
        // A swipe that starts and ends on a button inside the view is a swipe, not a click.
        EXPECT_EQ(events, r.expected);
    }
}

}  // namespace
