/*
 * Writes items or gold for one player straight into the server's database file, each under the
 * database's mutex and inside one committed transaction, and builds card collections from (type,
 * rarity, count) lists, among them the starter deck and backpack that new accounts in the test
 * assets hold.
 */
#include "economy_fixture.h"

#include "store/database.h"
#include "store/inventory_rows.h"

namespace server::testing {

void EconomyTest::give_items(const std::string& pid, const std::string& ty, uint64_t n) {
    store::Database db(db_file());
    // The guard is declared before the transaction, so the lock is held until the transaction
    // object is destroyed, after the commit.
    std::lock_guard lock(db.mutex());
    store::Transaction tx(db);
    store::rows::put_items(db, pid, ty, n);
    tx.commit();
}

void EconomyTest::give_gold(const std::string& pid, int64_t n) {
    store::Database db(db_file());
    std::lock_guard lock(db.mutex());
    store::Transaction tx(db);
    store::rows::credit_gold(db, pid, n, INT64_MAX);
    tx.commit();
}

InventoryCardCollection stock(std::initializer_list<std::tuple<const char*, Rarity, uint64_t>> cards) {
    InventoryCardCollection c;
    for (const auto& [ty, rarity, n] : cards) c.add(ty, rarity, n);
    return c;
}

InventoryCardCollection starter_deck() {
    // 10 + 8 + 8 + 6 = 32 cards, the full deck that the inventory tests count on when a 33rd card
    // is refused.
    return stock({{"Footman", Rarity::Normal, 10},
                  {"Imp", Rarity::Normal, 8},
                  {"Skeleton", Rarity::Normal, 8},
                  {"Necromancer", Rarity::Normal, 6}});
}

InventoryCardCollection starter_backpack() { return stock({{"Warlord", Rarity::Rare, 1}}); }

}  // namespace server::testing
