/*
 * Turns decks into the cards a match is played with: a stored battle deck is expanded stock by
 * stock, and a random deck is drawn from the catalogue's listed cards. Every card is a copy of its
 * catalogue entry with the rarity set on the copy, so the catalogue itself is never changed.
 */
#include "match/decks.h"

#include <stdexcept>

namespace server::match {

namespace {

bool is_hero(const Card& c) { return c.kinds.contains(common::model::CardKind::Hero); }

// Callers pass only non-empty lists: `plain` is checked before any draw, and `heroes` before its
// one pick.
const Card& pick(const std::vector<const Card*>& from, std::mt19937_64& rng) {
    return *from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

Card at_rarity(const Card& c, Rarity rarity) {
    Card out = c;
    out.rarity = rarity;
    return out;
}

}  // namespace

std::optional<std::vector<Card>> battle_deck(const std::vector<store::CardStock>& deck,
                                             const content::Catalogue& catalogue) {
    uint64_t total = 0;
    for (const auto& stock : deck) total += stock.count;
    // Counts are summed before any type is looked up, so a deck of the wrong size is refused even
    // when all its types exist.
    if (total != content::kDeckSize) return std::nullopt;
    std::vector<Card> cards;
    cards.reserve(content::kDeckSize);
    for (const auto& stock : deck) {
        const Card* known = catalogue.card(stock.ty);
        if (!known) return std::nullopt;
        for (uint64_t i = 0; i < stock.count; ++i) cards.push_back(at_rarity(*known, stock.rarity));
    }
    return cards;
}

std::vector<Card> random_deck(const content::Catalogue& catalogue, Rarity rarity, std::mt19937_64& rng) {
    std::vector<const Card*> plain;
    std::vector<const Card*> heroes;
    for (const Card& c : catalogue.cards) {
        if (!c.listed || c.ty == common::model::kPenaltyCardType) continue;
        (is_hero(c) ? heroes : plain).push_back(&c);
    }
    if (plain.empty()) throw std::runtime_error("the catalogue has no listed card for a random deck");
    std::vector<Card> deck;
    deck.reserve(content::kDeckSize);
    for (uint64_t i = 0; i < content::kDeckSize; ++i) deck.push_back(at_rarity(pick(plain, rng), rarity));
    // At most one hero ends up in the deck, at a random position, overwriting the plain card drawn
    // there.
    if (!heroes.empty()) {
        const size_t replaced = std::uniform_int_distribution<size_t>(0, deck.size() - 1)(rng);
        deck[replaced] = at_rarity(pick(heroes, rng), rarity);
    }
    return deck;
}

}  // namespace server::match
