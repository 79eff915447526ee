// Font baking (CPU, also across threads) and text drawn into the window.
#include "font_fixture.h"
#include "window_test_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace platform_test;

namespace {

// Ink records the box of bright pixels that FindInk finds in a readback, starting from a sentinel
// state that any() recognises as empty. FontBake bakes glyphs on the CPU from the fixture's TTF
// and code point list. It checks per-glyph conventions, rejection of bad input, identical results
// when baking on two threads, and atlas packing with padding. WindowText loads one shared Font for
// the whole suite after making sure a window exists, draws text on black through Draw or Frame,
// and compares the ink with MeasureTextEx and with expected line, fallback and rotation geometry.
struct Ink
{
    // The bounds start reversed, so the first bright pixel sets all four. While right is still -1,
    // no ink was found.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool any() const { return right >= 0; }
};

// Bounding box of pixels brighter than the black background
Ink FindInk(const Image &image, int x0 = 0, int y0 = 0, int x1 = kWindowWidth, int y1 = kWindowHeight)
{
    Ink ink;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            // Only red is tested against 64. Text is drawn white on black, so one channel is
            // enough. x1 and y1 are exclusive.
            if (GetImageColor(image, x, y).r > 64) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

//----------------------------------------------------------------------------------
// Baking on the CPU
//----------------------------------------------------------------------------------
class FontBake : public ::testing::Test
{
protected:
    std::vector<unsigned char> ttf = PlayRegular();
    std::vector<int> codepoints = ClientCodepoints();
    // FONT_DEFAULT bakes one grayscale bitmap per code point, in the order of the code point list.
    // The caller frees them with UnloadFontData using the same count.
    GlyphInfo *Load(int size)
    {
        return LoadFontData(ttf.data(), static_cast<int>(ttf.size()), size, codepoints.data(),
                            static_cast<int>(codepoints.size()), FONT_DEFAULT);
    }
};

TEST_F(FontBake, OneGlyphPerCodepointWithRaylibConventions)
{
    ASSERT_FALSE(ttf.empty()) << "fonts-play not installed";
    GlyphInfo *glyphs = Load(24);
    ASSERT_NE(glyphs, nullptr);
    for (size_t i = 0; i < codepoints.size(); i++) ASSERT_EQ(glyphs[i].value, codepoints[i]);

    const GlyphInfo &space = glyphs[0];
    EXPECT_GT(space.advanceX, 0);
    EXPECT_EQ(space.image.width, space.advanceX) << "space is a blank image as wide as its advance";
    EXPECT_EQ(space.image.height, 24);

    // Indexing with 'A' - 32 relies on the code point list starting with the contiguous run that
    // begins at the space character.
    const GlyphInfo &a = glyphs['A' - 32];
    EXPECT_GT(a.image.width, 8);
    EXPECT_GT(a.image.height, 12);
    EXPECT_GT(a.advanceX, a.image.width / 2);
    // A positive offsetY places the glyph below the top of its 24-pixel line, and the glyph must
    // still end within that line.
    EXPECT_GT(a.offsetY, 0) << "offsets are measured from the top of the line";
    EXPECT_LE(a.offsetY + a.image.height, 24);
    EXPECT_EQ(a.image.format, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE);

    const GlyphInfo &unassigned = glyphs[1 + 94 + 96 + 336 + (0x378 - 880)];  // U+0378 is not in the font
    EXPECT_EQ(unassigned.value, 0x378);
    // A code point the font lacks still gets its slot, but with no bitmap and zero advance.
    EXPECT_EQ(unassigned.image.data, nullptr);
    EXPECT_EQ(unassigned.advanceX, 0);
    UnloadFontData(glyphs, static_cast<int>(codepoints.size()));
}

TEST_F(FontBake, RejectsDataThatIsNotAFont)
{
    std::vector<unsigned char> junk(1024, 0x41);
    EXPECT_EQ(LoadFontData(junk.data(), static_cast<int>(junk.size()), 24, nullptr, 0, FONT_DEFAULT), nullptr);
    EXPECT_EQ(LoadFontData(nullptr, 0, 24, nullptr, 0, FONT_DEFAULT), nullptr);
    Rectangle *recs = nullptr;
    // With no glyphs, no atlas is built and the rectangle output stays null.
    EXPECT_EQ(GenImageFontAtlas(nullptr, &recs, 0, 24, 4, 0).data, nullptr);
    EXPECT_EQ(recs, nullptr);
}

TEST_F(FontBake, WorkerThreadsProduceTheSameGlyphsAsOneThread)
{
    const int sizes[] = { 18, 40 };
    // The reference glyphs for both sizes are baked on this thread before any worker starts.
    GlyphInfo *reference[2] = { Load(sizes[0]), Load(sizes[1]) };
    GlyphInfo *parallel[2] = {};
    std::thread workers[2];
    // Each worker writes only its own slot of parallel. The join makes those writes visible before
    // they are read.
    for (int t = 0; t < 2; t++) workers[t] = std::thread([&, t] { parallel[t] = Load(sizes[t]); });
    for (std::thread &w : workers) w.join();

    const int count = static_cast<int>(codepoints.size());
    for (int t = 0; t < 2; t++) {
        ASSERT_NE(parallel[t], nullptr);
        for (int i = 0; i < count; i++) {
            const GlyphInfo &a = reference[t][i], &b = parallel[t][i];
            ASSERT_EQ(a.advanceX, b.advanceX);
            ASSERT_EQ(a.offsetX, b.offsetX);
            ASSERT_EQ(a.offsetY, b.offsetY);
            ASSERT_EQ(a.image.width, b.image.width);
            ASSERT_EQ(a.image.height, b.image.height);
            if (a.image.data != nullptr) {
                // The grayscale bitmaps use one byte per pixel, so width * height bytes make up
                // the whole image.
                ASSERT_EQ(std::memcmp(a.image.data, b.image.data, static_cast<size_t>(a.image.width) * a.image.height),
                          0)
                    << "glyph " << i;
            }
        }
        UnloadFontData(reference[t], count);
        UnloadFontData(parallel[t], count);
    }
}

TEST_F(FontBake, AtlasHoldsEveryGlyphPaddedAndApart)
{
    // Padding 4 must keep at least 4 pixels around each glyph inside the atlas.
    const int count = static_cast<int>(codepoints.size()), padding = 4;
    GlyphInfo *glyphs = Load(30);
    Rectangle *recs = nullptr;
    Image atlas = GenImageFontAtlas(glyphs, &recs, count, 30, padding, 0);
    ASSERT_NE(atlas.data, nullptr);
    ASSERT_NE(recs, nullptr);
    EXPECT_EQ(atlas.format, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA);

    for (int i = 0; i < count; i++) {
        const Rectangle &r = recs[i];
        ASSERT_GE(r.x - padding, 0);
        ASSERT_GE(r.y - padding, 0);
        ASSERT_LE(r.x + r.width + padding, atlas.width);
        ASSERT_LE(r.y + r.height + padding, atlas.height);
        for (int j = i + 1; j < count; j++) {
            const Rectangle &o = recs[j];
            // Two padded rectangles are apart when they are separated by 2 * padding on at least
            // one axis. The check runs over every pair, so it is quadratic in the number of
            // glyphs.
            bool apart = (r.x + r.width + 2 * padding <= o.x) || (o.x + o.width + 2 * padding <= r.x) ||
                         (r.y + r.height + 2 * padding <= o.y) || (o.y + o.height + 2 * padding <= r.y);
            ASSERT_TRUE(apart) << "glyphs " << i << " and " << j << " overlap with their padding";
        }
    }
    // The atlas carries each glyph's coverage in alpha under a white grey channel
    const GlyphInfo &a = glyphs['A' - 32];
    const Rectangle &rec = recs['A' - 32];
    const unsigned char *src = static_cast<const unsigned char *>(a.image.data);
    for (int y = 0; y < a.image.height; y++)
        for (int x = 0; x < a.image.width; x++) {
            // The glyph's coverage becomes the atlas alpha, and the grey channel is white, read
            // back as r 255.
            Color c = GetImageColor(atlas, static_cast<int>(rec.x) + x, static_cast<int>(rec.y) + y);
            ASSERT_EQ(c.a, src[y * a.image.width + x]);
            ASSERT_EQ(c.r, 255);
        }
    UnloadImage(atlas);
    // The rectangle array is released with MemFree rather than a raylib unload call.
    MemFree(recs);
    UnloadFontData(glyphs, count);
}

//----------------------------------------------------------------------------------
// Drawing
//----------------------------------------------------------------------------------
class WindowText : public WindowTest
{
protected:
    // One font is shared by every test in the suite. It is loaded once in SetUpTestSuite and
    // unloaded in TearDownTestSuite.
    static Font font;
    static void SetUpTestSuite()
    {
        // The window must exist first, because the baked atlas becomes a texture, as the nonzero
        // texture.id checked later shows.
        EnsureWindow();
        std::vector<unsigned char> ttf = PlayRegular();
        std::vector<int> codepoints = ClientCodepoints();
        font = LoadFontFromMemory(".ttf", ttf.data(), static_cast<int>(ttf.size()), 24, codepoints.data(),
                                  static_cast<int>(codepoints.size()));
    }
    static void TearDownTestSuite() { UnloadFont(font); }
    Image Draw(const char *text, Vector2 position)
    {
        // Draws white text at size 24 with spacing 1 on black, the same parameters the measuring
        // tests use.
        return Frame(BLACK, [&] { DrawTextEx(font, text, position, 24, 1, WHITE); });
    }
};

Font WindowText::font{};

TEST_F(WindowText, LoadsTheClientFontSet)
{
    EXPECT_EQ(font.baseSize, 24);
    EXPECT_EQ(font.glyphCount, 1295);
    EXPECT_EQ(font.glyphPadding, 4);
    EXPECT_NE(font.texture.id, 0u);
    EXPECT_EQ(font.texture.format, PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA);
    EXPECT_TRUE(IsFontValid(font));

    std::vector<unsigned char> ttf = PlayRegular();
    // The ".fnt" extension makes the loader reject real TTF bytes and return an empty font with no
    // texture.
    Font wrongType = LoadFontFromMemory(".fnt", ttf.data(), static_cast<int>(ttf.size()), 24, nullptr, 0);
    EXPECT_EQ(wrongType.glyphCount, 0);
    EXPECT_EQ(wrongType.texture.id, 0u);
}

TEST_F(WindowText, InkLiesWhereMeasureTextExSays)
{
    const char *text = "Brasswick Qy";
    Vector2 size = MeasureTextEx(font, text, 24, 1);
    EXPECT_FLOAT_EQ(size.y, 24);
    Image image = Draw(text, { 40, 60 });
    Ink ink = FindInk(image);
    ASSERT_TRUE(ink.any());
    // The first glyph's side bearing may start the ink up to 3 pixels right of position.x. The
    // last ink pixel must fall within 4 pixels of the measured width.
    EXPECT_GE(ink.left, 40);
    EXPECT_LE(ink.left, 43);
    EXPECT_LE(ink.right, 40 + size.x);
    EXPECT_GE(ink.right, 40 + size.x - 4);
    EXPECT_GE(ink.top, 60);
    EXPECT_LE(ink.bottom, 60 + 24);
    UnloadImage(image);
}

TEST_F(WindowText, LineFeedMovesDownByFontSizePlusTwo)
{
    Image image = Draw("A\nA", { 40, 60 });
    // The split at y 84, the bottom of the first 24-pixel line, separates the two lines' ink.
    Ink first = FindInk(image, 0, 0, kWindowWidth, 60 + 24);
    Ink second = FindInk(image, 0, 60 + 24, kWindowWidth, kWindowHeight);
    ASSERT_TRUE(first.any());
    ASSERT_TRUE(second.any());
    // 26 is the font size 24 plus the default line spacing 2.
    EXPECT_EQ(second.top - first.top, 26);
    EXPECT_EQ(second.left, first.left) << "the next line starts at position.x";
    UnloadImage(image);
}

TEST_F(WindowText, CodepointWithoutGlyphDrawsQuestionMark)
{
    Image missing = Draw("\xE4\xB8\xAD", { 40, 60 });  // U+4E2D, not requested
    Image question = Draw("?", { 40, 60 });
    ASSERT_TRUE(FindInk(question).any());
    // The two full RGBA window readbacks must match byte for byte. That works only because both
    // are drawn at the same position on the same background.
    EXPECT_EQ(std::memcmp(missing.data, question.data, static_cast<size_t>(missing.width) * missing.height * 4), 0);
    UnloadImage(missing);
    UnloadImage(question);
}

TEST_F(WindowText, DrawTextProTurnsAboutPosition)
{
    Vector2 size = MeasureTextEx(font, "Brasswick", 24, 1);
    // Origin (0, 0) makes (300, 100) the pivot. Turned 90 degrees, the text runs downward from
    // there, and its line height extends to the left of x 300.
    Image image = Frame(BLACK, [&] { DrawTextPro(font, "Brasswick", { 300, 100 }, { 0, 0 }, 90, 24, 1, WHITE); });
    Ink ink = FindInk(image);
    ASSERT_TRUE(ink.any());
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << "turned a quarter clockwise, the text runs down";
    EXPECT_LE(ink.right, 300);
    EXPECT_GE(ink.left, 300 - 24);
    EXPECT_GE(ink.top, 100);
    EXPECT_LE(ink.bottom, 100 + size.x);
    UnloadImage(image);
}

}  // namespace
