#include "util/utf8.h"

#include <cstdint>
#include <cstring>

namespace common {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// Length of the well-formed multi-byte sequence starting at `p` (lead byte
// >= 0x80), or 0 when it is malformed. The allowed second-byte ranges are
// what rule out overlong forms, surrogates and code points past U+10FFFF.
std::size_t sequence_length(const unsigned char* p, std::size_t remaining) noexcept {
    const unsigned char lead = p[0];
    std::size_t length = 0;
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_min = 0xA0;  // below would be overlong
        if (lead == 0xED) second_max = 0x9F;  // above would be a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_min = 0x90;  // below would be overlong
        if (lead == 0xF4) second_max = 0x8F;  // above would pass U+10FFFF
    } else {
        return 0;  // stray continuation byte, C0/C1 overlong lead, or F5..FF
    }
    if (remaining < length) return 0;
    if (p[1] < second_min || p[1] > second_max) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(p[i])) return 0;
    }
    return length;
}

}  // namespace

bool is_valid_utf8(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t remaining = text.size();
    while (remaining > 0) {
        if (remaining >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, sizeof chunk);
            if ((chunk & kHighBits) == 0) {
                p += 8;
                remaining -= 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            --remaining;
            continue;
        }
        const std::size_t length = sequence_length(p, remaining);
        if (length == 0) return false;
        p += length;
        remaining -= length;
    }
    return true;
}

}  // namespace common
