// The decks a match is played with: a player's battle deck from the store,
// or a random one (random-deck searches, and every bot).
#pragma once

#include "content/catalogue.h"
#include "store/player_store.h"

#include <optional>
#include <random>
#include <vector>

namespace server::match {

using common::model::Card;
using common::model::Rarity;

// The battle deck as the cards of a match, or nothing when it cannot be
// played: not exactly kDeckSize cards, or a type the catalogue no longer has.
std::optional<std::vector<Card>> battle_deck(const std::vector<store::CardStock>& deck,
                                             const content::Catalogue& catalogue);

// kDeckSize cards drawn uniformly, with repeats, from the listed types that
// are neither the penalty card nor heroes, one of them then replaced by a
// random listed hero (when the catalogue has one); all at `rarity`. Throws
// std::runtime_error when the catalogue has no card to draw.
std::vector<Card> random_deck(const content::Catalogue& catalogue, Rarity rarity, std::mt19937_64& rng);

}  // namespace server::match
