/*
 * Orders the backpack's card groups and the deck's cards for the inventory screens. group_cards
 * moves each group out of the collection's grouping into a vector, and sort_groups then orders
 * that vector. Both sorts go through compare_cards, which compares by rarity, tier value or name
 * and counts Quantity as a tie.
 */
#include "app/inventory_sort.h"

#include <algorithm>
#include <compare>

namespace client::app {

namespace {

// Names compare byte by byte: std::string's traits compare as unsigned char.
std::strong_ordering compare_cards(const common::model::Card& a, const common::model::Card& b, InventorySort key) {
    switch (key) {
    case InventorySort::Rarity: return a.rarity <=> b.rarity;
    case InventorySort::Tier: return a.tier.value <=> b.tier.value;
    case InventorySort::Name: return a.get_name().compare(b.get_name()) <=> 0;
    case InventorySort::Quantity: break;
    }
    // Quantity reaches this return and compares equal, so stable_sort leaves such cards where they
    // were.
    return std::strong_ordering::equal;
}

}  // namespace

std::vector<CardGroup> group_cards(const common::model::CardCollection<card::RenderCard>& backpack) {
    std::vector<CardGroup> groups;
    for (auto& [key, group] : backpack.group()) groups.push_back(std::move(group));
    return groups;
}

std::optional<InventorySort> inventory_sort_of(std::uint8_t flag) {
    // Name is the largest value, so 0 to 3 map straight onto the enum. For example, 4 gives none,
    // and regroup_cards then leaves the groups in grouping order.
    if (flag > static_cast<std::uint8_t>(InventorySort::Name)) return std::nullopt;
    return static_cast<InventorySort>(flag);
}

void sort_groups(std::vector<CardGroup>& groups, InventorySort key, bool ascending) {
    const auto order = [key](const CardGroup& a, const CardGroup& b) {
        if (key == InventorySort::Quantity) return a.count <=> b.count;
        return compare_cards(a.first.card, b.first.card, key);
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const CardGroup& a, const CardGroup& b) {
        // Strict less or greater keeps this a strict weak ordering. Equal keys give false both
        // ways, so stable_sort keeps them in their prior order.
        return ascending ? order(a, b) < 0 : order(a, b) > 0;
    });
}

void sort_deck_cards(std::vector<card::RenderCard>& cards, InventorySort key) {
    std::stable_sort(cards.begin(), cards.end(), [key](const card::RenderCard& a, const card::RenderCard& b) {
        return compare_cards(a.card, b.card, key) > 0;
    });
}

}  // namespace client::app
