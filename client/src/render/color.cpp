/*
 * Parses "#rrggbb" colour texts and maps rarities to fixed colours; a malformed text ends the
 * program through the util/fatal helpers.
 */
#include "render/color.h"

#include <charconv>
#include <string>

#include <fmt/format.h>

#include "util/fatal.h"

namespace client::color {

namespace {

constexpr std::string_view kTarget = "client::color";

unsigned char hex_pair(std::string_view digits, std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Both characters must parse and both must be consumed, so "0g" or a single digit fails, while
    // "dd" gives 221.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.size() != 2) {
        common::fatal(fmt::format("Invalid hex colour {:?}", text));
    }
    return static_cast<unsigned char>(value);
}

}  // namespace

Color from_hex(std::string_view text) {
    // The position of the first character that is not '#' equals the number of leading hashes: 1
    // for "#0070dd", 2 for "##0070dd", and npos for "" or "###", which leaves digits empty.
    const std::size_t hashes = text.find_first_not_of('#');
    const std::string_view digits = text.substr(hashes == std::string_view::npos ? text.size() : hashes);
    if (hashes != 1) {
        common::exit_with_error(kTarget, fmt::format("Incorrect input hex {}", digits));
    }
    if (digits.size() != 6) common::fatal(fmt::format("Invalid hex colour {:?}", text));
    return {hex_pair(digits.substr(0, 2), text), hex_pair(digits.substr(2, 2), text),
            hex_pair(digits.substr(4, 2), text), 255};
}

Color rarity_color(common::model::Rarity rarity) {
    using common::model::Rarity;
    switch (rarity) {
    case Rarity::Rare: return {0, 112, 221, 255};
    case Rarity::Epic: return {163, 53, 238, 255};
    case Rarity::Legendary: return {255, 128, 0, 255};
    case Rarity::Normal: break;
    }
    // Normal, and any value the switch does not list, falls through to this grey.
    return {57, 57, 66, 255};
}

}  // namespace client::color
