/*
 * Compares colours by their worst channel difference, and counts the pixels of a rectangle that
 * lie near a colour or that changed against a second picture, with the rectangle clipped to the
 * pictures. It also saves RGBA bytes as a PNG through a copy of the stb writer that is private to
 * this file.
 */
#include "picture.h"

#include <algorithm>
#include <cstdlib>

// Only this file writes PNGs: a private copy of the writer.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace test_support {

int channel_distance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    // Shifts 0, 8 and 16 pick blue, green and red, and the top byte is ignored; for example,
    // 0x102030 against 0x1A2028 gives differences 8, 0 and 10, so the result is 10.
    for (int shift : {0, 8, 16}) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
        worst = std::max(worst, d);
    }
    return worst;
}

int Picture::count_colour(Rect area, std::uint32_t rgb, int tolerance) const {
    int count = 0;
    // The area is clipped to the picture, so a rectangle past an edge counts only its overlap, and
    // one wholly outside counts 0.
    for (int y = std::max(0, area.y); y < std::min(height, area.y + area.h); ++y) {
        for (int x = std::max(0, area.x); x < std::min(width, area.x + area.w); ++x) {
            if (channel_distance(at(x, y), rgb) <= tolerance) ++count;
        }
    }
    return count;
}

int Picture::count_changed(const Picture& other, Rect area, int tolerance) const {
    int count = 0;
    // Clipped to the smaller of the two pictures, so pixels outside either one are never counted
    // as changed.
    for (int y = std::max(0, area.y); y < std::min({height, other.height, area.y + area.h}); ++y) {
        for (int x = std::max(0, area.x); x < std::min({width, other.width, area.x + area.w}); ++x) {
            if (channel_distance(at(x, y), other.at(x, y)) > tolerance) ++count;
        }
    }
    return count;
}

bool write_png(const std::filesystem::path& file, int width, int height, const void* rgba) {
    // Rows are packed at width * 4 bytes, and stb returns 0 when the write fails.
    return stbi_write_png(file.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace test_support
