// What the administrators' "generate" actions hand out.
#pragma once

#include "content/catalogue.h"
#include "store/player_store.h"

#include <cstdint>
#include <random>
#include <vector>

namespace server::game {

// Upper bounds per request, whatever the client asks for.
inline constexpr uint64_t kMaxGeneratedCards = 1000;
inline constexpr uint64_t kMaxGrantedGold = 1'000'000;
// Nobody holds more gold than this.
inline constexpr int64_t GOLD_CAP = 1'000'000'000'000;

// `count` cards drawn from the listed card types (never the penalty card),
// rarer rarities less often, merged by type and rarity.
std::vector<store::CardStock> random_cards(const content::Catalogue& catalogue, uint64_t count, std::mt19937_64& rng);

}  // namespace server::game
