// The client's font set-up: Play from fonts-play and the client's code point list.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform_test {

// A missing or unreadable file gives an empty vector rather than an error, so callers must check
// for emptiness, as the glyph test does.
inline std::vector<unsigned char> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<unsigned char> PlayRegular()
{
    return ReadBytes(PLAY_FONT_DIR "/Play-Regular.ttf");
}

// 32, 33-126, 160-255, 256-591, 880-1023, 7936-8191, 1024-1279, 8192-8303 (1295 code points)
inline std::vector<int> ClientCodepoints()
{
    std::vector<int> codepoints{ 32 };
    const int ranges[][2] = { { 33, 126 },    { 160, 255 },   { 256, 591 },  { 880, 1023 },
                              { 7936, 8191 }, { 1024, 1279 }, { 8192, 8303 } };
    // Ranges are appended in the listed order, so 1024-1279 follows 7936-8191 and the result is
    // not sorted by code point.
    for (const auto &range : ranges)
        for (int c = range[0]; c <= range[1]; c++) codepoints.push_back(c);
    return codepoints;
}

}  // namespace platform_test
