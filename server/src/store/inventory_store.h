// The changes a player makes to their own inventory: deck moves, crafting
// and upgrades. Each is one transaction: it happens whole or not at all.
#pragma once

#include "store/database.h"
#include "store/inventory_rows.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::store {

enum class MoveOutcome { Moved, NoCard, DeckFull };
enum class CraftOutcome { Crafted, MissingItems };
enum class UpgradeOutcome { Raised, Failed, NoCard, NoGold };

struct UpgradeResult {
    UpgradeOutcome outcome = UpgradeOutcome::NoCard;
    int64_t gold = 0;  // what the player has left, when gold was spent
};

class InventoryStore {
  public:
    explicit InventoryStore(Database& db) : db_(db) {}

    bool holds(std::string_view pid, Place place, std::string_view ty, Rarity rarity);

    // One card of that type and rarity from one place to the other. The deck
    // takes no card beyond `deck_limit`.
    MoveOutcome move_card(std::string_view pid, std::string_view ty, Rarity rarity, Place to, uint64_t deck_limit,
                          int64_t now);
    // Every deck card to the backpack; how many moved.
    uint64_t clear_deck(std::string_view pid, int64_t now);
    // Takes the ingredients and adds one Normal card of `ty` to the backpack.
    CraftOutcome craft(std::string_view pid, std::string_view ty,
                       const std::vector<std::pair<std::string, uint64_t>>& ingredients, int64_t now);
    // Spends `amount` gold on a deck card of that type and rarity; when
    // `raised`, the card becomes `to`. Nothing changes unless the card is in
    // the deck and the gold is there.
    UpgradeResult upgrade(std::string_view pid, std::string_view ty, Rarity from, Rarity to, int64_t amount,
                          bool raised, int64_t now);

  private:
    Database& db_;
};

}  // namespace server::store
