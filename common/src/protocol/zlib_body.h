// zlib streams (RFC 1950) of the two compressed packet bodies.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace common::protocol {

// Inflated bodies larger than this are refused: a few KiB of deflate data must
// not be able to claim gigabytes.
inline constexpr size_t kMaxInflatedBytes = 256u << 20;

struct InflateResult {
    std::optional<std::vector<uint8_t>> bytes;
    std::string error;
};
// Inflates a whole zlib stream through a 32 KiB working buffer.
InflateResult inflate_zlib(std::span<const uint8_t> stream, size_t max_out = kMaxInflatedBytes);
std::vector<uint8_t> deflate_zlib(std::span<const uint8_t> bytes, int level = 6);

}  // namespace common::protocol
