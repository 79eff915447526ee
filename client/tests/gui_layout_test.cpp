// Rows of widgets: wrapping at the screen's right edge and right-to-left
// layout, on a renderer without a window (spaces and measured images need
// no drawing), and the derived colours of the button constructors.
#include <gtest/gtest.h>

#include <vector>

#include "render/gui.h"
#include "render/renderer.h"

namespace gui_layout_test {
namespace {

using namespace client::renderer;

// Makes count equal spaces of the given width.
std::vector<GuiEntity> spaces(int count, float width) { return std::vector<GuiEntity>(count, gui::Space{width}); }

// Each row starts at y 20 with a line height of 20, so wrapping moves the cursor to y 40. From
// 100, three 300-wide spaces end at 400, 700 and exactly 1000, and reaching 1000 sends the third
// to the start of the next line. From 0, the fourth of five would end at 1200, so it wraps; the
// fifth then ends at 600.
TEST(GuiRow, WrapsToTheStartOneLineLowerWhenTheScreenEdgeIsReached) {
    struct Case {
        const char* name;
        float start_x;
        int count;
        float width;
        Point cursor;
    };
    const Case cases[] = {
        {"fits", 0, 3, 300, {900, 20}},                               // ends at 900 of 1000
        {"reaching the edge exactly wraps", 100, 3, 300, {400, 40}},  // 100 + 3 x 300 = 1000
        {"fourth wraps", 0, 5, 300, {600, 40}},
        {"a widget wider than the screen still goes down a line", 0, 1, 1200, {1200, 40}},
    };
    for (const Case& c : cases) {
        // A fresh 1000-wide renderer for each case, so no state carries between them.
        RlBackend rl(1000, 700);
        // Left to right, drawn rather than measured, starting at start_x.
        const GuiRow row = gui_render_entities(rl, spaces(c.count, c.width), false, false, c.start_x, 20, 20);
        EXPECT_EQ(row.cursor, c.cursor) << c.name;
        ASSERT_EQ(row.results.size(), static_cast<std::size_t>(c.count)) << c.name;
        for (const GuiResult& result : row.results) EXPECT_EQ(result.advance, c.width) << c.name;
    }
}

// When only measuring, 5 × 300 carries the cursor to 1500, past the 1000-wide screen.
TEST(GuiRow, MeasuringNeverWraps) {
    RlBackend rl(1000, 700);
    const GuiRow row = gui_render_entities(rl, spaces(5, 300), false, true, 0, 20, 20);
    EXPECT_EQ(row.cursor, (Point{1500, 20}));
}

// Right to left, each advance is minus the width. The cursor ends at 900 − (48 + 64 + 12) = 776;
// the image's 8-pixel margins are not counted.
TEST(GuiRow, RightToLeftAdvancesAreNegativeAndBoxesEndAtTheCursor) {
    RlBackend rl(1000, 700);
    const GuiRow row = gui_render_entities(rl, {gui::Space{48}, gui::Image{"medal", 64, 64, 8, 8}, gui::Space{12}},
                                           true, true, 900, 100, 50);
    ASSERT_EQ(row.results.size(), 3u);
    EXPECT_EQ(row.results[0].advance, -48);
    EXPECT_EQ(row.results[1].advance, -64) << "a measured image counts without its margins";
    EXPECT_EQ(row.results[2].advance, -12);
    EXPECT_EQ(row.cursor, (Point{900 - 124, 100}));

    // Drawn leftwards from 900, three 300-wide spaces bring the cursor to exactly 0 without
    // wrapping.
    const GuiRow drawn = gui_render_entities(rl, spaces(3, 300), true, false, 900, 100, 50);
    EXPECT_EQ(drawn.cursor, (Point{0, 100})) << "leftwards never reaches the right edge";
    // Right to left, the box starts one width left of the cursor (900 − 48); otherwise it starts
    // at the cursor.
    EXPECT_EQ(box_left(900, 48, true), 852);
    EXPECT_EQ(box_left(900, 48, false), 900);
}

TEST(GuiButtons, ColoursDerivedFromTheFace) {
    const auto button = [](const GuiEntity& e) { return std::get<gui::Button>(e); };
    const auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };

    // The expected border is half of each face channel and the hover face 0.8 of it, fractions
    // dropped: 235 gives 117 and 188, and 213 gives 106 and 170.
    const gui::Button pass = button(gui_big_button_padding(0, "Pass", {235, 213, 16, 255}, {}));
    EXPECT_TRUE(same(pass.border_color, {117, 106, 8, 255}));
    EXPECT_TRUE(same(pass.hover_face, {188, 170, 12, 255}));
    EXPECT_EQ(pass.label.width, 220);

    const gui::Button translucent = button(gui_big_button_padding(0, "Pass", {100, 100, 100, 128}, {}));
    EXPECT_EQ(translucent.hover_face.a, 255) << "the hovered face is opaque";

    // The face gradient's lightened corners: each channel 10 % and 15 % of the way to white.
    EXPECT_TRUE(same(lighten({0x1a, 0x54, 0xab, 255}, 0.10f), {48, 101, 179, 255}));
    // 0x1a is 26, and 26 + 0.15 × 229 is 60.35, so 60; alpha 200 passes through unchanged.
    EXPECT_TRUE(same(lighten({0x1a, 0x54, 0xab, 200}, 0.15f), {60, 109, 183, 200}));
    // 84 × 0.7 is 58.8, yet the expected channel is 58: fractions are dropped, not rounded.
    EXPECT_TRUE(same(scale_rgb({0x1a, 0x54, 0xab, 255}, 0.7f), {18, 58, 119, 255}));

    // An alpha of 100 comes out as 255, and the font name is built from size 44.
    const GuiText bold = std::get<GuiText>(gui_text_bold(0, 44, "R1", {57, 57, 66, 100}, 150));
    EXPECT_EQ(bold.color.a, 255);
    EXPECT_EQ(bold.font, "play-bold-44");
}

}  // namespace
}  // namespace gui_layout_test
