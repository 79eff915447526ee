/**********************************************************************************************
*
*   text.cpp - TrueType fonts baked with stb_truetype, text measuring and drawing
*
*   Baking is split as raylib splits it: LoadFontData rasterises one glyph per requested code
*   point (outlines from stb_truetype, coverage from glyph_raster.cpp) and GenImageFontAtlas
*   packs them into one image. Both only touch the CPU and keep no shared state, so fonts can
*   be rasterised on worker threads while the window thread uploads. LoadFontFromMemory does
*   both and uploads the atlas.
*
*   Glyph conventions (raylib's): offsetY is measured from the top of the line (the ascender),
*   advanceX is the scaled advance truncated to whole pixels, the space glyph is an empty image
*   of advanceX x fontSize, a code point the font lacks still gets an (empty) glyph, and every
*   glyph sits in the atlas with `glyphPadding` (4) pixels of space around it.
*
*   Text rules (raylib 5.5): glyphs advance by advanceX x fontSize/baseSize + spacing; a line
*   feed moves down by fontSize + line spacing (2 by default); a code point without a glyph is
*   drawn as '?'; malformed UTF-8 decodes to '?' one byte at a time.
*
**********************************************************************************************/
#include "glyph_raster.h"
#include "platform_internal.h"

#include <stb_truetype.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <vector>

namespace brasswick::platform {

//----------------------------------------------------------------------------------
// Defines and globals
//----------------------------------------------------------------------------------
namespace {

constexpr int kDefaultGlyphCount = 95;     // code points 32..126 when none are given
constexpr int kGlyphPadding = 4;           // atlas space around each glyph
constexpr int kBitmapAlphaThreshold = 80;  // FONT_BITMAP: coverage above this is ink
constexpr int kSdfPadding = 4;
constexpr unsigned char kSdfOnEdgeValue = 128;
constexpr float kSdfPixelDistScale = 64.0f;
constexpr int kDirectLookupLimit = 0x3000;  // code points below this are found by table

int gTextLineSpacing = 2;

// Code point -> glyph index, built once per glyph array
struct GlyphTable
{
    int glyphCount = 0;
    int firstValue = 0, lastValue = 0;  // recognise a different array at a reused address
    int fallback = 0;                   // index of '?', else 0
    bool complete = true;               // every glyph value is in `index`
    std::vector<int> index;             // -1 = no glyph
};

std::mutex gTablesMutex;
std::unordered_map<const GlyphInfo *, std::shared_ptr<const GlyphTable>> gTables;

//----------------------------------------------------------------------------------
// Module functions
//----------------------------------------------------------------------------------
std::shared_ptr<const GlyphTable> BuildTable(const GlyphInfo *glyphs, int count)
{
    auto table = std::make_shared<GlyphTable>();
    table->glyphCount = count;
    table->firstValue = glyphs[0].value;
    table->lastValue = glyphs[count - 1].value;
    int highest = -1;
    for (int i = 0; i < count; i++) {
        if (glyphs[i].value == '?') table->fallback = i;
        if (glyphs[i].value >= kDirectLookupLimit)
            table->complete = false;
        else
            highest = std::max(highest, glyphs[i].value);
    }
    table->index.assign(highest + 1, -1);
    for (int i = 0; i < count; i++) {
        int value = glyphs[i].value;
        if ((value >= 0) && (value <= highest) && (table->index[value] < 0))
            table->index[value] = i;
        else if (value < 0)
            table->complete = false;
    }
    return table;
}

std::shared_ptr<const GlyphTable> TableFor(const Font &font)
{
    std::lock_guard<std::mutex> lock(gTablesMutex);
    auto &slot = gTables[font.glyphs];
    if ((slot == nullptr) || (slot->glyphCount != font.glyphCount) || (slot->firstValue != font.glyphs[0].value) ||
        (slot->lastValue != font.glyphs[font.glyphCount - 1].value))
        slot = BuildTable(font.glyphs, font.glyphCount);
    return slot;
}

int LinearGlyphIndex(const Font &font, int codepoint, int fallback)
{
    for (int i = 0; i < font.glyphCount; i++)
        if (font.glyphs[i].value == codepoint) return i;
    return fallback;
}

inline int LookupGlyph(const GlyphTable &table, const Font &font, int codepoint)
{
    if ((codepoint >= 0) && (codepoint < static_cast<int>(table.index.size()))) {
        int i = table.index[codepoint];
        if ((i >= 0) && (font.glyphs[i].value == codepoint)) return i;
        if ((i < 0) && table.complete) return table.fallback;
    } else if (table.complete)
        return table.fallback;
    return LinearGlyphIndex(font, codepoint, table.fallback);
}

// Rasterise one glyph into a malloc'ed 8-bit image (nullptr when it has no outline)
unsigned char *RasteriseGlyph(const stbtt_fontinfo &info, int glyph, float scale, int type, int &w, int &h, int &ox,
                              int &oy)
{
    w = h = ox = oy = 0;
    if (type == FONT_SDF) {
        unsigned char *sdf =
            stbtt_GetGlyphSDF(&info, scale, glyph, kSdfPadding, kSdfOnEdgeValue, kSdfPixelDistScale, &w, &h, &ox, &oy);
        if (sdf == nullptr) return nullptr;
        unsigned char *copy = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(w) * h));
        if (copy != nullptr) std::memcpy(copy, sdf, static_cast<size_t>(w) * h);
        stbtt_FreeSDF(sdf, nullptr);
        return copy;
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    w = x1 - x0;
    h = y1 - y0;
    ox = x0;
    oy = y0;
    if ((w <= 0) || (h <= 0)) {
        w = h = 0;
        return nullptr;
    }
    unsigned char *pixels = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(w) * h));
    if (pixels == nullptr) {
        w = h = 0;
        return nullptr;
    }
    stbtt_vertex *outline = nullptr;
    int vertexCount = stbtt_GetGlyphShape(&info, glyph, &outline);
    RasteriseOutline(outline, vertexCount, scale, x0, y0, w, h, pixels);
    stbtt_FreeShape(&info, outline);
    if (type == FONT_BITMAP)
        for (int i = 0; i < w * h; i++) pixels[i] = (pixels[i] > kBitmapAlphaThreshold) ? 255 : 0;
    return pixels;
}

// Pack glyph images into shelves, tallest first, each glyph with `padding` blank pixels on
// every side (so a quad that includes the padding never reaches a neighbour). The width is the
// power of two near the square root of the padded area; the height is what the shelves use.
// Returns a grey image, or grey+alpha (grey 255, alpha = coverage) when greyAlpha is set.
Image PackGlyphs(const GlyphInfo *glyphs, int count, int padding, Rectangle *recs, bool greyAlpha)
{
    double area = 0.0;
    int widest = 0;
    std::vector<int> order(count);
    for (int i = 0; i < count; i++) {
        const Image &g = glyphs[i].image;
        area += static_cast<double>(g.width + 2 * padding) * (g.height + 2 * padding);
        widest = std::max(widest, g.width);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return glyphs[a].image.height > glyphs[b].image.height; });
    int width = 1;
    while ((width < std::sqrt(area)) || (width < widest + 2 * padding)) width *= 2;

    int x = padding, y = padding, shelfHeight = 0;
    for (int i : order) {
        const Image &glyph = glyphs[i].image;
        if ((x + glyph.width + padding > width) && (x > padding)) {
            y += shelfHeight + 2 * padding;
            x = padding;
            shelfHeight = 0;
        }
        recs[i] = Rectangle{ static_cast<float>(x), static_cast<float>(y), static_cast<float>(glyph.width),
                             static_cast<float>(glyph.height) };
        shelfHeight = std::max(shelfHeight, glyph.height);
        x += glyph.width + 2 * padding;
    }
    const int height = y + shelfHeight + padding;
    const size_t pixelCount = static_cast<size_t>(width) * height;

    const int bytesPerPixel = greyAlpha ? 2 : 1;
    unsigned char *pixels =
        static_cast<unsigned char *>(greyAlpha ? std::malloc(pixelCount * 2) : std::calloc(pixelCount, 1));
    if (pixels == nullptr) return Image{};
    // Grey+alpha pixels are written as 16-bit words: grey in the low byte on little-endian
    // machines, in the high byte otherwise, so memory holds grey then alpha either way
    const bool little = std::endian::native == std::endian::little;
    const int greyShift = little ? 0 : 8, alphaShift = little ? 8 : 0;
    if (greyAlpha)
        std::fill_n(reinterpret_cast<std::uint16_t *>(pixels), pixelCount,
                    static_cast<std::uint16_t>(255u << greyShift));
    for (int i = 0; i < count; i++) {
        const Image &glyph = glyphs[i].image;
        if ((glyph.data == nullptr) || (glyph.format != PIXELFORMAT_UNCOMPRESSED_GRAYSCALE)) continue;
        const unsigned char *src = static_cast<const unsigned char *>(glyph.data);
        for (int row = 0; row < glyph.height; row++) {
            unsigned char *dst =
                pixels +
                ((static_cast<size_t>(recs[i].y) + row) * width + static_cast<size_t>(recs[i].x)) * bytesPerPixel;
            const unsigned char *line = src + static_cast<size_t>(row) * glyph.width;
            if (!greyAlpha) {
                std::memcpy(dst, line, glyph.width);
                continue;
            }
            std::uint16_t *words = reinterpret_cast<std::uint16_t *>(dst);
            for (int col = 0; col < glyph.width; col++)
                words[col] =
                    static_cast<std::uint16_t>((255u << greyShift) | (static_cast<unsigned>(line[col]) << alphaShift));
        }
    }
    return Image{ pixels, width, height, 1,
                  greyAlpha ? PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA : PIXELFORMAT_UNCOMPRESSED_GRAYSCALE };
}

// One glyph quad at `position` (top of the line), glyph index already resolved
inline void PushGlyph(const Font &font, int index, float x, float y, float scale, float invWidth, float invHeight,
                      Color tint)
{
    const Rectangle &rec = font.recs[index];
    const GlyphInfo &glyph = font.glyphs[index];
    const float pad = static_cast<float>(font.glyphPadding);
    float left = x + (glyph.offsetX - pad) * scale;
    float top = y + (glyph.offsetY - pad) * scale;
    float right = left + (rec.width + 2.0f * pad) * scale;
    float bottom = top + (rec.height + 2.0f * pad) * scale;
    float u0 = (rec.x - pad) * invWidth, u1 = (rec.x + rec.width + pad) * invWidth;
    float v0 = (rec.y - pad) * invHeight, v1 = (rec.y + rec.height + pad) * invHeight;
    PushQuad(font.texture.id, QuadCorners{ { left, left, right, right }, { top, bottom, bottom, top } },
             QuadUv{ { u0, u0, u1, u1 }, { v0, v1, v1, v0 } }, tint);
}

bool UsableFont(const Font &font)
{
    return (font.glyphs != nullptr) && (font.recs != nullptr) && (font.glyphCount > 0) && (font.baseSize > 0);
}

}  // namespace

void ForgetGlyphLookup(const GlyphInfo *glyphs)
{
    std::lock_guard<std::mutex> lock(gTablesMutex);
    gTables.erase(glyphs);
}

}  // namespace brasswick::platform

using namespace brasswick::platform;

//----------------------------------------------------------------------------------
// Loading
//----------------------------------------------------------------------------------

// Rasterise one glyph per code point (32..126 when codepoints is NULL); CPU only, thread-safe
GlyphInfo *LoadFontData(const unsigned char *fileData, int dataSize, int fontSize, int *codepoints, int codepointCount,
                        int type)
{
    if ((fileData == nullptr) || (dataSize < 12) || (fontSize < 0)) return nullptr;
    stbtt_fontinfo info;
    int offset = stbtt_GetFontOffsetForIndex(fileData, 0);
    if ((offset < 0) || (offset >= dataSize) || (stbtt_InitFont(&info, fileData, offset) == 0)) {
        TraceLog(LOG_WARNING, "FONT: Failed to process TTF font data");
        return nullptr;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(fontSize));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    const int baseline = static_cast<int>(ascent * scale);

    const int count = (codepointCount > 0) ? codepointCount : kDefaultGlyphCount;
    GlyphInfo *glyphs = static_cast<GlyphInfo *>(std::calloc(count, sizeof(GlyphInfo)));
    if (glyphs == nullptr) return nullptr;

    for (int i = 0; i < count; i++) {
        GlyphInfo &g = glyphs[i];
        g.value = (codepoints != nullptr) ? codepoints[i] : 32 + i;
        g.image = Image{ nullptr, 0, 0, 1, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE };
        int glyph = stbtt_FindGlyphIndex(&info, g.value);
        if (glyph <= 0) continue;  // not in the font: an empty glyph keeps its place

        int w, h;
        g.image.data = RasteriseGlyph(info, glyph, scale, type, w, h, g.offsetX, g.offsetY);
        g.image.width = w;
        g.image.height = h;
        g.offsetY += baseline;
        int advance = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, nullptr);
        g.advanceX = static_cast<int>(advance * scale);
        if (h > fontSize)
            TraceLog(LOG_DEBUG, "FONT: Character [0x%08x] size is bigger than expected font size", g.value);

        if (g.value == ' ') {
            // Blank image as wide as the advance: the atlas keeps room for it
            std::free(g.image.data);
            g.image.width = g.advanceX;
            g.image.height = fontSize;
            g.image.data = std::calloc(static_cast<size_t>(std::max(g.advanceX, 0)) * fontSize + 1, 1);
        }
    }
    return glyphs;
}

// Pack glyphs into a grey+alpha atlas (grey 255, alpha = coverage); recs are malloc'ed into
// *glyphRecs. CPU only, thread-safe. Shelves are packed; fontSize and packMethod are accepted
// for raylib's signature and not needed.
Image GenImageFontAtlas(const GlyphInfo *glyphs, Rectangle **glyphRecs, int glyphCount, int fontSize, int padding,
                        int packMethod)
{
    (void)fontSize;
    (void)packMethod;
    if ((glyphs == nullptr) || (glyphRecs == nullptr) || (glyphCount <= 0)) {
        TraceLog(LOG_WARNING, "FONT: Provided chars info not valid, returning empty image atlas");
        return Image{};
    }
    Rectangle *recs = static_cast<Rectangle *>(std::calloc(glyphCount, sizeof(Rectangle)));
    if (recs == nullptr) return Image{};
    Image atlas = PackGlyphs(glyphs, glyphCount, std::max(padding, 0), recs, true);
    if (atlas.data == nullptr) {
        std::free(recs);
        return Image{};
    }
    *glyphRecs = recs;
    return atlas;
}

// Bake a TrueType/OpenType font: glyphCount is the number of code points asked for, each
// glyph is padded by 4 pixels in the atlas. A zeroed Font when the data cannot be read.
Font LoadFontFromMemory(const char *fileType, const unsigned char *fileData, int dataSize, int fontSize,
                        int *codepoints, int codepointCount)
{
    Font font{};
    if ((fileType == nullptr) || ((strcasecmp(fileType, ".ttf") != 0) && (strcasecmp(fileType, ".otf") != 0))) {
        TraceLog(LOG_WARNING, "FONT: Data format not supported");
        return font;
    }
    font.baseSize = fontSize;
    font.glyphCount = (codepointCount > 0) ? codepointCount : kDefaultGlyphCount;
    font.glyphs = LoadFontData(fileData, dataSize, fontSize, codepoints, font.glyphCount, FONT_DEFAULT);
    if (font.glyphs == nullptr) {
        TraceLog(LOG_WARNING, "FONT: Failed to load font data");
        return Font{};
    }
    font.glyphPadding = kGlyphPadding;
    font.recs = static_cast<Rectangle *>(std::calloc(font.glyphCount, sizeof(Rectangle)));
    Image atlas =
        (font.recs != nullptr) ? PackGlyphs(font.glyphs, font.glyphCount, kGlyphPadding, font.recs, false) : Image{};
    if (atlas.data == nullptr) {
        UnloadFont(font);
        return Font{};
    }
    if (GpuReady()) {
        // One channel uploaded, sampled as (1, 1, 1, coverage): what the grey+alpha atlas gives
        font.texture.id =
            UploadTexture(atlas.data, atlas.width, atlas.height, PIXELFORMAT_UNCOMPRESSED_GRAYSCALE, 1, true);
        font.texture.width = atlas.width;
        font.texture.height = atlas.height;
        font.texture.mipmaps = 1;
        font.texture.format = PIXELFORMAT_UNCOMPRESSED_GRAY_ALPHA;
    }
    UnloadImage(atlas);
    TraceLog(LOG_INFO, "FONT: Data loaded successfully (%i pixel size | %i glyphs)", font.baseSize, font.glyphCount);
    return font;
}

// Font has glyphs, rectangles and an atlas
bool IsFontValid(Font font)
{
    return (font.baseSize > 0) && (font.glyphCount > 0) && (font.recs != nullptr) && (font.glyphs != nullptr) &&
           (font.texture.id > 0);
}

// Free glyph images and the glyph array of LoadFontData
void UnloadFontData(GlyphInfo *glyphs, int glyphCount)
{
    if (glyphs == nullptr) return;
    ForgetGlyphLookup(glyphs);
    for (int i = 0; i < glyphCount; i++) UnloadImage(glyphs[i].image);
    std::free(glyphs);
}

// Free a font: glyphs, rectangles and atlas
void UnloadFont(Font font)
{
    UnloadFontData(font.glyphs, font.glyphCount);
    UnloadTexture(font.texture);
    std::free(font.recs);
}

//----------------------------------------------------------------------------------
// Measuring and drawing
//----------------------------------------------------------------------------------

// Extra pixels between lines of text
void SetTextLineSpacing(int spacing)
{
    gTextLineSpacing = spacing;
}

// Decode one UTF-8 code point; malformed input gives '?' and a size of 1
int GetCodepointNext(const char *text, int *codepointSize)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    int size = 1, codepoint = '?';
    auto continuation = [&](int i) { return (p[i] & 0xC0) == 0x80; };
    if (p[0] < 0x80)
        codepoint = p[0];
    else if ((p[0] & 0xE0) == 0xC0) {
        if (continuation(1)) {
            codepoint = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
            size = 2;
        }
    } else if ((p[0] & 0xF0) == 0xE0) {
        if (continuation(1) && continuation(2)) {
            codepoint = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            size = 3;
        }
    } else if ((p[0] & 0xF8) == 0xF0) {
        if (continuation(1) && continuation(2) && continuation(3)) {
            codepoint = ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            size = 4;
        }
    }
    if (codepointSize != nullptr) *codepointSize = size;
    return codepoint;
}

// Index of the glyph for a code point; the '?' glyph (or 0) when the font has none
int GetGlyphIndex(Font font, int codepoint)
{
    if (!UsableFont(font)) return 0;
    return LookupGlyph(*TableFor(font), font, codepoint);
}

// Size of text: the widest line's advances scaled, plus spacing between the characters of the
// longest line; one fontSize of height plus fontSize + line spacing per line feed
Vector2 MeasureTextEx(Font font, const char *text, float fontSize, float spacing)
{
    if ((GpuReady() && (font.texture.id == 0)) || (text == nullptr) || (text[0] == '\0') || !UsableFont(font))
        return Vector2{ 0.0f, 0.0f };
    auto table = TableFor(font);

    float lineWidth = 0.0f, widest = 0.0f, height = fontSize;
    int lineCount = 0, longest = 0;
    for (const char *p = text; *p != '\0';) {
        int size = 0;
        int codepoint = GetCodepointNext(p, &size);
        p += size;
        lineCount++;
        if (codepoint != '\n') {
            int i = LookupGlyph(*table, font, codepoint);
            lineWidth += (font.glyphs[i].advanceX > 0) ? static_cast<float>(font.glyphs[i].advanceX)
                                                       : font.recs[i].width + font.glyphs[i].offsetX;
        } else {
            widest = std::max(widest, lineWidth);
            lineWidth = 0.0f;
            lineCount = 0;
            height += fontSize + static_cast<float>(gTextLineSpacing);
        }
        longest = std::max(longest, lineCount);
    }
    widest = std::max(widest, lineWidth);
    return Vector2{ widest * (fontSize / font.baseSize) + static_cast<float>(longest - 1) * spacing, height };
}

// Draw UTF-8 text with its top-left corner at position
void DrawTextEx(Font font, const char *text, Vector2 position, float fontSize, float spacing, Color tint)
{
    if ((text == nullptr) || (font.texture.id == 0) || !UsableFont(font)) return;
    auto table = TableFor(font);
    const float scale = fontSize / font.baseSize;
    const float invWidth = 1.0f / font.texture.width, invHeight = 1.0f / font.texture.height;

    float offsetX = 0.0f, offsetY = 0.0f;
    for (const char *p = text; *p != '\0';) {
        int size = 0;
        int codepoint = GetCodepointNext(p, &size);
        p += size;
        if (codepoint == '\n') {
            offsetY += fontSize + static_cast<float>(gTextLineSpacing);
            offsetX = 0.0f;
            continue;
        }
        int i = LookupGlyph(*table, font, codepoint);
        if ((codepoint != ' ') && (codepoint != '\t'))
            PushGlyph(font, i, position.x + offsetX, position.y + offsetY, scale, invWidth, invHeight, tint);
        offsetX +=
            ((font.glyphs[i].advanceX == 0) ? font.recs[i].width * scale : font.glyphs[i].advanceX * scale) + spacing;
    }
}

// Draw text rotated by degrees about position, where the text's point `origin` lands
void DrawTextPro(Font font, const char *text, Vector2 position, Vector2 origin, float rotation, float fontSize,
                 float spacing, Color tint)
{
    rlPushMatrix();
    rlTranslatef(position.x, position.y, 0.0f);
    rlRotatef(rotation, 0.0f, 0.0f, 1.0f);
    rlTranslatef(-origin.x, -origin.y, 0.0f);
    DrawTextEx(font, text, Vector2{ 0.0f, 0.0f }, fontSize, spacing, tint);
    rlPopMatrix();
}

// Draw one glyph with the top of its line at position
void DrawTextCodepoint(Font font, int codepoint, Vector2 position, float fontSize, Color tint)
{
    if ((font.texture.id == 0) || !UsableFont(font)) return;
    int i = GetGlyphIndex(font, codepoint);
    PushGlyph(font, i, position.x, position.y, fontSize / font.baseSize, 1.0f / font.texture.width,
              1.0f / font.texture.height, tint);
}
