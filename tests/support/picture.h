// Pictures of a window for checks that look at pixels: counting the pixels of
// an area near a colour or changed between two pictures, and saving a picture
// as a PNG for a person to look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

struct Rect {
    int x, y, w, h;
};

// The largest difference of red, green and blue between two 0xRRGGBB colours.
int channel_distance(std::uint32_t a, std::uint32_t b);

// Pixels of a window, 0xRRGGBB each.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Pixels in `area` whose colour is within `tolerance` (per channel) of `rgb`.
    int count_colour(Rect area, std::uint32_t rgb, int tolerance = 6) const;
    // Pixels in `area` that differ from `other` by more than `tolerance` in a channel.
    int count_changed(const Picture& other, Rect area, int tolerance = 24) const;
};

// Writes `width` x `height` pixels of four bytes (red, green, blue, alpha),
// row after row, as a PNG file; whether it did.
bool write_png(const std::filesystem::path& file, int width, int height, const void* rgba);

}  // namespace test_support
