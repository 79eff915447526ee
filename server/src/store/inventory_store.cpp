/*
 * Each operation takes the database mutex, opens a Transaction and composes row helpers. Any early
 * return leaves the transaction uncommitted, so its destructor rolls back whatever was already
 * taken. Every change that moves or creates cards stamps the inventory with the caller's now.
 */
#include "store/inventory_store.h"

namespace server::store {

bool InventoryStore::holds(std::string_view pid, Place place, std::string_view ty, Rarity rarity) {
    std::lock_guard lock(db_.mutex());
    return rows::count_cards(db_, pid, place, ty, rarity) > 0;
}

MoveOutcome InventoryStore::move_card(std::string_view pid, std::string_view ty, Rarity rarity, Place to,
                                      uint64_t deck_limit, int64_t now) {
    // A move always comes from the opposite place.
    Place from = to == Place::Deck ? Place::Backpack : Place::Deck;
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    if (!rows::take_cards(db_, pid, from, ty, rarity, 1)) return MoveOutcome::NoCard;
    // The card came from the backpack, so this deck count excludes it. A full deck returns, and
    // the take is rolled back; deck_limit 0 refuses every move into the deck.
    if (to == Place::Deck && rows::count_cards(db_, pid, Place::Deck) >= deck_limit) return MoveOutcome::DeckFull;
    rows::put_cards(db_, pid, to, ty, rarity, 1);
    rows::touch_inventory(db_, pid, now);
    tx.commit();
    return MoveOutcome::Moved;
}

uint64_t InventoryStore::clear_deck(std::string_view pid, int64_t now) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    struct Stock {
        std::string ty;
        std::string rarity;
        int64_t count;
    };
    std::vector<Stock> deck;
    {
        // Rows are read into memory in this block, so the SELECT is finalized before the same
        // table is written.
        auto st = db_.prepare("SELECT ty, rarity, count FROM inventory_cards WHERE player = ?1 AND place = 'deck'");
        st.bind_all(pid);
        while (st.step()) deck.push_back({st.text(0), st.text(1), st.int64(2)});
    }
    // An empty deck returns before anything is written or stamped.
    if (deck.empty()) return 0;
    uint64_t moved = 0;
    for (const Stock& s : deck) {
        auto rarity = rows::parse_rarity(s.rarity);
        if (!rarity) continue;  // the CHECK constraint keeps this from happening
        rows::put_cards(db_, pid, Place::Backpack, s.ty, *rarity, static_cast<uint64_t>(s.count));
        moved += static_cast<uint64_t>(s.count);
    }
    db_.prepare("DELETE FROM inventory_cards WHERE player = ?1 AND place = 'deck'").bind_all(pid).run();
    rows::touch_inventory(db_, pid, now);
    tx.commit();
    return moved;
}

CraftOutcome InventoryStore::craft(std::string_view pid, std::string_view ty,
                                   const std::vector<std::pair<std::string, uint64_t>>& ingredients, int64_t now) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    // Ingredients are taken in order; one that is short rolls back those already taken.
    for (const auto& [item, count] : ingredients)
        if (!rows::take_items(db_, pid, item, count)) return CraftOutcome::MissingItems;
    rows::put_cards(db_, pid, Place::Backpack, ty, Rarity::Normal, 1);
    rows::touch_inventory(db_, pid, now);
    tx.commit();
    return CraftOutcome::Crafted;
}

UpgradeResult InventoryStore::upgrade(std::string_view pid, std::string_view ty, Rarity from, Rarity to, int64_t amount,
                                      bool raised, int64_t now) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    if (rows::count_cards(db_, pid, Place::Deck, ty, from) == 0) return {UpgradeOutcome::NoCard, 0};
    // The gold is paid whether or not the upgrade is raised. A failed roll still costs it but
    // leaves the cards and the stamp alone.
    auto gold = rows::pay_gold(db_, pid, amount);
    if (!gold) return {UpgradeOutcome::NoGold, 0};
    if (raised) {
        rows::take_cards(db_, pid, Place::Deck, ty, from, 1);
        rows::put_cards(db_, pid, Place::Deck, ty, to, 1);
        rows::touch_inventory(db_, pid, now);
    }
    tx.commit();
    return {raised ? UpgradeOutcome::Raised : UpgradeOutcome::Failed, *gold};
}

}  // namespace server::store
