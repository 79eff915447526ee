#include "render/fonts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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
constexpr CodepointRange kCodepointRanges[] = {
    {32, 126}, {160, 255}, {256, 591}, {880, 1023}, {7936, 8191}, {1024, 1279}, {8192, 8303},
};

// The per-job slots of bake_fonts_in_order.
class BakeQueue {
public:
    BakeQueue(std::span<const FontSpec> specs, std::span<const int> codepoints)
        : specs_(specs), codepoints_(codepoints), done_(specs.size()) {}

    // Bakes the next unclaimed font; false when every font is claimed.
    bool bake_next() {
        const std::size_t index = next_.fetch_add(1);
        if (index >= specs_.size()) return false;
        BakedFont baked = bake_font(specs_[index], codepoints_);
        {
            std::lock_guard lock(mutex_);
            done_[index] = baked;
        }
        finished_.notify_all();
        return true;
    }

    // Font `index` once baked; helps with the remaining fonts while waiting.
    BakedFont take(std::size_t index) {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (done_[index]) return *std::exchange(done_[index], std::nullopt);
            }
            if (!bake_next()) break;
        }
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return done_[index].has_value(); });
        return *std::exchange(done_[index], std::nullopt);
    }

private:
    std::span<const FontSpec> specs_;
    std::span<const int> codepoints_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<std::optional<BakedFont>> done_;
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

void bake_fonts_in_order(std::span<const FontSpec> specs, std::span<const int> codepoints,
                         const std::function<void(std::size_t, BakedFont&)>& ready) {
    BakeQueue queue(specs, codepoints);
    // The calling thread bakes too whenever the next font is not ready yet.
    const unsigned helpers = std::max(1u, std::thread::hardware_concurrency()) - 1;
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            workers.emplace_back([&queue] {
                while (queue.bake_next()) {
                }
            });
        } catch (const std::system_error&) {
            break;  // fewer helpers only make it slower
        }
    }
    for (std::size_t index = 0; index < specs.size(); ++index) {
        BakedFont baked = queue.take(index);
        ready(index, baked);
    }
}

void RlBackend::load_fonts() {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<int> codepoints = font_codepoints();
    const std::vector<FontSpec> specs = font_specs();
    bake_fonts_in_order(specs, codepoints, [&](std::size_t index, BakedFont& baked) {
        Font font = upload_font(baked);
        common::log::trace(kTarget, "<< {}", specs[index].key);
        fonts.insert_or_assign(specs[index].key, font);
    });
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    common::log::info(kTarget, "Fonts loaded in {}ms", elapsed.count());
}

}  // namespace client::renderer
