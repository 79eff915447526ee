#pragma once

// The fonts every text is drawn with: the faces "play" and "play-bold" at each
// even size from 6 to 90, named "play-24", "play-bold-64" and so on.
//
// A screen draws with a handful of the 86, so none is baked at start-up: the
// font book knows every name, and a font is rasterised, packed and uploaded
// the first time the renderer measures or draws with it (a few milliseconds,
// up to about 10 for the largest sizes).

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Every font the renderer can draw with, by name, and how to make it.
class FontBook {
  public:
    FontBook() = default;  // knows no font
    // The 86 fonts of font_specs() over the code points of font_codepoints().
    static FontBook standard();

    bool knows(std::string_view name) const { return specs_.contains(name); }
    std::size_t size() const { return specs_.size(); }

    // Bakes and uploads the named font (window thread); nothing for a name it
    // does not know.
    std::optional<Font> bake(std::string_view name) const;

  private:
    std::map<std::string, FontSpec, std::less<>> specs_;
    std::vector<int> codepoints_;
};

}  // namespace client::renderer
