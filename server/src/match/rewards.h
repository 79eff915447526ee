// What a finished match gives each player besides the bank: the rating
// change (Elo) and the craft items they draw.
#pragma once

#include "content/catalogue.h"
#include "model/collections.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace server::match {

enum class Standing : uint8_t { Won, Lost, Drew };

// Elo's K: how far one match moves a rating.
inline constexpr int64_t kEloFactorBetweenPlayers = 32;
inline constexpr int64_t kEloFactorAgainstBot = 16;

// round(k × (score − expected)), half away from zero, where the expected
// score is 1 / (1 + 10^((opponent − rating) / 400)); never below −rating, so
// no rating drops under 0.
int64_t elo_change(int64_t rating, int64_t opponent, Standing standing, int64_t k);

// How many items a player draws: 1–3 for the winner; a loser 0–1, but only
// after a match played out (a surrender or running out of time earns
// nothing, so giving up at once is no way to farm items); 1 on a draw.
size_t items_to_draw(Standing standing, bool played_out, std::mt19937_64& rng);

// Tier weights of a drawn item: tiers 1, 2, 3, 4.
inline constexpr std::array<int, 4> kTierWeights = {70, 20, 8, 2};

// `count` items from the catalogue, each of a tier drawn by kTierWeights and
// moved `tier_shift` tiers up (at most tier 4), then uniformly among that
// tier's items; a tier without items gives the nearest tier below it that
// has some, else the nearest above. Merged into one stack per type, in order
// of first draw. None when the catalogue has no items.
std::vector<common::model::CraftItemStack> draw_items(const content::Catalogue& catalogue, size_t count, int tier_shift,
                                                      std::mt19937_64& rng);

}  // namespace server::match
