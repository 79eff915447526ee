// Text measuring rules and UTF-8 decoding, on a small hand-made font (no window, no atlas).
#include "raylib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Glyph advances at base size 10: ' ' 3, 'A' 6, 'B' 7, 'i' 2, 'W' 12, '?' 5, U+00E9 6,
// and 'z' with no advance (measured as its width 4 plus offsetX 1)
class TinyFont
{
public:
    // TinyFont builds a raylib Font entirely in memory from eight hand-set glyphs and rectangles,
    // and the tests measure strings in it with known advances. MeasureTextEx cases work out width
    // and height for each rule: scaling, spacing, line feeds, fallback glyphs and UTF-8. Separate
    // tests change the global line spacing, look up glyph indices with and without '?', and decode
    // single code points with GetCodepointNext, including malformed input. No window or atlas
    // texture is needed.
    TinyFont()
    {
        Add(' ', 3, 0, 0);
        Add('A', 6, 5, 0);
        Add('B', 7, 6, 0);
        Add('i', 2, 1, 0);
        Add('W', 12, 11, 0);
        Add('?', 5, 4, 0);
        Add(0xE9, 6, 5, 0);
        Add('z', 0, 4, 1);
        // Measurements scale by fontSize / baseSize, so a size of 20 doubles every advance.
        font_.baseSize = 10;
        font_.glyphCount = static_cast<int>(glyphs_.size());
        font_.glyphPadding = 0;
        font_.glyphs = glyphs_.data();
        font_.recs = recs_.data();
        // The id is nonzero but refers to no real texture.
        font_.texture.id = 1;  // never drawn; measuring only checks that an atlas exists
    }
    const Font &font() const { return font_; }

private:
    // The glyph's rectangle width is what gets measured when advanceX is 0. Its height is always
    // 10, matching the base size.
    void Add(int value, int advance, int width, int offsetX)
    {
        GlyphInfo g{};
        g.value = value;
        g.advanceX = advance;
        g.offsetX = offsetX;
        glyphs_.push_back(g);
        recs_.push_back(Rectangle{ 0, 0, static_cast<float>(width), 10 });
    }
    // font_ points into these vectors, so the Font returned by font() is only usable while this
    // TinyFont lives.
    std::vector<GlyphInfo> glyphs_;
    std::vector<Rectangle> recs_;
    Font font_{};
};

struct MeasureCase
{
    const char *name;
    const char *text;
    float fontSize;
    float spacing;
    Vector2 expected;
};

// Printed by name in test listings
void PrintTo(const MeasureCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextMeasure : public ::testing::TestWithParam<MeasureCase>
{
};

TEST_P(TextMeasure, FollowsRaylibRules)
{
    TinyFont tiny;
    const MeasureCase &c = GetParam();
    Vector2 size = MeasureTextEx(tiny.font(), c.text, c.fontSize, c.spacing);
    EXPECT_FLOAT_EQ(size.x, c.expected.x);
    EXPECT_FLOAT_EQ(size.y, c.expected.y);
}

// "AB" at size 20: (6 + 7) * 2 = 26, plus 1 for spacing, which is not scaled. "iii\nW": the widest
// line is W at 12, plus spacing for the three-character line, 2 * 1, giving 14. "\n" has zero
// width and zero characters, so (0 - 1) * 1 gives -1. Each line feed adds 10 + 2 = 12 to the
// height. A missing 'Z' and a malformed byte both measure as '?', with advance 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextMeasure,
    ::testing::Values(MeasureCase{ "empty", "", 10, 1, { 0, 0 } }, MeasureCase{ "one_glyph", "A", 10, 1, { 6, 10 } },
                      MeasureCase{ "spacing_between_characters", "AB", 10, 1, { 6 + 7 + 1, 10 } },
                      MeasureCase{ "scaled_to_font_size", "AB", 20, 1, { (6 + 7) * 2 + 1, 20 } },
                      MeasureCase{ "line_feed_adds_size_plus_two", "A\nB", 10, 0, { 7, 10 + 12 } },
                      MeasureCase{ "two_line_feeds", "A\n\nB", 10, 0, { 7, 10 + 12 + 12 } },
                      // Width of the widest line, spacing counted on the line with most characters
                      MeasureCase{ "widest_and_longest_lines_differ", "iii\nW", 10, 1, { 12 + 2 * 1, 22 } },
                      MeasureCase{ "missing_glyph_measures_as_question_mark", "AZ", 10, 0, { 6 + 5, 10 } },
                      MeasureCase{ "two_byte_utf8_is_one_character", "A\xC3\xA9", 10, 1, { 6 + 6 + 1, 10 } },
                      MeasureCase{ "malformed_byte_is_question_mark", "A\xFF", 10, 0, { 6 + 5, 10 } },
                      MeasureCase{ "zero_advance_uses_width_and_offset", "z", 10, 0, { 4 + 1, 10 } },
                      MeasureCase{ "only_line_feed_keeps_raylib_width", "\n", 10, 1, { -1, 22 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextLineSpacing, ChangesTheLineAdvanceOfMeasuring)
{
    TinyFont tiny;
    // Line spacing is global state, so it is put back to 2 before the assertion can fail and skip
    // the restore.
    SetTextLineSpacing(15);
    Vector2 size = MeasureTextEx(tiny.font(), "A\nB", 10, 0);
    SetTextLineSpacing(2);
    // Each line feed adds size 10 plus spacing 15, so the height is 10 + 25.
    EXPECT_FLOAT_EQ(size.y, 10 + 25);
}

TEST(GlyphIndex, FindsGlyphOrFallsBackToQuestionMarkOrZero)
{
    TinyFont tiny;
    // Indices follow the order of Add: ' ' 0, A 1, B 2, i 3, W 4, '?' 5, 0xE9 6, z 7.
    EXPECT_EQ(GetGlyphIndex(tiny.font(), 'B'), 2);
    EXPECT_EQ(GetGlyphIndex(tiny.font(), 0xE9), 6);
    EXPECT_EQ(GetGlyphIndex(tiny.font(), 0x4E2D), 5) << "absent code point -> '?'";
    EXPECT_EQ(GetGlyphIndex(tiny.font(), -3), 5);

    Font noQuestionMark = tiny.font();
    // Reducing glyphCount to 5 hides '?' and everything after it, so the fallback drops to glyph
    // 0.
    noQuestionMark.glyphCount = 5;  // ' ', A, B, i, W
    EXPECT_EQ(GetGlyphIndex(noQuestionMark, 'W'), 4);
    EXPECT_EQ(GetGlyphIndex(noQuestionMark, '?'), 0) << "no '?' glyph -> the first glyph";
}

struct DecodeCase
{
    const char *name;
    std::string bytes;
    int codepoint;
    int size;
};

// Printed by name in test listings
void PrintTo(const DecodeCase &c, std::ostream *out)
{
    *out << c.name;
}

class Utf8Decode : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(Utf8Decode, DecodesOneCodepoint)
{
    int size = 0;
    EXPECT_EQ(GetCodepointNext(GetParam().bytes.c_str(), &size), GetParam().codepoint);
    EXPECT_EQ(size, GetParam().size);
}

// bad_second_byte is written as two literals because "\xC3A" would read the A as another hex
// digit. Every failure case reports size 1, so a caller moves ahead one byte and decodes again.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode,
                         ::testing::Values(DecodeCase{ "ascii", "A", 'A', 1 },
                                           DecodeCase{ "two_bytes", "\xC3\xA9", 0xE9, 2 },
                                           DecodeCase{ "three_bytes", "\xE2\x80\x94", 0x2014, 3 },
                                           DecodeCase{ "four_bytes", "\xF0\x9F\x82\xA1", 0x1F0A1, 4 },
                                           DecodeCase{ "lone_continuation", "\x80", '?', 1 },
                                           DecodeCase{ "bad_second_byte",
                                                       "\xC3"
                                                       "A",
                                                       '?', 1 },
                                           DecodeCase{ "truncated_at_end", "\xE2\x80", '?', 1 }),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
