/*
 * Moves match gold and items through the store. take_stakes takes each player's stake and records
 * it in match_stakes; record_result applies a finished match and deletes its stake rows;
 * return_stakes credits back every stake row still present. Each public method holds the database
 * mutex and runs in one transaction committed at its end, so a throw before the commit leaves
 * nothing committed. The helpers below run inside those transactions and take no lock of their
 * own.
 */
#include "store/match_store.h"

#include <algorithm>
#include <limits>

namespace server::store {

namespace {

// SQLite integers are signed 64-bit, so a count above the int64 maximum is stored as that maximum.
int64_t as_count(uint64_t n) {
    return n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                          : static_cast<int64_t>(n);
}

void credit(Database& db, std::string_view pid, int64_t amount, int64_t cap) {
    if (amount <= 0) return;
    // Saturates at cap without forming gold + amount once the sum would pass cap: gold 90, amount
    // 20, cap 100 gives 90 > 80, so gold becomes 100. Zero and negative amounts return early and
    // change nothing.
    db.prepare("UPDATE profiles SET gold = CASE WHEN gold > ?3 - ?2 THEN ?3 ELSE gold + ?2 END WHERE player = ?1")
        .bind_all(pid, amount, cap)
        .run();
}

void put_items(Database& db, std::string_view pid, const std::vector<ItemStock>& items, int64_t now) {
    bool any = false;
    for (const ItemStock& item : items) {
        // Skipped because inventory_items requires count above 0.
        if (item.count == 0) continue;
        any = true;
        // A new item type gets seq one past the player's highest, which inventory() sorts by. An
        // existing type keeps its seq and only grows its count.
        db.prepare("INSERT INTO inventory_items (player, ty, count, seq) "
                   "VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX(seq), 0) + 1 FROM inventory_items WHERE player = ?1)) "
                   "ON CONFLICT (player, ty) DO UPDATE SET count = count + excluded.count")
            .bind_all(pid, item.ty, as_count(item.count))
            .run();
    }
    // The inventory time moves only when at least one item row was written.
    if (any) db.prepare("UPDATE profiles SET inventory_updated = ?2 WHERE player = ?1").bind_all(pid, now).run();
}

}  // namespace

std::vector<TakenStake> MatchStore::take_stakes(std::string_view match, const std::vector<Stake>& stakes, int64_t now) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    std::vector<TakenStake> taken;
    for (const Stake& s : stakes) {
        auto held = db_.prepare("SELECT gold FROM profiles WHERE player = ?1");
        held.bind_all(s.pid);
        if (!held.step()) throw StoreError("no profile for " + s.pid, 0);
        const int64_t gold = held.int64(0);
        // Gold spent elsewhere since the bids were checked: take what is there.
        TakenStake t{std::clamp<int64_t>(s.amount, 0, gold), 0};
        t.gold = gold - t.amount;
        db_.prepare("UPDATE profiles SET gold = ?2 WHERE player = ?1").bind_all(s.pid, t.gold).run();
        // A second stake for the same player in one match conflicts with the (match, player)
        // primary key.
        db_.prepare("INSERT INTO match_stakes (match, player, stake, taken_at) VALUES (?1, ?2, ?3, ?4)")
            .bind_all(match, s.pid, t.amount, now)
            .run();
        taken.push_back(t);
    }
    tx.commit();
    return taken;
}

void MatchStore::record_result(std::string_view match, const std::vector<MatchResult>& results, int64_t now,
                               int64_t gold_cap) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    for (const MatchResult& r : results) {
        auto st = db_.prepare("UPDATE profiles SET rating = MAX(0, rating + ?2), games = games + 1, "
                              "wins = wins + ?3, loses = loses + ?4 WHERE player = ?1 RETURNING player");
        st.bind_all(r.pid, r.rating_change, int64_t{r.won}, int64_t{r.lost});
        // A missing profile throws before the commit, so no player of the match is changed.
        if (!st.step()) throw StoreError("no profile for " + r.pid, 0);
        st.run();
        credit(db_, r.pid, r.gold, gold_cap);
        put_items(db_, r.pid, r.items, now);
    }
    // Deleting the rows here, in the same transaction as the payouts, keeps return_stakes from
    // paying this match's stakes again.
    db_.prepare("DELETE FROM match_stakes WHERE match = ?1").bind_all(match).run();
    tx.commit();
}

std::vector<ReturnedStake> MatchStore::return_stakes(int64_t gold_cap) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    std::vector<ReturnedStake> returned;
    {
        // Every row is read in its own scope before any credit runs, in the order the stakes were
        // taken.
        auto st = db_.prepare("SELECT match, player, stake FROM match_stakes ORDER BY taken_at, match, player");
        while (st.step()) returned.push_back({st.text(0), st.text(1), st.int64(2)});
    }
    // Zero stakes are listed in the result but credit nothing.
    for (const ReturnedStake& r : returned) credit(db_, r.pid, r.amount, gold_cap);
    db_.exec("DELETE FROM match_stakes");
    tx.commit();
    return returned;
}

}  // namespace server::store
