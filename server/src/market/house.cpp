/*
 * Derives house prices from the catalogue and draws the house's next good. Item prices come from a
 * tier table. A card's price is 60 per tier step, raised to 150% of its recipe's item prices if
 * that is more, then multiplied by a rarity factor and capped at kMaxPrice. pick_house_good draws
 * a card two times in three when both kinds exist, with weighted rarity. Otherwise it draws an
 * item, with a small random quantity for low tiers.
 */
#include "market/house.h"

#include "market/market_rules.h"

#include <algorithm>
#include <array>

namespace server::market {

namespace {

namespace entry = common::model::market_entry;
using common::model::Rarity;

// Items of a tier cost about three of the tier below, which is what their
// recipes take.
constexpr std::array<int64_t, 5> kItemPriceByTier = {10, 15, 45, 135, 400};
constexpr int64_t kCardPricePerTier = 60;
constexpr std::array<int64_t, 4> kRarityFactor = {1, 4, 15, 60};
// A crafted card is worth more than its parts.
constexpr int64_t kRecipeMarkupPercent = 150;

// Clamps a tier into the table, so with size 5, tier 7 uses index 4 and tier −1 uses index 0.
size_t tier_index(int64_t tier, size_t size) {
    return static_cast<size_t>(std::clamp<int64_t>(tier, 0, static_cast<int64_t>(size) - 1));
}

}  // namespace

int64_t item_price(const content::Catalogue& catalogue, std::string_view ty) {
    const auto* item = catalogue.item(ty);
    // An item the catalogue does not know is priced as tier 1, which is 15.
    int64_t tier = item ? item->tier.value : 1;
    return kItemPriceByTier[tier_index(tier, kItemPriceByTier.size())];
}

int64_t card_price(const content::Catalogue& catalogue, std::string_view ty, Rarity rarity) {
    const auto* card = catalogue.card(ty);
    int64_t tier = card ? std::max<int64_t>(card->tier.value, 0) : 0;
    // For example, tier 2 gives 60 × 3 = 180.
    int64_t base = kCardPricePerTier * (tier + 1);
    if (card && card->recipe) {
        int64_t parts = 0;
        for (const auto& [item, count] : card->recipe->ingredients)
            parts += item_price(catalogue, item) * static_cast<int64_t>(std::min<uint64_t>(count, 1000));
        // For example, three tier-2 items at 45 cost 135, and 135 × 150 / 100 = 202 in integer
        // arithmetic, beating the base of 180.
        base = std::max(base, parts * kRecipeMarkupPercent / 100);
    }
    // The factor is taken at the rarity's enum value, and the product is capped at kMaxPrice.
    return std::min(base * kRarityFactor[static_cast<size_t>(rarity)], kMaxPrice);
}

std::optional<HouseGood> pick_house_good(const content::Catalogue& catalogue, std::mt19937_64& rng) {
    std::vector<const content::Card*> cards;
    for (const auto& c : catalogue.cards)
        if (c.listed && c.ty != common::model::kPenaltyCardType) cards.push_back(&c);
    const auto& items = catalogue.items;
    if (cards.empty() && items.empty()) return std::nullopt;

    // Draws 0, 1 or 2 and takes a card on 0 or 1. A catalogue with no items always yields a card,
    // and one with no listed cards always yields an item.
    bool card = items.empty() || (!cards.empty() && std::uniform_int_distribution<int>(0, 2)(rng) < 2);
    if (card) {
        const auto* c = cards[std::uniform_int_distribution<size_t>(0, cards.size() - 1)(rng)];
        // Normal, Rare, Epic, Legendary.
        std::discrete_distribution<int> rarity({60, 25, 12, 3});
        // The weights 60, 25, 12 and 3 out of 100 index kAllRarities.
        Rarity r = common::model::kAllRarities[rarity(rng)];
        return HouseGood{entry::Card{c->ty, r}, 1, card_price(catalogue, c->ty, r)};
    }
    const auto& item = items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(rng)];
    // Items of tier 2 or below come 1 to 5 to a lot; higher tiers come singly.
    uint64_t q = item.tier.value <= 2 ? std::uniform_int_distribution<uint64_t>(1, 5)(rng) : 1;
    // The HouseGood price is for the whole lot: unit price times quantity, capped.
    int64_t price = std::min(item_price(catalogue, item.ty) * static_cast<int64_t>(q), kMaxPrice);
    return HouseGood{entry::Item{item.ty}, q, price};
}

}  // namespace server::market
