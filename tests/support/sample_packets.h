// Sample values of the shared records: one packet of every variant with
// non-trivial contents, and sized records for the benchmarks. Shared by the
// codec tests, the fuzz seed writer and the codec benchmark.
#pragma once

#include "protocol/packet.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace samples {

using namespace common::model;
using namespace common::protocol;

// A card with every field set (effect, trigger, recipe, optional flag, ids);
// `n` varies texts, numbers, the effect variant and the rarity.
Card card(uint64_t n);

// One packet per variant in tag order: all_packets()[i].index() == i. Values
// reach every integer width, negative numbers, fractional floats and
// non-ASCII text.
std::vector<Packet> all_packets();

// A catalogue of `cards` cards and a few craft items.
ServerSettingsMessage settings(size_t cards);
// An inventory of `card_types` (type, rarity) entries split between deck and backpack.
PlayerInventory inventory(size_t card_types);
// `textures` textures of `texture_bytes` bytes each, a few sounds and the
// translations of every language.
AssetsFile assets(size_t textures, size_t texture_bytes);
std::vector<MarketLot> market_lots(size_t n);
// `n` mutations cycling through every variant.
std::vector<GameMutation> mutations(size_t n);

}  // namespace samples
