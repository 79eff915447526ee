/*
 * Implements each inventory change as one or two statements on the caller's connection; none takes
 * the mutex or opens a transaction itself. Place and rarity are stored as text columns, and counts
 * are clamped into signed 64 bits. Each take is written so that a shortfall changes nothing and
 * reports false or nothing.
 */
#include "store/inventory_rows.h"

#include "reflect/reflect.h"

#include <limits>

namespace server::store::rows {

std::string_view place_column(Place place) { return place == Place::Deck ? "deck" : "backpack"; }

std::string_view rarity_column(Rarity rarity) { return common::reflect::enum_name(rarity); }

// A linear search over every rarity by its reflected name; text that matches none gives nothing.
std::optional<Rarity> parse_rarity(std::string_view text) {
    for (Rarity r : common::model::kAllRarities)
        if (common::reflect::enum_name(r) == text) return r;
    return std::nullopt;
}

// Example: 2^64 - 1 becomes 2^63 - 1; anything up to 2^63 - 1 is unchanged.
int64_t as_count(uint64_t n) {
    return n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                          : static_cast<int64_t>(n);
}

bool take_cards(Database& db, std::string_view pid, Place place, std::string_view ty, Rarity rarity, uint64_t n) {
    // Taking none always succeeds without touching the table.
    if (n == 0) return true;
    // Counts stay positive: the last ones take the row with them.
    auto all = db.prepare("DELETE FROM inventory_cards "
                          "WHERE player = ?1 AND place = ?2 AND ty = ?3 AND rarity = ?4 AND count = ?5 RETURNING 1");
    all.bind_all(pid, place_column(place), ty, rarity_column(rarity), as_count(n));
    // With a row of 3: n = 3 deletes it, n = 2 leaves 1 through the UPDATE, and n = 4 matches
    // neither statement, so false. step reports whether RETURNING produced a row, and run then
    // steps the statement to its end.
    bool gone = all.step();
    all.run();
    if (gone) return true;
    auto some = db.prepare("UPDATE inventory_cards SET count = count - ?5 "
                           "WHERE player = ?1 AND place = ?2 AND ty = ?3 AND rarity = ?4 AND count > ?5 RETURNING 1");
    some.bind_all(pid, place_column(place), ty, rarity_column(rarity), as_count(n));
    bool taken = some.step();
    some.run();
    return taken;
}

void put_cards(Database& db, std::string_view pid, Place place, std::string_view ty, Rarity rarity, uint64_t n) {
    // The upsert adds to an existing row for the same player, place, type and rarity, or creates
    // one.
    if (n == 0) return;
    db.prepare("INSERT INTO inventory_cards (player, ty, rarity, place, count) VALUES (?1, ?2, ?3, ?4, ?5) "
               "ON CONFLICT (player, place, ty, rarity) DO UPDATE SET count = count + excluded.count")
        .bind_all(pid, ty, rarity_column(rarity), place_column(place), as_count(n))
        .run();
}

uint64_t count_cards(Database& db, std::string_view pid, Place place) {
    // COALESCE turns the empty sum for a player with no cards there into 0.
    auto st = db.prepare("SELECT COALESCE(SUM(count), 0) FROM inventory_cards WHERE player = ?1 AND place = ?2");
    st.bind_all(pid, place_column(place));
    return st.step() ? static_cast<uint64_t>(st.int64(0)) : 0;
}

uint64_t count_cards(Database& db, std::string_view pid, Place place, std::string_view ty, Rarity rarity) {
    auto st = db.prepare("SELECT count FROM inventory_cards "
                         "WHERE player = ?1 AND place = ?2 AND ty = ?3 AND rarity = ?4");
    st.bind_all(pid, place_column(place), ty, rarity_column(rarity));
    return st.step() ? static_cast<uint64_t>(st.int64(0)) : 0;
}

bool take_items(Database& db, std::string_view pid, std::string_view ty, uint64_t n) {
    if (n == 0) return true;
    // The same two-step take as take_cards: an exact count deletes the stack, and a larger one is
    // reduced.
    auto all = db.prepare("DELETE FROM inventory_items WHERE player = ?1 AND ty = ?2 AND count = ?3 RETURNING 1");
    all.bind_all(pid, ty, as_count(n));
    bool gone = all.step();
    all.run();
    if (gone) return true;
    auto some = db.prepare("UPDATE inventory_items SET count = count - ?3 "
                           "WHERE player = ?1 AND ty = ?2 AND count > ?3 RETURNING 1");
    some.bind_all(pid, ty, as_count(n));
    bool taken = some.step();
    some.run();
    return taken;
}

void put_items(Database& db, std::string_view pid, std::string_view ty, uint64_t n) {
    if (n == 0) return;
    // A new stack's seq is one past the player's highest, or 1 for the first. On conflict only
    // count changes, so an existing stack keeps its place.
    db.prepare("INSERT INTO inventory_items (player, ty, count, seq) "
               "VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX(seq), 0) + 1 FROM inventory_items WHERE player = ?1)) "
               "ON CONFLICT (player, ty) DO UPDATE SET count = count + excluded.count")
        .bind_all(pid, ty, as_count(n))
        .run();
}

bool touch_inventory(Database& db, std::string_view pid, int64_t now) {
    // RETURNING player shows whether a profile row was there to update.
    auto st = db.prepare("UPDATE profiles SET inventory_updated = ?2 WHERE player = ?1 RETURNING player");
    st.bind_all(pid, now);
    bool found = st.step();
    st.run();
    return found;
}

std::optional<int64_t> pay_gold(Database& db, std::string_view pid, int64_t amount) {
    // A negative amount would add gold through the subtraction, so it is refused.
    if (amount < 0) return std::nullopt;
    // The gold >= ?2 condition makes a short balance match no row. With 100 gold, paying 30 leaves
    // 70; paying 130 returns nothing and changes nothing.
    auto st = db.prepare("UPDATE profiles SET gold = gold - ?2 WHERE player = ?1 AND gold >= ?2 RETURNING gold");
    st.bind_all(pid, amount);
    if (!st.step()) return std::nullopt;
    int64_t gold = st.int64(0);
    st.run();
    return gold;
}

std::optional<int64_t> credit_gold(Database& db, std::string_view pid, int64_t amount, int64_t cap) {
    // Comparing gold with cap - amount avoids forming a sum past the cap. With cap 1000 and amount
    // 100, gold 950 gives 1000 and gold 500 gives 600.
    auto st = db.prepare("UPDATE profiles SET gold = CASE WHEN gold > ?3 - ?2 THEN ?3 ELSE gold + ?2 END "
                         "WHERE player = ?1 RETURNING gold");
    st.bind_all(pid, amount, cap);
    if (!st.step()) return std::nullopt;
    int64_t gold = st.int64(0);
    st.run();
    return gold;
}

}  // namespace server::store::rows
