/*
 * Works out what a finished match gives a player: an Elo rating change, how many crafting items to
 * draw, and which items, drawn by weighted tier from the catalogue and merged into stacks by type.
 */
#include "match/rewards.h"

#include <algorithm>
#include <cmath>

namespace server::match {

namespace {

constexpr int kTiers = 4;

double score_of(Standing s) {
    switch (s) {
    case Standing::Won: return 1.0;
    case Standing::Lost: return 0.0;
    case Standing::Drew: return 0.5;
    }
    // Reached only for a value outside the three standings, which counts as a draw.
    return 0.5;
}

int draw_tier(int shift, std::mt19937_64& rng) {
    std::discrete_distribution<int> weights(kTierWeights.begin(), kTierWeights.end());
    // The weighted index plus one gives tiers 1 to 4; a negative shift counts as none and the sum
    // is capped, so index 2 with shift 3 gives 6, cut to 4.
    return std::min(kTiers, weights(rng) + 1 + std::max(0, shift));
}

}  // namespace

int64_t elo_change(int64_t rating, int64_t opponent, Standing standing, int64_t k) {
    // With equal ratings the expected score is 0.5, so k 32 gives +16 for a win.
    const double expected = 1.0 / (1.0 + std::pow(10.0, static_cast<double>(opponent - rating) / 400.0));
    const auto change = static_cast<int64_t>(std::lround(static_cast<double>(k) * (score_of(standing) - expected)));
    // A loss never takes more than the current rating: at 10 a computed -16 becomes -10, and a
    // rating at or below zero cannot fall.
    return std::max(change, -std::max<int64_t>(rating, 0));
}

size_t items_to_draw(Standing standing, bool played_out, std::mt19937_64& rng) {
    switch (standing) {
    case Standing::Won: return std::uniform_int_distribution<size_t>(1, 3)(rng);
    case Standing::Lost: return played_out ? std::uniform_int_distribution<size_t>(0, 1)(rng) : 0;
    case Standing::Drew: return 1;
    }
    return 0;
}

std::vector<common::model::CraftItemStack> draw_items(const content::Catalogue& catalogue, size_t count, int tier_shift,
                                                      std::mt19937_64& rng) {
    std::array<std::vector<const common::model::CraftItem*>, kTiers + 1> by_tier;
    for (const auto& item : catalogue.items)
        by_tier[static_cast<size_t>(std::clamp<int>(item.tier.value, 1, kTiers))].push_back(&item);

    std::vector<common::model::CraftItemStack> stacks;
    for (size_t i = 0; i < count; ++i) {
        const int wanted = draw_tier(tier_shift, rng);
        const std::vector<const common::model::CraftItem*>* pool = nullptr;
        // An empty wanted tier falls back to the nearest lower tier with items, then to higher
        // ones; with no items at all the stacks gathered so far are returned.
        for (int t = wanted; t >= 1 && !pool; --t)
            if (!by_tier[static_cast<size_t>(t)].empty()) pool = &by_tier[static_cast<size_t>(t)];
        for (int t = wanted + 1; t <= kTiers && !pool; ++t)
            if (!by_tier[static_cast<size_t>(t)].empty()) pool = &by_tier[static_cast<size_t>(t)];
        if (!pool) return stacks;
        const auto& item = *(*pool)[std::uniform_int_distribution<size_t>(0, pool->size() - 1)(rng)];
        auto same = std::find_if(stacks.begin(), stacks.end(), [&](const auto& s) { return s.item.ty == item.ty; });
        if (same != stacks.end())
            ++same->num;
        else
            stacks.push_back({item, 1});
    }
    return stacks;
}

}  // namespace server::match
