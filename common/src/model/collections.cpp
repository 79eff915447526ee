/*
 * Implements the counted card stock and the crafting item collection. InventoryCardCollection
 * keeps one count per (type, rarity) key and erases a key once it reaches zero.
 * CraftItemCollection keeps stacks in arrival order in a vector, with a per-type quantity map
 * beside it. add updates both structures in step, while remove edits the vector and then rebuilds
 * the map from it.
 */
#include "model/collections.h"

#include <algorithm>

namespace common::model {

uint64_t InventoryCardCollection::total() const {
    uint64_t n = 0;
    for (const auto& [key, count] : cards) n += count;
    return n;
}

uint64_t InventoryCardCollection::count(std::string_view ty, Rarity r) const {
    auto it = cards.find({std::string(ty), r});
    return it == cards.end() ? 0 : it->second;
}

void InventoryCardCollection::add(std::string_view ty, Rarity r, uint64_t n) {
    // Skipping zero keeps any key from being created with a count of 0.
    if (n == 0) return;
    cards[{std::string(ty), r}] += n;
}

uint64_t InventoryCardCollection::remove(std::string_view ty, Rarity r, uint64_t n) {
    auto it = cards.find({std::string(ty), r});
    if (it == cards.end()) return 0;
    // Removal is clamped: taking 5 of 3 removes 3 and erases the key.
    uint64_t taken = std::min(n, it->second);
    it->second -= taken;
    if (it->second == 0) cards.erase(it);
    return taken;
}

void CraftItemCollection::add(CraftItemStack stack) {
    // Stacks match on `ty` only.
    auto it = std::find_if(vec.begin(), vec.end(), [&](const CraftItemStack& s) { return s.item.ty == stack.item.ty; });
    if (it != vec.end()) {
        it->num += stack.num;
        map[stack.item.ty] += stack.num;
        return;
    }
    map.try_emplace(stack.item.ty, stack.num);
    vec.push_back(std::move(stack));
}

void CraftItemCollection::remove(const std::vector<std::pair<std::string, uint64_t>>& items) {
    // No structured binding here: clang before 16 cannot capture one in a lambda.
    for (const auto& item : items) {
        auto it =
            std::find_if(vec.begin(), vec.end(), [&](const CraftItemStack& s) { return s.item.ty == item.first; });
        if (it == vec.end()) continue;
        // Removal clamps at zero; a type not held is ignored, and a type listed twice is
        // subtracted twice.
        it->num -= std::min(item.second, it->num);
    }
    // Stacks emptied above are dropped before the map is rebuilt.
    std::erase_if(vec, [](const CraftItemStack& s) { return s.num == 0; });
    map.clear();
    // try_emplace keeps the first stack per type, matching what add merges into.
    for (const auto& s : vec) map.try_emplace(s.item.ty, s.num);
}

uint64_t CraftItemCollection::quantity(std::string_view ty) const {
    auto it = map.find(std::string(ty));
    return it == map.end() ? 0 : it->second;
}

}  // namespace common::model
