// Scroll panels: which panel the wheel scrolls when panels lie over one
// another and the stop when a panel is named among its own covering panels;
// a slider dragged past the ends of its track.
#include <gtest/gtest.h>

#include "render/gui.h"
#include "render/renderer.h"

namespace gui_scroll_test {
namespace {

using namespace client::renderer;

TEST(GuiScroll, CoveringPanelsTakeTheWheel) {
    NameMap<ScrollPanelState> panels;
    panels["inventory_cards"].view = {400, 100, 344, 600};
    panels["inventory_items"].view = {32, 100, 344, 600};
    const Rect page{0, 0, 1336, 900};

    struct Case {
        const char* name;
        Point mouse;
        float wheel;
        bool covered;
        Point scroll;
    };
    const Case cases[] = {
        {"over the page", {900, 50}, -1, false, {0, -180}},
        {"over a covering panel", {500, 300}, -1, true, {0, -100}},
        {"on the covering panel's edge", {744, 700}, -1, true, {0, -100}},
        {"outside the page's bounds", {1400, 50}, -1, false, {0, -100}},
        {"wheel up", {900, 50}, 2, false, {0, 60}},
    };
    for (const Case& c : cases) {
        const bool covered = scroll_panel_covered(panels, {"inventory_cards", "inventory_items"}, c.mouse);
        EXPECT_EQ(covered, c.covered) << c.name;
        EXPECT_EQ(scroll_with_wheel({0, -100}, page, c.mouse, c.wheel, covered), c.scroll) << c.name;
    }
    EXPECT_FALSE(scroll_panel_covered(panels, {"not_drawn_yet"}, {500, 300})) << "an unknown panel covers nothing";
}

TEST(GuiSlider, DraggedPastEitherEndStopsAtTheEnd) {
    // A 200-pixel track at x 100: the mouse at 440 asks for 1.7, at 60 for -0.2.
    RlBackend rl(1336, 900);
    struct Case {
        float mouse_x;
        float stored;
    };
    for (const Case c : {Case{440, 1.0f}, Case{60, 0.0f}, Case{150, 0.25f}, Case{300, 1.0f}}) {
        rl.gui_slider_set("options_volume", true, slider_value_at(c.mouse_x, 100, 200));
        EXPECT_EQ(rl.sliders.at("options_volume").value, c.stored) << c.mouse_x;
    }
}

TEST(GuiScrollDeathTest, NamingThePanelAmongItsCoveringPanelsStops) {
    EXPECT_DEATH(gui_render_scroll_panel("inventory_main", {"inventory_cards", "inventory_main"}, {0, 0, 100, 100},
                                         {0, 0, 88, 400}),
                 "duplicate keys found");
}

}  // namespace
}  // namespace gui_scroll_test
