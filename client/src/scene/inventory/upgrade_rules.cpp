/*
 * Holds the upgrade window's pure rules: clamping the gold amount after a step button, raising a
 * rarity by one, and formatting the chance without an exponent.
 */
#include "scene/inventory/upgrade_rules.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace client::scene::inventory {

std::int64_t upgrade_amount_after(std::int64_t amount, std::int64_t delta) {
    std::int64_t sum = 0;
    // On overflow the sum is pinned: for example, the maximum minus 10 plus 50 gives the maximum.
    // An amount of 30 minus 50 gives -20, which the max() below lifts to 0.
    if (__builtin_add_overflow(amount, delta, &sum)) {
        sum = delta > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    return std::max<std::int64_t>(sum, 0);
}

common::model::Rarity next_rarity(common::model::Rarity rarity) {
    using common::model::Rarity;
    switch (rarity) {
    case Rarity::Normal: return Rarity::Rare;
    case Rarity::Rare: return Rarity::Epic;
    case Rarity::Epic:
    case Rarity::Legendary: return Rarity::Legendary;
    }
    // Reached only by a value outside the four listed rarities, which is then treated as
    // Legendary.
    return Rarity::Legendary;
}

std::string chance_text(float chance) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, chance, std::chars_format::fixed);
    // If formatting fails, the text falls back to "0".
    if (written.ec != std::errc{}) return "0";
    return {buffer, written.ptr};
}

}  // namespace client::scene::inventory
