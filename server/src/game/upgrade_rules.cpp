/*
 * Steps a rarity up and works out the chance that gold raises a card, for a card that can still
 * rise. The chance is 100·g/(g+c), capped at 90, where c grows with rarity and by a quarter per
 * tier. For example, a Normal card at tier 0 with 400 gold has c = 400 and gets 50.0. A Rare card
 * at tier 2 with 1500 gold has c = 2250 and gets 40.0.
 */
#include "game/upgrade_rules.h"

#include <algorithm>
#include <cmath>

namespace server::game {

namespace {
constexpr double kMaxChance = 90.0;
constexpr double kCostNormal = 400, kCostRare = 1500, kCostEpic = 6000;
}  // namespace

std::optional<Rarity> next_rarity(Rarity r) {
    switch (r) {
    case Rarity::Normal: return Rarity::Rare;
    case Rarity::Rare: return Rarity::Epic;
    case Rarity::Epic: return Rarity::Legendary;
    case Rarity::Legendary: break;
    }
    return std::nullopt;
}

bool can_rise(const Card& card, Rarity r) { return next_rarity(r).has_value() && !card.is_unscaled(); }

float upgrade_chance(const Card& card, Rarity r, int64_t gold) {
    if (gold <= 0 || !can_rise(card, r)) return 0.0f;
    double base = r == Rarity::Normal ? kCostNormal : r == Rarity::Rare ? kCostRare : kCostEpic;
    // A negative tier is treated as 0, so the cost never falls below the base.
    double cost = base * (1.0 + std::max<int>(card.tier.value, 0) / 4.0);
    double g = static_cast<double>(gold);
    double p = std::min(kMaxChance, 100.0 * g / (g + cost));
    // Rounds to one decimal, so 33.333 becomes 33.3.
    return static_cast<float>(std::round(p * 10.0) / 10.0);
}

}  // namespace server::game
