// What the renderer decides before it calls raylib; none of it needs a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "log/log.h"
#include "render/placement.h"
#include "render/renderer.h"
#include "render/scissor_stack.h"
#include "render/shaders.h"
#include "render/text_wrap.h"

namespace render_logic_test {
namespace {

using namespace client::renderer;

// Only the four corners decide. Edges count as inside, so a corner at exactly (1336, 900) is
// drawn. A rect that encloses the screen, or crosses it with every corner outside, is not drawn.
TEST(Culling, DrawnWhenAnyCornerIsInside) {
    const Rect screen{0, 0, 1336, 900};
    struct Case {
        const char* name;
        Rect rect;
        bool visible;
    };
    const Case cases[] = {
        {"inside", {10, 10, 50, 50}, true},
        {"top-left corner on the far edge", {1336, 900, 50, 50}, true},
        {"only the bottom-right corner inside", {-40, -40, 50, 50}, true},
        {"only the top-right corner inside", {-40, 890, 50, 50}, true},
        {"just past the right edge", {1336.01f, 10, 50, 50}, false},
        {"above the screen", {10, -60, 50, 50}, false},
        {"covering the screen with every corner outside", {-10, -10, 2000, 2000}, false},
        {"crossing the screen horizontally", {-10, 100, 2000, 20}, false},
    };
    // Streaming the case name makes a failure report which case failed.
    for (const Case& c : cases) EXPECT_EQ(any_corner_inside(c.rect, screen), c.visible) << c.name;
}

// x must lie within 100..300, edges included, and either the top y or the bottom y + height must
// lie within 100..150. At y 90 with height 20 the bottom is 110, so it is visible. With height 100
// the top is 90 and the bottom 190, both outside.
TEST(Culling, TextAgainstTheClipNeedsXAndTopOrBottom) {
    const Rect clip{100, 100, 200, 50};
    struct Case {
        const char* name;
        Point at;
        float height;
        bool visible;
    };
    const Case cases[] = {
        {"inside", {150, 110}, 20, true},
        {"top above, bottom inside", {150, 90}, 20, true},
        {"top inside, bottom below", {150, 140}, 20, true},
        {"spanning the clip vertically", {150, 90}, 100, false},
        {"left of the clip", {99, 110}, 20, false},
        {"x on the right edge", {300, 110}, 20, true},
        {"below", {150, 151}, 20, false},
    };
    for (const Case& c : cases) EXPECT_EQ(text_inside_clip(c.at, c.height, clip), c.visible) << c.name;
}

// The column is the index modulo the column count and the row is the index divided by it. Each is
// then scaled by the frame size.
TEST(SpriteSource, FrameIndexRunsAlongRows) {
    EXPECT_EQ(sprite_source(32, 48, 4, 6), (Rect{64, 48, 32, 48}));  // column 2, row 1
    EXPECT_EQ(sprite_source(32, 48, 4, 0), (Rect{0, 0, 32, 48}));
    EXPECT_EQ(sprite_source(32, 48, 4, 3), (Rect{96, 0, 32, 48}));
    // With one column every index is a row, so frame 5 starts at y 5 * 16 = 80.
    EXPECT_EQ(sprite_source(16, 16, 1, 5), (Rect{0, 80, 16, 16}));
}

// An origin counts once either coordinate reaches a hundredth in magnitude. Then it is passed on
// and added to the destination, so {10, 15} moves (50, 60) to (60, 75). Otherwise both come out
// zero and the destination is left alone.
TEST(TexturePlacement, OriginShiftsThePositionUnlessItRoundsToZero) {
    struct Case {
        const char* name;
        Point origin;
        Rectangle dest;
        Vector2 origin_passed;
    };
    const Case cases[] = {
        {"zero", {0, 0}, {50, 60, 20, 30}, {0, 0}},
        {"below a hundredth counts as zero", {0.004f, 0.003f}, {50, 60, 20, 30}, {0, 0}},
        {"negative below a hundredth too", {-0.009f, 0.0f}, {50, 60, 20, 30}, {0, 0}},
        {"one coordinate is enough to count", {0.004f, 0.01f}, {50.004f, 60.01f, 20, 30}, {0.004f, 0.01f}},
        {"centre of the image", {10, 15}, {60, 75, 20, 30}, {10, 15}},
    };
    for (const Case& c : cases) {
        // The source and the destination stay fixed, and only the origin varies from case to case.
        const TextureDraw draw = place_texture({0, 0, 8, 8}, {50, 60, 20, 30}, c.origin, false);
        EXPECT_FLOAT_EQ(draw.dest.x, c.dest.x) << c.name;
        EXPECT_FLOAT_EQ(draw.dest.y, c.dest.y) << c.name;
        EXPECT_FLOAT_EQ(draw.dest.width, c.dest.width) << c.name;
        EXPECT_FLOAT_EQ(draw.dest.height, c.dest.height) << c.name;
        EXPECT_FLOAT_EQ(draw.origin.x, c.origin_passed.x) << c.name;
        EXPECT_FLOAT_EQ(draw.origin.y, c.origin_passed.y) << c.name;
    }
}

// In raylib a negative source height draws the texture upside down.
TEST(TexturePlacement, FlipNegatesTheSourceHeight) {
    const TextureDraw flipped = place_texture({0, 0, 256, 392}, {0, 0, 10, 10}, {}, true);
    EXPECT_FLOAT_EQ(flipped.source.height, -392);
    EXPECT_FLOAT_EQ(place_texture({0, 0, 256, 392}, {0, 0, 10, 10}, {}, false).source.height, 392);
}

// Reduced when the destination width is below the source width, or its height is below the
// source's height taken as a magnitude. So "wider but lower" counts, since 50 < 100, and a flip at
// full size does not. The source's x offset plays no part.
TEST(TexturePlacement, ReducedWhenEitherSideComesOutSmaller) {
    struct Case {
        const char* name;
        Rect source;
        Rect dest;
        bool flip;
        bool reduced;
    };
    const Case cases[] = {
        {"full size", {0, 0, 240, 240}, {10, 10, 240, 240}, false, false},
        {"enlarged", {0, 0, 16, 16}, {0, 0, 64, 64}, false, false},
        {"narrower", {0, 0, 240, 240}, {0, 0, 239, 240}, false, true},
        {"lower", {0, 0, 240, 240}, {0, 0, 240, 120}, false, true},
        {"wider but lower", {0, 0, 100, 100}, {0, 0, 300, 50}, false, true},
        {"flipped at full size", {0, 0, 256, 392}, {0, 0, 256, 392}, true, false},
        {"flipped and reduced", {0, 0, 256, 392}, {0, 0, 128, 196}, true, true},
        {"one frame of a sheet at its size", {16, 0, 16, 16}, {0, 0, 16, 16}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reduces(place_texture(c.source, c.dest, {}, c.flip)), c.reduced) << c.name;
    }
}

// The box centre is the position plus half the size, (200, 150). Less half the text size, (20,
// 10), that gives the unturned top-left (180, 140).
TEST(TextPlacement, CentredTextTurnsAboutTheBoxCentre) {
    const Point straight = centered_text_position({100, 100}, {200, 100}, {40, 20}, 0);
    EXPECT_EQ(straight, (Point{180, 140}));
    const Point turned = centered_text_position({100, 100}, {200, 100}, {40, 20}, 90);
    // (-20, -10) from the centre (200, 150) turned a quarter: (10, -20).
    EXPECT_NEAR(turned.x, 210, 1e-3);
    EXPECT_NEAR(turned.y, 130, 1e-3);
}

// Squares are 24 wide and go in pairs every 48. The second square of each pair sits 24 right of
// the first and 24 down. Left pairs: 0, 48, …, 336 makes 8 pairs. Right pairs: 624, …, 960 makes 8
// more.
TEST(SectionTitle, ChequerStopsShortOfTheText) {
    // Text 200 wide centred on a 1000-wide screen: x 400..600.
    const std::vector<Rect> squares = section_title_squares(1000, 400, 200, 10);
    std::vector<float> left;
    std::vector<float> right;
    for (const Rect& s : squares) {
        EXPECT_EQ(s.w, 24);
        EXPECT_EQ(s.h, 24);
        (s.x < 400 ? left : right).push_back(s.x);
    }
    // Left: pairs at 0, 48, ..., while bx < 352; the second square one step right and down.
    ASSERT_EQ(left.size(), 16u);
    // left[1] is the second square of the first pair.
    EXPECT_EQ(left.front(), 0);
    EXPECT_EQ(left[1], 24);
    // The first square of the last left pair, the largest start below 352.
    EXPECT_EQ(left[left.size() - 2], 336);
    // 10 + 24: the second square of a pair drops by one square's height.
    EXPECT_EQ(squares[1].y, 34);
    // Right: from 624, every 48 while bx < 1000.
    ASSERT_EQ(right.size(), 16u);
    // 624 is the text's right end, 600, plus one square.
    EXPECT_EQ(right.front(), 624);
    EXPECT_EQ(right[right.size() - 2], 960);
}

// y becomes the screen height less the rect's bottom: 900 - (20 + 50) = 830. Fractions truncate
// toward zero, so 900 - 69.7 gives 830 and 99.9 gives 99. A huge width saturates at the int
// maximum, and NaN becomes 0 for both the height and the y that depends on it.
TEST(ScissorBox, YCountsFromTheBottomInWholePixels) {
    EXPECT_EQ(to_scissor_box({10, 20, 100, 50}, 900), (ScissorBox{10, 830, 100, 50}));
    EXPECT_EQ(to_scissor_box({10.7f, 20.2f, 99.9f, 49.5f}, 900), (ScissorBox{10, 830, 99, 49}));
    EXPECT_EQ(to_scissor_box({0, 0, 1e12f, std::numeric_limits<float>::quiet_NaN()}, 900),
              (ScissorBox{0, 0, 2147483647, 0}));
}

// push returns true only when the stack was empty, the moment clipping must be switched on. pop
// returns the clip now in force, or nullopt once nothing is left.
TEST(ScissorStack, InnermostClipReplacesTheOuterOne) {
    ScissorStack stack;
    const Rect outer{0, 0, 100, 100};
    const Rect inner{50, 50, 100, 100};
    EXPECT_TRUE(stack.push(outer));  // first: clipping goes on
    EXPECT_FALSE(stack.push(inner));
    // The active clip is the top entry as pushed, not its overlap with the outer one. Here inner
    // reaches past outer and comes back unchanged.
    EXPECT_EQ(stack.active(), inner);
    EXPECT_EQ(stack.pop(), outer);         // the outer clip comes back
    EXPECT_EQ(stack.pop(), std::nullopt);  // empty: clipping goes off
    EXPECT_EQ(stack.pop(), std::nullopt);  // popping an empty stack changes nothing
    EXPECT_TRUE(stack.push(inner));
}

// Every character is 10 wide, so a space, the gap between words, is 10 and all positions come out
// exact.
float fixed_width(std::string_view word) { return 10.0f * static_cast<float>(word.size()); }

// Copies each word into a std::string alongside its position, so whole results compare with one
// EXPECT_EQ.
std::vector<std::pair<std::string, Point>> placed(const WrappedText& text) {
    std::vector<std::pair<std::string, Point>> out;
    for (const auto& w : text.words) out.emplace_back(std::string(w.word), w.at);
    return out;
}

// "aaaa" ends at 45, so "bb" starts at 45 + 10 = 55 and ends at 75. The next "aaaa" would end at
// 85 + 40 = 125 > 105, so it wraps to y 27. The line feed then puts "cc" at 47. Three lines of 20
// make a height of 60.
TEST(WrapText, WordsFlowAndWrapAtTheLimit) {
    // Limit 5 + 100 = 105; "aaaa" is 40 wide, the gap 10.
    const WrappedText text = wrap_text("aaaa bb aaaa\ncc", {5, 7}, 100, 20, fixed_width);
    const std::vector<std::pair<std::string, Point>> expected{
        {"aaaa", {5, 7}}, {"bb", {55, 7}}, {"aaaa", {5, 27}}, {"cc", {5, 47}}};
    EXPECT_EQ(placed(text), expected);
    EXPECT_EQ(text.height, 60);
}

// A word that reaches the limit wraps, whether it is first on its line or not. Twelve characters
// make 120 > 100, and five make exactly 50 at a limit of 50. That leaves the first line empty and
// makes the height 40. An empty word takes no width but still takes a gap: after "a" it sits at
// 20, and "b" follows at 30.
TEST(WrapText, EdgeCases) {
    struct Case {
        const char* name;
        const char* text;
        float max_width;
        float height;
        std::vector<std::pair<std::string, Point>> words;
    };
    const Case cases[] = {
        {"empty text uses no height", "", 100, 0, {}},
        {"a word reaching the limit moves down even first on its line",
         "aaaaaaaaaaaa",
         100,
         40,
         {{"aaaaaaaaaaaa", {0, 20}}}},
        {"exactly at the limit also moves", "aaaaa", 50, 40, {{"aaaaa", {0, 20}}}},
        {"two spaces leave an empty word", "a  b", 100, 20, {{"a", {0, 0}}, {"", {20, 0}}, {"b", {30, 0}}}},
        {"a final line feed adds no line", "a\n", 100, 20, {{"a", {0, 0}}}},
        {"an empty line in between does", "a\n\nb", 100, 60, {{"a", {0, 0}}, {"", {0, 20}}, {"b", {0, 40}}}},
    };
    for (const Case& c : cases) {
        const WrappedText text = wrap_text(c.text, {0, 0}, c.max_width, 20, fixed_width);
        EXPECT_EQ(text.height, c.height) << c.name;
        EXPECT_EQ(placed(text), c.words) << c.name;
    }
}

// trans looks only in the current language's map and returns the key itself when the entry is
// missing. The backend starts in EN, as the English entry being found shows.
TEST(Translations, FallBackToTheKey) {
    RlBackend rl(100, 100);
    EXPECT_EQ(rl.trans("main_menu.pvp.title"), "main_menu.pvp.title");
    rl.translations[common::model::GuiLang::EN].insert_or_assign("main_menu.pvp.title", "Duel");
    rl.translations[common::model::GuiLang::RU].insert_or_assign("game.searching", "Поиск");
    EXPECT_EQ(rl.trans("main_menu.pvp.title"), "Duel");
    EXPECT_EQ(rl.trans("game.searching"), "game.searching");  // only the current language counts
}

// get_static_tex_or returns "item_unknown" when the name is missing. Texture2D's fields are id,
// width, height, mipmaps and format, so the ids 7 and 9 tell the entries apart.
TEST(TextureLookup, FallbackTextureStandsInForMissingItems) {
    RlBackend rl(100, 100);
    rl.textures.insert_or_assign("item_unknown", Texture2D{7, 8, 8, 1, 7});
    rl.textures.insert_or_assign("coin", Texture2D{9, 8, 8, 1, 7});
    EXPECT_EQ(std::get<tex::Static>(rl.get_static_tex_or("nope")).texture.id, 7u);
    EXPECT_EQ(std::get<tex::Static>(rl.get_static_tex_or("coin")).texture.id, 9u);
    EXPECT_EQ(std::get<tex::Static>(rl.get_static_tex("coin")).texture.id, 9u);
}

class RendererDeathTest : public testing::Test {
  protected:
    // The threadsafe style re-runs the test binary for each death test, which ForeignThreadStops
    // needs because it starts a thread.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Error records reach standard error, where the death tests read them.
        common::log::mirror_to_stderr(true);
        common::log::set_max_level(common::log::Level::Error);
    }
};

// Both lookups end the process with status 1: get_static_tex when the name is missing, and
// get_static_tex_or when neither the name nor "item_unknown" exists.
TEST_F(RendererDeathTest, MissingTexturesEndWithStatusOne) {
    RlBackend rl(100, 100);
    EXPECT_EXIT(rl.get_static_tex("cursor"), testing::ExitedWithCode(1), "Texture cursor not found");
    EXPECT_EXIT(rl.get_static_tex_or("coin"), testing::ExitedWithCode(1), "Unable to find coin or item_unknown");
}

// rl() before bind_rl_thread fails the assertion on RL_THREAD.
TEST_F(RendererDeathTest, UnboundThreadStops) { EXPECT_DEATH(rl(), "assertion failed: RL_THREAD.is_some\\(\\)"); }

// A bound thread with no create_rl yet logs "Invalid RL" at error level under client::renderer and
// then exits with 1.
TEST_F(RendererDeathTest, NoRendererYetIsInvalidRl) {
    EXPECT_EXIT(
        {
            bind_rl_thread();
            rl();
        },
        testing::ExitedWithCode(1), "ERROR client::renderer\\] Invalid RL");
}

// After create_rl, rl() works on the bound thread, but from any other thread it fails an equality
// assertion.
TEST_F(RendererDeathTest, ForeignThreadStops) {
    EXPECT_DEATH(
        {
            bind_rl_thread();
            create_rl(100, 100);
            rl();  // fine on its own thread
            std::thread([] { rl(); }).join();
        },
        "left == right");
}

// gui_layer becomes the number of windows that are both open and modal. Here that is "a" and "d":
// "b" is not modal and "c" is closed. Hover and the cursor kind are cleared as well.
TEST(GuiState, LayerCountsOpenModalWindows) {
    RlBackend rl(100, 100);
    const auto window = [](bool open, bool modal) {
        AnimatedWindow w;
        w.open = open;
        w.modal = modal;
        return w;
    };
    rl.windows["a"] = window(true, true);
    rl.windows["b"] = window(true, false);
    rl.windows["c"] = window(false, true);
    rl.windows["d"] = window(true, true);
    rl.hover = true;
    rl.cursor_kind = 2;
    rl.reset_frame_gui_state();
    EXPECT_EQ(rl.gui_layer, 2);
    EXPECT_FALSE(rl.hover);
    EXPECT_EQ(rl.cursor_kind, 0);
}

// gui_slider_set creates the slider on first use, stores the dragging flag and clamps the value to
// 0..1.
TEST(GuiState, SliderValuesAreClamped) {
    RlBackend rl(100, 100);
    rl.gui_slider_set("options_volume", false, 0.3f);
    rl.gui_slider_set("loud", true, 1.5f);
    rl.gui_slider_set("quiet", false, -1.0f);
    EXPECT_FLOAT_EQ(rl.sliders.at("options_volume").value, 0.3f);
    EXPECT_FLOAT_EQ(rl.sliders.at("loud").value, 1.0f);
    EXPECT_TRUE(rl.sliders.at("loud").dragging);
    EXPECT_FLOAT_EQ(rl.sliders.at("quiet").value, 0.0f);
}

// Every value fills four floats with unused slots at zero. Bools and floats go as FLOAT, Vec2Value
// as VEC2, and Color as VEC4 with each channel divided by 255, so 51 becomes 0.2.
TEST(ShaderValues, SentAsFloatVec2OrVec4) {
    struct Case {
        const char* name;
        ShaderValue value;
        UniformData expected;
    };
    const Case cases[] = {
        {"true", true, {{1, 0, 0, 0}, SHADER_UNIFORM_FLOAT}},
        {"false", false, {{0, 0, 0, 0}, SHADER_UNIFORM_FLOAT}},
        {"float", 0.5f, {{0.5f, 0, 0, 0}, SHADER_UNIFORM_FLOAT}},
        {"vec2", Vec2Value{256, 392}, {{256, 392, 0, 0}, SHADER_UNIFORM_VEC2}},
        {"colour", Color{255, 0, 51, 255}, {{1, 0, 0.2f, 1}, SHADER_UNIFORM_VEC4}},
    };
    for (const Case& c : cases) {
        const UniformData data = uniform_data(c.value);
        EXPECT_EQ(data.type, c.expected.type) << c.name;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(data.values[i], c.expected.values[i]) << c.name << " " << i;
    }
}

}  // namespace
}  // namespace render_logic_test
