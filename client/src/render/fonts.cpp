/*
 * Describes every font the client can draw with and turns one description into a GPU font on
 * request. font_specs pairs each embedded face with each even size, and font_codepoints lists the
 * characters to bake; FontBook::standard files the specs by key together with that list.
 * FontBook::bake looks a name up, runs bake_font then upload_font, and logs the time taken.
 * load_fonts only builds the book, so nothing is rasterised at start-up.
 */
#include "render/fonts.h"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "log/log.h"
#include "log_targets.h"
#include "render/embedded.h"
#include "render/renderer.h"
#include "util/fatal.h"

namespace client::renderer {

namespace {

// What raylib pads TrueType glyphs with in an atlas, and its simple row packing.
constexpr int kGlyphPadding = 4;
constexpr int kPackRows = 0;

constexpr int kSmallestSize = 6;
constexpr int kLargestSize = 90;

struct CodepointRange {
    int first;
    int last;
};
// The ranges are inclusive and are appended in this order rather than by value; their sizes, 95 +
// 96 + 336 + 144 + 256 + 256 + 112, make the 1295 code points.
constexpr CodepointRange kCodepointRanges[] = {
    {32, 126}, {160, 255}, {256, 591}, {880, 1023}, {7936, 8191}, {1024, 1279}, {8192, 8303},
};

}  // namespace

std::vector<int> font_codepoints() {
    std::vector<int> codepoints;
    for (const auto [first, last] : kCodepointRanges) {
        for (int codepoint = first; codepoint <= last; ++codepoint) codepoints.push_back(codepoint);
    }
    return codepoints;
}

std::vector<FontSpec> font_specs() {
    const std::pair<std::string_view, std::span<const unsigned char>> families[] = {
        {"play", embedded::play_regular_ttf()},
        {"play-bold", embedded::play_bold_ttf()},
    };
    std::vector<FontSpec> specs;
    for (const auto& [family, ttf] : families) {
        // Sizes 6, 8, ..., 90 give 43 fonts per face, so 86 for the two faces.
        for (int size = kSmallestSize; size <= kLargestSize; size += 2) {
            specs.push_back({fmt::format("{}-{}", family, size), ttf, size});
        }
    }
    return specs;
}

BakedFont bake_font(const FontSpec& spec, std::span<const int> codepoints) {
    BakedFont baked;
    baked.size = spec.size;
    const int count = static_cast<int>(codepoints.size());
    // raylib takes the list as non-const but only reads it.
    baked.glyphs = LoadFontData(spec.ttf.data(), static_cast<int>(spec.ttf.size()), spec.size,
                                const_cast<int*>(codepoints.data()), count, FONT_DEFAULT);
    // A face raylib cannot read leaves glyph_count at 0 and no atlas, which upload_font turns into
    // a fatal error.
    if (baked.glyphs == nullptr) return baked;
    baked.glyph_count = count;
    baked.atlas = GenImageFontAtlas(baked.glyphs, &baked.recs, count, spec.size, kGlyphPadding, kPackRows);
    // Text is drawn from the atlas alone; the glyphs' own bitmaps would hold
    // as much memory again.
    for (int i = 0; i < count; ++i) {
        UnloadImage(baked.glyphs[i].image);
        baked.glyphs[i].image = Image{};
    }
    return baked;
}

Font upload_font(BakedFont baked) {
    Font font{};
    font.baseSize = baked.size;
    font.glyphCount = baked.glyph_count;
    font.glyphPadding = kGlyphPadding;
    // The Font takes over the glyph and rectangle arrays the bake allocated; only the atlas image
    // is freed here, once it has become a texture.
    font.glyphs = baked.glyphs;
    font.recs = baked.recs;
    if (baked.atlas.data != nullptr) {
        font.texture = LoadTextureFromImage(baked.atlas);
        UnloadImage(baked.atlas);
    }
    if (font.glyphCount == 0 || font.texture.id == 0) {
        common::fatal("assertion failed: font.glyphCount > 0 && font.texture.id > 0");
    }
    return font;
}

FontBook FontBook::standard() {
    FontBook book;
    for (FontSpec& spec : font_specs()) {
        // The key is copied first because the spec, key included, is moved into the map on the
        // next line.
        std::string key = spec.key;
        book.specs_.insert_or_assign(std::move(key), std::move(spec));
    }
    book.codepoints_ = font_codepoints();
    return book;
}

std::optional<Font> FontBook::bake(std::string_view name) const {
    // The transparent comparator of specs_ lets a string_view find a std::string key without
    // building a string.
    const auto spec = specs_.find(name);
    if (spec == specs_.end()) return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    const Font font = upload_font(bake_font(spec->second, codepoints_));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    common::log::debug(kTarget, "Font {} baked in {:.2f}ms", spec->first, took.count());
    return font;
}

void RlBackend::load_fonts() {
    const auto start = std::chrono::steady_clock::now();
    font_book_ = FontBook::standard();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    common::log::info(kTarget, "Fonts loaded in {}ms", elapsed.count());
}

}  // namespace client::renderer
