/*
 * Reads and writes accounts, profiles and inventories, with cards, items and gold going through
 * the shared rows helpers. Each method holds the database mutex for its whole run. Each write runs
 * in a Transaction that is committed only at its end, so an early return or a throw before the
 * commit leaves nothing committed.
 */
#include "store/player_store.h"

#include "store/inventory_rows.h"

namespace server::store {

using rows::parse_rarity;

std::optional<Account> PlayerStore::find_account(std::string_view id) {
    std::lock_guard lock(db_.mutex());
    auto st = db_.prepare("SELECT id, name, key_hash, created FROM accounts WHERE id = ?1");
    st.bind_all(id);
    if (!st.step()) return std::nullopt;
    return Account{st.text(0), st.text(1), st.text(2), st.int64(3)};
}

bool PlayerStore::name_taken(std::string_view name) {
    std::lock_guard lock(db_.mutex());
    // accounts.name is declared COLLATE NOCASE, so this match ignores ASCII case.
    auto st = db_.prepare("SELECT 1 FROM accounts WHERE name = ?1");
    st.bind_all(name);
    return st.step();
}

CreateOutcome PlayerStore::create_account(const NewAccount& a) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    {
        // Both checks run under the lock and inside the transaction that inserts, so no other
        // writer through this mutex can take the id or the name in between. When both are taken,
        // IdTaken is reported.
        auto st = db_.prepare("SELECT 1 FROM accounts WHERE id = ?1");
        st.bind_all(a.id);
        if (st.step()) return CreateOutcome::IdTaken;
    }
    {
        auto st = db_.prepare("SELECT 1 FROM accounts WHERE name = ?1");
        st.bind_all(a.name);
        if (st.step()) return CreateOutcome::NameTaken;
    }
    db_.prepare("INSERT INTO accounts (id, name, key_hash, created) VALUES (?1, ?2, ?3, ?4)")
        .bind_all(a.id, a.name, a.key_hash, a.now)
        .run();
    // games, wins, loses and last_poor_bonus start at their column default of 0.
    db_.prepare("INSERT INTO profiles (player, gold, rating, inventory_updated) VALUES (?1, ?2, ?3, ?4)")
        .bind_all(a.id, a.gold, a.rating, a.now)
        .run();
    for (const CardStock& c : a.deck) rows::put_cards(db_, a.id, Place::Deck, c.ty, c.rarity, c.count);
    for (const CardStock& c : a.backpack) rows::put_cards(db_, a.id, Place::Backpack, c.ty, c.rarity, c.count);
    for (const ItemStock& item : a.items) rows::put_items(db_, a.id, item.ty, item.count);
    tx.commit();
    return CreateOutcome::Created;
}

std::optional<ProfileRow> PlayerStore::profile(std::string_view id) {
    std::lock_guard lock(db_.mutex());
    auto st = db_.prepare(
        "SELECT a.id, a.name, p.gold, p.rating, p.games, p.wins, p.loses, p.last_poor_bonus, p.inventory_updated "
        "FROM accounts a JOIN profiles p ON p.player = a.id WHERE a.id = ?1");
    st.bind_all(id);
    // The join needs both rows, so an account without a profile also gives nothing.
    if (!st.step()) return std::nullopt;
    ProfileRow row;
    row.id = st.text(0);
    row.name = st.text(1);
    row.gold = st.int64(2);
    row.rating = st.int64(3);
    // The schema's CHECK constraints keep these counts non-negative, so the casts do not wrap.
    row.games = static_cast<uint64_t>(st.int64(4));
    row.wins = static_cast<uint64_t>(st.int64(5));
    row.loses = static_cast<uint64_t>(st.int64(6));
    row.last_poor_bonus = st.int64(7);
    row.inventory_updated = st.int64(8);
    return row;
}

InventoryRows PlayerStore::inventory(std::string_view id) {
    std::lock_guard lock(db_.mutex());
    InventoryRows out;
    {
        auto st = db_.prepare("SELECT inventory_updated FROM profiles WHERE player = ?1");
        st.bind_all(id);
        // An unknown player yields empty lists and updated 0 rather than an error.
        if (st.step()) out.updated = st.int64(0);
    }
    {
        auto st = db_.prepare("SELECT place, ty, rarity, count FROM inventory_cards WHERE player = ?1 "
                              "ORDER BY place, ty, rarity");
        st.bind_all(id);
        while (st.step()) {
            auto rarity = parse_rarity(st.text(2));
            if (!rarity) continue;  // the CHECK constraint keeps this from happening
            CardStock c{st.text(1), *rarity, static_cast<uint64_t>(st.int64(3))};
            (st.text(0) == "deck" ? out.deck : out.backpack).push_back(std::move(c));
        }
    }
    {
        // seq orders items by when their type first arrived, as InventoryRows promises.
        auto st = db_.prepare("SELECT ty, count FROM inventory_items WHERE player = ?1 ORDER BY seq");
        st.bind_all(id);
        while (st.step()) out.items.push_back({st.text(0), static_cast<uint64_t>(st.int64(1))});
    }
    return out;
}

bool PlayerStore::add_to_backpack(std::string_view id, const std::vector<CardStock>& cards, int64_t now) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    // Returns before any card is written when touch_inventory finds no player, and the uncommitted
    // transaction writes nothing.
    if (!rows::touch_inventory(db_, id, now)) return false;
    for (const CardStock& c : cards) rows::put_cards(db_, id, Place::Backpack, c.ty, c.rarity, c.count);
    tx.commit();
    return true;
}

std::optional<int64_t> PlayerStore::add_gold(std::string_view id, int64_t amount, int64_t cap) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    auto gold = rows::credit_gold(db_, id, amount, cap);
    // Commits only when credit_gold found the player; otherwise its empty result passes through
    // unchanged.
    if (gold) tx.commit();
    return gold;
}

std::vector<LeaderRow> PlayerStore::leaders(size_t limit) {
    std::lock_guard lock(db_.mutex());
    auto st = db_.prepare("SELECT a.name, p.rating FROM profiles p JOIN accounts a ON a.id = p.player "
                          "ORDER BY p.rating DESC, a.name LIMIT ?1");
    // Ties fall to name ascending, under the NOCASE collation of accounts.name.
    st.bind_all(static_cast<int64_t>(limit));
    std::vector<LeaderRow> rows;
    while (st.step()) rows.push_back({st.text(0), st.int64(1)});
    return rows;
}

uint64_t PlayerStore::account_count() {
    std::lock_guard lock(db_.mutex());
    auto st = db_.prepare("SELECT COUNT(*) FROM accounts");
    return st.step() ? static_cast<uint64_t>(st.int64(0)) : 0;
}

}  // namespace server::store
