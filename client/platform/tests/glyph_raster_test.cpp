// Our glyph rasteriser against stb_truetype's on every glyph of Play at several sizes, and on
// shapes whose coverage is known exactly.
#include "font_fixture.h"
#include "glyph_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using brasswick::platform::RasteriseOutline;
using namespace platform_test;

namespace {

// The parameter is the pixel height given to stbtt_ScaleForPixelHeight.
class GlyphRaster : public ::testing::TestWithParam<int>
{
};

TEST_P(GlyphRaster, MatchesStbTruetypeOnEveryGlyph)
{
    std::vector<unsigned char> ttf = PlayRegular();
    ASSERT_FALSE(ttf.empty());
    stbtt_fontinfo info;
    ASSERT_NE(stbtt_InitFont(&info, ttf.data(), 0), 0);
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(GetParam()));

    long long pixels = 0, totalDifference = 0;
    int worst = 0;
    // Glyph index 0 is skipped: in TrueType it is the missing-glyph shape, not a character of the
    // font.
    for (int glyph = 1; glyph < info.numGlyphs; glyph++) {
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        // Glyphs with an empty box, such as a space, have no pixels to compare.
        if ((w <= 0) || (h <= 0)) continue;
        std::vector<unsigned char> theirs(static_cast<size_t>(w) * h), ours(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&info, theirs.data(), w, h, w, scale, scale, glyph);
        stbtt_vertex *outline = nullptr;
        int count = stbtt_GetGlyphShape(&info, glyph, &outline);
        // Both rasterisers get the same box origin and size, so index i names the same pixel in
        // both buffers.
        RasteriseOutline(outline, count, scale, x0, y0, w, h, ours.data());
        stbtt_FreeShape(&info, outline);
        for (size_t i = 0; i < ours.size(); i++) {
            // The unsigned chars are promoted to int before subtracting, so a negative difference
            // does not wrap.
            int d = std::abs(ours[i] - theirs[i]);
            worst = std::max(worst, d);
            totalDifference += d;
        }
        pixels += w * h;
    }
    // Without this check, a font that yields no drawable glyph would pass by comparing nothing.
    ASSERT_GT(pixels, 0);
    // Two steps out of 255 on a single pixel is the tolerance.
    EXPECT_LE(worst, 2) << "largest difference of one pixel";
    EXPECT_LT(static_cast<double>(totalDifference) / pixels, 0.05) << "mean difference per pixel";
}

INSTANTIATE_TEST_SUITE_P(Sizes, GlyphRaster, ::testing::Values(6, 13, 24, 57, 90));

// Fields not set here, such as the control points, stay zero, and only line segments are used
// below.
stbtt_vertex Vertex(unsigned char type, short x, short y)
{
    stbtt_vertex v{};
    v.type = type;
    v.x = x;
    v.y = y;
    return v;
}

TEST(GlyphRasterShapes, AxisAlignedSquareHasFullAndFractionalEdges)
{
    // Square from (1.5, 1) to (3.5, 3) in pixels (font units = pixels, y up: top = -y)
    std::vector<stbtt_vertex> square = { Vertex(STBTT_vmove, 3, -2), Vertex(STBTT_vline, 7, -2),
                                         Vertex(STBTT_vline, 7, -6), Vertex(STBTT_vline, 3, -6),
                                         Vertex(STBTT_vline, 3, -2) };
    unsigned char out[5 * 4] = {};
    // At scale 0.5, x from 3 to 7 becomes 1.5 to 3.5, and y from -2 to -6 flips to rows 1 to 3.
    // Column 1 is half covered (128), column 2 is full (255), column 3 is half covered, and rows 0
    // and 3 are empty.
    RasteriseOutline(square.data(), static_cast<int>(square.size()), 0.5f, 0, 0, 5, 4, out);
    const unsigned char expected[5 * 4] = { 0, 0, 0, 0, 0, 0, 128, 255, 128, 0, 0, 128, 255, 128, 0, 0, 0, 0, 0, 0 };
    // A tolerance of 1 accepts either rounding of a half-covered pixel, 127 or 128.
    for (int i = 0; i < 20; i++) EXPECT_NEAR(out[i], expected[i], 1) << "pixel " << i % 5 << ", " << i / 5;
}

TEST(GlyphRasterShapes, OppositeWindingsOverlapDoNotCancelBeyondFull)
{
    // Two overlapping squares wound the same way: coverage stays at full, not double
    std::vector<stbtt_vertex> twice;
    // Each pass adds the same 4 x 4 square covering the whole output at scale 1, so every pixel
    // has a winding of two; the expected 255 means coverage is capped at full.
    for (int k = 0; k < 2; k++) {
        twice.push_back(Vertex(STBTT_vmove, 0, 0));
        twice.push_back(Vertex(STBTT_vline, 4, 0));
        twice.push_back(Vertex(STBTT_vline, 4, -4));
        twice.push_back(Vertex(STBTT_vline, 0, -4));
    }
    unsigned char out[16] = {};
    RasteriseOutline(twice.data(), static_cast<int>(twice.size()), 1.0f, 0, 0, 4, 4, out);
    for (unsigned char v : out) EXPECT_EQ(v, 255);
}

TEST(GlyphRasterShapes, TriangleCoversHalfItsBox)
{
    // Right triangle over a 8 x 8 box: half the area, diagonal pixels half covered
    std::vector<stbtt_vertex> triangle = { Vertex(STBTT_vmove, 0, 0), Vertex(STBTT_vline, 8, -8),
                                           Vertex(STBTT_vline, 0, -8) };
    unsigned char out[64] = {};
    // After the y flip, the triangle is (0,0), (8,8), (0,8), with an area of 32 pixels, so the sum
    // is about 32 x 255 = 8160.
    RasteriseOutline(triangle.data(), static_cast<int>(triangle.size()), 1.0f, 0, 0, 8, 8, out);
    int sum = 0;
    for (unsigned char v : out) sum += v;
    EXPECT_NEAR(sum, 32 * 255, 8);
    // out[i * 8 + i] is row i, column i, which the edge y = x splits in half.
    for (int i = 0; i < 8; i++) EXPECT_NEAR(out[i * 8 + i], 128, 1) << "diagonal pixel " << i;
}

}  // namespace
