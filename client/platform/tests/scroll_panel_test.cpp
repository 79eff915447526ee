// raygui style table and scroll panel: bars, view, clamping, wheel and bar clicks.
#include "platform_hooks.h"
#include "raygui.h"
#include "window_test_env.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform_test;
namespace hooks = brasswick::platform::hooks;

// These tests run GuiScrollPanel with mouse input injected through the platform hooks, then check
// the view rectangle it returns and the scroll offset it clamps; this stream operator prints a
// mismatched Rectangle. The fixture resets the raygui style, parks the mouse at (5, 5) outside
// kBounds and completes one empty frame before each test. It resets the style again afterwards,
// because the style is global and the cases change BORDER_WIDTH. Input is injected inside a
// BeginDrawing/EndDrawing pair, ahead of the panel call that reads it.
inline std::ostream &operator<<(std::ostream &out, const Rectangle &r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

// The panel covers x 100..300 and y 100..250.
constexpr Rectangle kBounds{ 100, 100, 200, 150 };

bool SameRect(Rectangle a, Rectangle b)
{
    // Exact float comparison is enough here, because every expected view is made of whole numbers.
    return (a.x == b.x) && (a.y == b.y) && (a.width == b.width) && (a.height == b.height);
}

struct PanelCase
{
    const char *name;
    int borderWidth;
    Rectangle content;
    // The offset passed in. Offsets are zero or negative, since the content moves up and left as
    // it scrolls.
    Vector2 scrollIn;
    Rectangle expectedView;
    Vector2 expectedScroll;
};

// Printed by name in test listings
void PrintTo(const PanelCase &c, std::ostream *out)
{
    *out << c.name;
}

class WindowScrollPanel : public WindowTest, public ::testing::WithParamInterface<PanelCase>
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        GuiLoadStyleDefault();
        hooks::InjectMouseMove(5, 5);  // away from the panel
        BeginDrawing();
        EndDrawing();
    }
    void TearDown() override { GuiLoadStyleDefault(); }
};

TEST_P(WindowScrollPanel, ViewAndClampedScroll)
{
    const PanelCase &c = GetParam();
    // The border width changes the global default style. TearDown restores it.
    GuiSetStyle(DEFAULT, BORDER_WIDTH, c.borderWidth);
    Vector2 scroll = c.scrollIn;
    Rectangle view{};
    BeginDrawing();
    // A null title means no status bar takes up height. The panel returns 0 in all of these cases.
    EXPECT_EQ(GuiScrollPanel(kBounds, nullptr, c.content, &scroll, &view), 0);
    EndDrawing();
    EXPECT_TRUE(SameRect(view, c.expectedView)) << view;
    EXPECT_EQ(scroll.x, c.expectedScroll.x);
    EXPECT_EQ(scroll.y, c.expectedScroll.y);
}

// When the content fits, the view shrinks to its size, for example 180 x 100. A 12-pixel bar
// reduces the available area to 188 or 138. Scrolling is clamped to -(content - view): -(400 -
// 150) = -250 for a tall panel, and -212 and -262 when both bars are shown. Content 195 wide fits
// in 200 but not in 188, so the vertical bar also brings in the horizontal one. Border 1 insets
// the view to (101, 101).
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowScrollPanel,
    ::testing::Values(
        PanelCase{ "fits_no_bars", 0, { 0, 0, 180, 100 }, { -50, -50 }, { 100, 100, 180, 100 }, { 0, 0 } },
        PanelCase{ "tall_vertical_bar", 0, { 0, 0, 180, 400 }, { 0, -40 }, { 100, 100, 180, 150 }, { 0, -40 } },
        PanelCase{ "tall_scroll_clamped_to_content",
                   0,
                   { 0, 0, 180, 400 },
                   { 0, -1000 },
                   { 100, 100, 180, 150 },
                   { 0, -250 } },
        PanelCase{ "tall_scroll_not_positive", 0, { 0, 0, 180, 400 }, { 0, 30 }, { 100, 100, 180, 150 }, { 0, 0 } },
        PanelCase{ "both_bars", 0, { 0, 0, 400, 400 }, { -500, -500 }, { 100, 100, 188, 138 }, { -212, -262 } },
        // A vertical bar narrows the panel enough to need the horizontal one too
        PanelCase{ "bar_forces_other_bar", 0, { 0, 0, 195, 400 }, { 0, 0 }, { 100, 100, 188, 138 }, { 0, 0 } },
        PanelCase{ "default_border_insets_view", 1, { 0, 0, 50, 50 }, { 0, 0 }, { 101, 101, 50, 50 }, { 0, 0 } }),
    [](const auto &info) { return std::string(info.param.name); });

class WindowScrollPanelInput : public WindowScrollPanel
{
};

TEST_F(WindowScrollPanelInput, WheelScrollsOnlyWithTheMouseInside)
{
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 0);
    const Rectangle content{ 0, 0, 180, 400 };
    Vector2 scroll{ 0, 0 };
    Rectangle view{};

    BeginDrawing();
    // This first notch arrives while the mouse is still parked at (5, 5), so the scroll must stay
    // at 0.
    hooks::InjectScroll(0, -1);
    GuiScrollPanel(kBounds, nullptr, content, &scroll, &view);
    EndDrawing();
    EXPECT_EQ(scroll.y, 0) << "mouse outside";

    hooks::InjectMouseMove(150, 150);
    BeginDrawing();
    hooks::InjectScroll(0, -1);
    GuiScrollPanel(kBounds, nullptr, content, &scroll, &view);
    EndDrawing();
    // With content 400 over bounds 150, the ratio is only 2.67, so a notch moves the 20-pixel
    // minimum.
    EXPECT_EQ(scroll.y, -20) << "at least 20 pixels a notch";

    Rectangle tallContent{ 0, 0, 180, 6000 };
    BeginDrawing();
    hooks::InjectScroll(0, -1);
    GuiScrollPanel(kBounds, nullptr, tallContent, &scroll, &view);
    EndDrawing();
    // For 6000/150 the ratio is 40, so a notch moves 40 pixels, from -20 to -60.
    EXPECT_EQ(scroll.y, -60) << "content/bounds ratio 40 when larger";
}

TEST_F(WindowScrollPanelInput, ClickOnTheBarJumpsThere)
{
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 0);
    const Rectangle content{ 0, 0, 180, 400 };
    Vector2 scroll{ 0, 0 };
    Rectangle view{};
    // x 294 and y 249 are on the 12-pixel vertical bar, at its last row.
    hooks::InjectMouseMove(294, 249);  // bottom of the vertical bar (x 288..300)
    BeginDrawing();
    hooks::InjectMouseButton(MOUSE_BUTTON_LEFT, 1);
    GuiScrollPanel(kBounds, nullptr, content, &scroll, &view);
    // The screen is read in the same frame as the click, before EndDrawing.
    Image image = LoadImageFromScreen();
    EndDrawing();
    // The button is released and one more frame is completed before the check.
    hooks::InjectMouseButton(MOUSE_BUTTON_LEFT, 0);
    BeginDrawing();
    EndDrawing();
    // A click at the bottom of the bar jumps straight to the largest offset, -250.
    EXPECT_EQ(scroll.y, -250);

    // The panel paints its background where the view is
    Color background = GetImageColor(image, 150, 150);
    EXPECT_TRUE(SameColor(background, GetColor(static_cast<unsigned int>(GuiGetStyle(DEFAULT, BACKGROUND_COLOR)))))
        << background;
    UnloadImage(image);
}

TEST(GuiStyle, BasePropertiesOnDefaultReachEveryControl)
{
    GuiLoadStyleDefault();
    // Fresh defaults: DEFAULT has border 1, BUTTON its own 2, and LISTVIEW a scrollbar width of
    // 12.
    EXPECT_EQ(GuiGetStyle(DEFAULT, BORDER_WIDTH), 1);
    EXPECT_EQ(GuiGetStyle(BUTTON, BORDER_WIDTH), 2);
    EXPECT_EQ(GuiGetStyle(LISTVIEW, SCROLLBAR_WIDTH), 12);

    // Setting a base property on DEFAULT overwrites that property in every control, including the
    // BUTTON's own 2.
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 0);
    EXPECT_EQ(GuiGetStyle(BUTTON, BORDER_WIDTH), 0);
    EXPECT_EQ(GuiGetStyle(LISTVIEW, BORDER_WIDTH), 0);

    // TEXT_SIZE is an extended property that belongs to DEFAULT only, so the listview item height
    // stays 28.
    GuiSetStyle(DEFAULT, TEXT_SIZE, 30);  // extended: DEFAULT only
    EXPECT_EQ(GuiGetStyle(LISTVIEW, LIST_ITEMS_HEIGHT), 28);
    GuiSetStyle(BUTTON, BORDER_WIDTH, 3);  // a control's own value stays its own
    EXPECT_EQ(GuiGetStyle(LABEL, BORDER_WIDTH), 0);
    // An unknown control id reads as 0.
    EXPECT_EQ(GuiGetStyle(99, BORDER_WIDTH), 0) << "unknown control";
    // Restores the global style for later tests, because this test has no fixture to do it.
    GuiLoadStyleDefault();
}

}  // namespace
