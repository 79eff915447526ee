// Widget identity, the GUI layers that decide which widgets answer the mouse
// while modal windows are open, and the window table behind them. No window
// is needed: this is the renderer's state and the toolkit's decisions.
#include <gtest/gtest.h>

#include <string>

#include "render/gui.h"
#include "render/renderer.h"

namespace gui_layers_test {
namespace {

using namespace client::renderer;
using client::anim::Animation;

constexpr Color kBlue{0x1a, 0x54, 0xab, 255};

GuiText text(std::string t) { return std::get<GuiText>(gui_text(0, 30, std::move(t), WHITE, 150)); }

// Checks that gui_entity_hash gives a widget one identity from frame to frame. Alignment, layer
// and sub-pixel width or padding are left out of the identity. Text, font, hover colour,
// whole-pixel size, image margins, icons, kind and quantity are part of it.
TEST(GuiIdentity, SameWidgetFromFrameToFrame) {
    const GuiText base = text("Gold");
    // Copies base and changes one field, so each case differs from base in that field alone.
    const auto with = [&](auto change) {
        GuiText t = base;
        change(t);
        return GuiEntity(t);
    };
    gui::Item ore{"Iron Ore", "item_iron_ore", std::nullopt, 3, false, 72, {}};
    gui::Item more_ore = ore;
    more_ore.quantity = 4;
    // The same button as gui_big_button(0, "Gold") except for its icon.
    gui::Button icon_button = std::get<gui::Button>(gui_big_button(0, "Gold"));
    icon_button.icon = gui::Image{"coin", 24, 24, 5, 5};

    struct Case {
        const char* name;
        GuiEntity a;
        GuiEntity b;
        bool same;
    };
    // 150.2 and 150.9 hash alike while 150 and 151 do not. Image sizes match within 0.0004 but not
    // 0.001. Checkboxes that share a name hash alike despite other sizes, colours and state.
    const Case cases[] = {
        {"another alignment", base, with([](GuiText& t) { t.alignment = kAlignLeft; }), true},
        {"built at another layer", base, with([](GuiText& t) { t.layer = 1; }), true},
        {"width differing below a pixel", with([](GuiText& t) { t.width = 150.2f; }),
         with([](GuiText& t) { t.width = 150.9f; }), true},
        {"padding differing below a pixel", with([](GuiText& t) { t.padding.left = 15.1f; }),
         with([](GuiText& t) { t.padding.left = 15.8f; }), true},
        {"another text", base, text("Gold!"), false},
        {"another font", base, with([](GuiText& t) { t.font = "play-bold-30"; }), false},
        {"another hover colour", base, with([](GuiText& t) { t.hover_color = kBlue; }), false},
        {"a pixel wider", base, with([](GuiText& t) { t.width = 151; }), false},
        {"image size within a thousandth", gui::Image{"coin", 32.0004f, 32}, gui::Image{"coin", 32, 32}, true},
        {"image size a thousandth apart", gui::Image{"coin", 32.001f, 32}, gui::Image{"coin", 32, 32}, false},
        {"image margins", gui::Image{"coin", 32, 32, 5, 5}, gui::Image{"coin", 32, 32}, false},
        {"a button and its own label", gui_big_button(0, "Gold"), base, false},
        {"a button with an icon", gui_big_button(0, "Gold"), icon_button, false},
        {"a button built at another layer", gui_big_button(0, "Gold"), gui_big_button(1, "Gold"), true},
        {"checkboxes by name only", gui::Checkbox{"fps", 40, 40, 16, 16, BLACK, BLACK, BLACK, true},
         gui::Checkbox{"fps", 20, 20, 8, 8, WHITE, WHITE, WHITE, false}, true},
        {"a slider and a checkbox of one name", gui::Slider{"fps"}, gui::Checkbox{"fps"}, false},
        {"item quantity", ore, more_ore, false},
        {"a space and a wider one", gui::Space{12}, gui::Space{24}, false},
    };
    // Equal hashes must agree with the expected sameness; the case name labels any failure.
    for (const Case& c : cases) {
        EXPECT_EQ(gui_entity_hash(c.a) == gui_entity_hash(c.b), c.same) << c.name;
    }
}

// A widget is recorded at the layer where it is first seen. Opening a modal window raises
// rl.gui_layer from 0 to 1, and only widgets recorded at the current layer react. Widgets first
// drawn inside the window keep layer 1 after it closes.
TEST(GuiLayers, WidgetsFirstDrawnUnderAModalWindowStayInertAfterItCloses) {
    RlBackend rl(1336, 900);
    const GuiEntity before = gui_big_button(rl.gui_layer, "Back");
    EXPECT_TRUE(gui_entity_reacts(rl, before));

    // The last argument is true here; pvp_chat below passes false and leaves the layer alone.
    rl.gui_create_window("warning", Animation::default_bubble(), {100, 100, 300, 200}, true, false, false, std::nullopt,
                         false, true);
    ASSERT_EQ(rl.gui_layer, 1);
    EXPECT_FALSE(gui_entity_reacts(rl, before)) << "beneath the modal window";
    const GuiEntity inside = gui_big_button(rl.gui_layer, "OK");
    EXPECT_TRUE(gui_entity_reacts(rl, inside)) << "first drawn inside it";

    ASSERT_TRUE(rl.gui_remove_window("warning"));
    ASSERT_EQ(rl.gui_layer, 0);
    EXPECT_TRUE(gui_entity_reacts(rl, before)) << "drawn before it opened";
    // The record persists after the window goes, so "OK" at layer 1 no longer matches layer 0.
    EXPECT_FALSE(gui_entity_reacts(rl, inside)) << "its record stays at layer 1";
    EXPECT_EQ(gui_entity_layer(rl, inside), 1);
}

// The true argument after right-to-left asks only to measure. Even so, the widget's layer is
// recorded as 1 and survives the window's removal. A freshly built Space{12} finds that record
// because identity is by hash.
TEST(GuiLayers, MeasuringAWidgetAlreadyRecordsItsLayer) {
    RlBackend rl(1336, 900);
    rl.gui_create_window("craft_window", Animation(), {0, 0, 600, 700}, true, false, true, "Craft", false, true);
    gui_render_entity(rl, gui::Space{12}, false, true, 0, 0, 40);
    rl.gui_remove_window("craft_window");
    EXPECT_EQ(gui_entity_layer(rl, gui::Space{12}), 1);
}

// Calling gui_create_window again for an existing name changes nothing. The dragged x, the first
// call's closable flag and empty title all stay. The layer stays at 1 rather than rising each
// frame.
TEST(GuiWindows, CreatedOnceWhateverTheCallsEveryFrame) {
    RlBackend rl(1336, 900);
    const Rect first{100, 100, 400, 300};
    rl.gui_create_window("pvp_round", Animation(), first, true, false, false, std::nullopt, false, true);
    // Stands in for a drag by moving the stored window directly.
    rl.windows.at("pvp_round").rect.x = 250;  // dragged
    for (int frame = 0; frame < 3; ++frame) {
        rl.gui_create_window("pvp_round", Animation::default_bubble(), {0, 0, 10, 10}, false, true, true, "Other", true,
                             true);
        // The per-frame reset does not lower the layer a modal window raised.
        rl.reset_frame_gui_state();
    }
    const AnimatedWindow& window = rl.windows.at("pvp_round");
    EXPECT_EQ(window.rect, (Rect{250, 100, 400, 300}));
    EXPECT_TRUE(window.closable);
    EXPECT_FALSE(window.title);
    EXPECT_EQ(rl.gui_layer, 1);

    rl.gui_create_window("pvp_chat", Animation(), first, false, true, true, "Chat", true, false);
    EXPECT_EQ(rl.gui_layer, 1) << "a window that is not modal does not raise the layer";
    EXPECT_TRUE(rl.gui_remove_window("pvp_round"));
    // Removing an absent name returns false. The first removal drops the layer to 0 even though
    // pvp_chat stays open.
    EXPECT_FALSE(rl.gui_remove_window("pvp_round"));
    EXPECT_EQ(rl.gui_layer, 0);
}

TEST(GuiWindows, FrameResetClearsTheHoveredItem) {
    RlBackend rl(1336, 900);
    rl.hovered_item = HoveredItem{HoveredCraftItem{{}, "Herb", 2}, {10, 10}};
    rl.reset_frame_gui_state();
    EXPECT_FALSE(rl.hovered_item);
}

// scale_about_centre: halving 200x100 gives 100x50, shifted by half the lost size, 50 and 25, to
// (150, 125). The title tab sits 40 pixels above the window and is 40 high. A width of 68 or none
// gives a 100-wide tab, while 200 gives 232.
TEST(GuiWindows, Geometry) {
    EXPECT_EQ(initial_window_scale(Animation::default_bubble()), 0.8f);
    EXPECT_EQ(initial_window_scale(Animation()), 1.0f);
    using namespace client::anim;
    // A path animation, unlike the default bubble's 0.8, starts the window at full scale.
    const Animation fall{motion::Sequence{{motion::Path{{Waypoint{{200, 250, 0, 1}, 0.3f}}}}}};
    EXPECT_EQ(initial_window_scale(fall), 1.0f);

    EXPECT_EQ(scale_about_centre({100, 100, 200, 100}, 0.5f), (Rect{150, 125, 100, 50}));
    EXPECT_EQ(title_tab_rect({100, 200, 400, 300}, 68.0f), (Rect{100, 160, 100, 40}));
    EXPECT_EQ(title_tab_rect({100, 200, 400, 300}, std::nullopt), (Rect{100, 160, 100, 40}));
    EXPECT_EQ(title_tab_rect({100, 200, 400, 300}, 200.0f), (Rect{100, 160, 232, 40}));
    // Grabbed 10 pixels into the tab: the window's corner stays 40 pixels below the tab's.
    EXPECT_EQ(dragged_window_position({310, 170}, {10, 10}), (Point{300, 200}));
}

}  // namespace
}  // namespace gui_layers_test
