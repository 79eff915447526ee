#pragma once

// How the inventory screens order cards: the backpack's groups by any of the
// four keys in either direction, the deck by rarity, tier or name, largest
// first. Every sort is stable, so cards with equal keys keep their order.

#include <cstdint>
#include <optional>
#include <vector>

#include "card/render_card.h"
#include "model/collections.h"

namespace client::app {

// The values are those of the backpack's view flag byte 2.
enum class InventorySort : std::uint8_t { Rarity = 0, Quantity = 1, Tier = 2, Name = 3 };

// One face per (type, rarity) of the backpack, with the Ids of its members.
using CardGroup = common::model::CardCollection<card::RenderCard>::Group;

// The backpack's groups in the order of the grouping (the first member's map order).
std::vector<CardGroup> group_cards(const common::model::CardCollection<card::RenderCard>& backpack);

// The sort key a view flag byte names; absent for a value no button sets.
std::optional<InventorySort> inventory_sort_of(std::uint8_t flag);

// Stable sort of the groups by `key`, largest first unless `ascending`.
void sort_groups(std::vector<CardGroup>& groups, InventorySort key, bool ascending);

// Stable sort of deck cards by `key`, largest first. Quantity means nothing
// for single cards and leaves the order alone.
void sort_deck_cards(std::vector<card::RenderCard>& cards, InventorySort key);

}  // namespace client::app
