/*
 * Gives out `count` cards of types picked uniformly from the listed types other than the penalty
 * card, or from every non-penalty type when none is listed, with each rarity drawn at weights
 * 60:25:10:5. The draws are tallied in a map keyed by type and rarity, so the result holds one
 * stock per pair, in key order. An empty pool or a `count` of 0 gives an empty result.
 */
#include "game/admin_grants.h"

#include <map>

namespace server::game {

std::vector<store::CardStock> random_cards(const content::Catalogue& catalogue, uint64_t count, std::mt19937_64& rng) {
    std::vector<const content::Card*> pool;
    for (const auto& card : catalogue.cards)
        if (card.listed && card.ty != common::model::kPenaltyCardType) pool.push_back(&card);
    if (pool.empty())
        for (const auto& card : catalogue.cards)
            if (card.ty != common::model::kPenaltyCardType) pool.push_back(&card);
    if (pool.empty()) return {};

    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    // Normal, Rare, Epic, Legendary.
    std::discrete_distribution<int> rarity({60, 25, 10, 5});
    std::map<std::pair<std::string, content::Rarity>, uint64_t> drawn;
    // Each draw takes one type index and one rarity index from the same generator, in that order.
    for (uint64_t i = 0; i < count; ++i) ++drawn[{pool[pick(rng)]->ty, common::model::kAllRarities[rarity(rng)]}];

    std::vector<store::CardStock> out;
    out.reserve(drawn.size());
    for (const auto& [key, n] : drawn) out.push_back({key.first, key.second, n});
    return out;
}

}  // namespace server::game
