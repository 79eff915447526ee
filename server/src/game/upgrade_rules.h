// Raising a deck card's rarity with gold: the chance, and which cards may rise.
#pragma once

#include "model/card.h"

#include <cstdint>
#include <optional>

namespace server::game {

using common::model::Card;
using common::model::Rarity;

// The rarity one step up; nothing above Legendary.
std::optional<Rarity> next_rarity(Rarity r);

// Whether placing gold on this card (of the catalogue) at rarity `r` can do
// anything: not at Legendary, and not for the kinds rarity does not scale.
bool can_rise(const Card& card, Rarity r);

// Percent, 0 to 90, to one decimal (what the player sees is what is rolled):
// 100·g / (g + c), c = 400 / 1500 / 6000 for Normal / Rare / Epic, times
// (1 + tier/4). 0 for g ≤ 0 and for a card that cannot rise.
float upgrade_chance(const Card& card, Rarity r, int64_t gold);

}  // namespace server::game
