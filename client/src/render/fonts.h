#pragma once

// The fonts every text is drawn with: the faces "play" and "play-bold" at each
// even size from 6 to 90, named "play-24", "play-bold-64" and so on.
//
// Baking 86 fonts of 1295 glyphs is most of the start-up time, so the glyphs
// are rasterised and packed on worker threads (CPU only) while the window's
// thread uploads each finished atlas, in the fonts' order.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "raylib.h"

namespace client::renderer {

// Basic Latin, Latin-1, Latin Extended-A and B, Greek, Greek Extended,
// Cyrillic and General Punctuation: 1295 code points in baking order.
std::vector<int> font_codepoints();

struct FontSpec {
    std::string key;  // "{family}-{size}"
    std::span<const unsigned char> ttf;
    int size = 0;
};

// "play" then "play-bold", each at 6, 8, ..., 90.
std::vector<FontSpec> font_specs();

// A font rasterised and packed, not yet on the GPU.
struct BakedFont {
    int size = 0;
    int glyph_count = 0;  // 0 when the face could not be read
    GlyphInfo* glyphs = nullptr;
    Rectangle* recs = nullptr;
    Image atlas{};
};

// Rasterises and packs one font; needs no window and may run on any thread.
BakedFont bake_font(const FontSpec& spec, std::span<const int> codepoints);

// Uploads the atlas (window thread). A font without glyphs or texture stops
// the program.
Font upload_font(BakedFont baked);

// Bakes every spec, spreading the work over the machine's cores, and calls
// `ready(index, baked)` on the calling thread for each font in spec order.
void bake_fonts_in_order(std::span<const FontSpec> specs, std::span<const int> codepoints,
                         const std::function<void(std::size_t, BakedFont&)>& ready);

}  // namespace client::renderer
