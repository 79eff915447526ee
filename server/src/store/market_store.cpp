/*
 * Keeps the market's lots in SQLite and moves goods and gold as lots are listed, bought or expire.
 * Listing takes the good from the seller's backpack or item stacks and inserts an active lot.
 * Buying charges the buyer, credits the seller less a fee and hands over the good; expiry returns
 * it. Every public method holds the database mutex, and each that writes runs as one transaction,
 * so an early return undoes what came before. A counter row mirrors the number of active lots for
 * deep paging. The house seller's lots move no inventory or gold on its side.
 */
#include "store/market_store.h"

#include "store/inventory_rows.h"

#include <algorithm>

namespace server::store {

namespace {

namespace entry = common::model::market_entry;

constexpr std::string_view kLotColumns = "id, seller, seller_name, kind, ty, rarity, q, good_name, price, expires";

// Column indexes follow kLotColumns. A kind other than "card" reads as an item, and an unreadable
// rarity as Normal.
Lot read_lot(const Statement& st) {
    Lot lot;
    lot.id = st.int64(0);
    lot.seller = st.text(1);
    lot.seller_name = st.text(2);
    if (st.text(3) == "card")
        lot.entry = entry::Card{st.text(4), rows::parse_rarity(st.text(5)).value_or(Rarity::Normal)};
    else
        lot.entry = entry::Item{st.text(4)};
    lot.q = static_cast<uint64_t>(st.int64(6));
    lot.good_name = st.text(7);
    lot.price = st.int64(8);
    lot.expires = st.int64(9);
    return lot;
}

const entry::Card* card_of(const MarketEntry& e) { return std::get_if<entry::Card>(&e.base()); }

const std::string& type_of(const MarketEntry& e) {
    if (const auto* card = card_of(e)) return card->ty;
    return std::get<entry::Item>(e.base()).ty;
}

// Takes a lot's good out of a seller's inventory.
bool take_good(Database& db, std::string_view pid, const MarketEntry& e, uint64_t q) {
    if (const auto* card = card_of(e)) return rows::take_cards(db, pid, Place::Backpack, card->ty, card->rarity, q);
    return rows::take_items(db, pid, type_of(e), q);
}

void put_good(Database& db, std::string_view pid, const MarketEntry& e, uint64_t q) {
    if (const auto* card = card_of(e))
        rows::put_cards(db, pid, Place::Backpack, card->ty, card->rarity, q);
    else
        rows::put_items(db, pid, type_of(e), q);
}

// Arguments 1 to 5 are bound in order and the rest by index, because rarity is NULL for items.
// seller_key and good_key hold the folded names that sorting and search use.
int64_t insert_lot(Database& db, const NewLot& lot) {
    const auto* card = card_of(lot.entry);
    auto st = db.prepare("INSERT INTO market_lots (seller, seller_name, seller_key, kind, ty, rarity, q, good_name, "
                         "good_key, price, listed_at, expires, state) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'active') RETURNING id");
    st.bind_all(lot.seller, lot.seller_name, fold_name(lot.seller_name), std::string_view(card ? "card" : "item"),
                type_of(lot.entry));
    if (card)
        st.bind(6, rows::rarity_column(card->rarity));
    else
        st.bind(6, std::nullopt);
    st.bind(7, rows::as_count(lot.q));
    st.bind(8, lot.good_name);
    st.bind(9, fold_name(lot.good_name));
    st.bind(10, lot.price);
    st.bind(11, lot.listed_at);
    st.bind(12, lot.expires);
    if (!st.step()) throw StoreError("a new lot has no id", 0);
    int64_t id = st.int64(0);
    st.run();
    return id;
}

void change_active_count(Database& db, int64_t delta) {
    if (delta != 0) db.prepare("UPDATE market_counts SET n = n + ?1 WHERE name = 'active'").bind_all(delta).run();
}

// Callers hold the mutex; without the counter row the count reads as 0.
uint64_t active_count_locked(Database& db) {
    auto st = db.prepare("SELECT n FROM market_counts WHERE name = 'active'");
    return st.step() ? static_cast<uint64_t>(st.int64(0)) : 0;
}

// A page deeper than this looks at the count first: skipping index entries
// costs time in proportion to how many.
constexpr uint64_t kDeepOffset = 5000;
// A search matching at most this many lots fetches them by name and sorts
// them; one matching more walks the page's order, where matches are then
// frequent enough to fill a page soon.
constexpr int64_t kFewMatches = 2000;

// Example: placeholders(3, 2) gives "?3, ?4".
std::string placeholders(size_t first, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out.append(i ? ", ?" : "?").append(std::to_string(first + i));
    return out;
}

// Lots of these goods, counted up to `cap`.
int64_t count_goods_capped(Database& db, const std::vector<std::string>& goods, int64_t cap) {
    // The LIMIT inside the subquery stops counting at cap, so a popular good costs at most cap
    // rows. page passes kFewMatches + 1, so any result up to kFewMatches means few.
    auto st = db.prepare("SELECT COUNT(*) FROM (SELECT 1 FROM market_lots WHERE state = 'active' AND good_key IN (" +
                         placeholders(2, goods.size()) + ") LIMIT ?1) AS found");
    st.bind(1, cap);
    for (size_t i = 0; i < goods.size(); ++i) st.bind(static_cast<int>(i) + 2, goods[i]);
    return st.step() ? st.int64(0) : 0;
}

// Escapes LIKE's wildcards and the escape byte itself, then wraps the text for a substring match:
// "50%_" becomes "%50\%\_%".
std::string like_pattern(std::string_view part) {
    std::string pattern = "%";
    for (char c : part) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + '%';
}

uint64_t active_lots_locked(Database& db, std::string_view seller) {
    auto st = db.prepare("SELECT COUNT(*) FROM market_lots WHERE seller = ?1 AND state = 'active'");
    st.bind_all(seller);
    return st.step() ? static_cast<uint64_t>(st.int64(0)) : 0;
}

SortDirection reversed(SortDirection dir) {
    return dir == SortDirection::Asc ? SortDirection::Desc : SortDirection::Asc;
}

// The order of a page, as fixed text: nothing a client sends reaches it.
std::string order_by(MarketSort sort, SortDirection dir) {
    std::string_view d = dir == SortDirection::Asc ? " ASC" : " DESC";
    std::string_view column;
    switch (sort) {
    case MarketSort::NoSort: return std::string("id").append(d);
    case MarketSort::Price: column = "price"; break;
    case MarketSort::Name: column = "good_key"; break;
    case MarketSort::Seller: column = "seller_key"; break;
    }
    // Ties are broken by id in the same direction, so the order is total and pages neither repeat
    // nor skip lots; Price with Desc gives "price DESC, id DESC".
    return std::string(column).append(d).append(", id").append(d);
}

}  // namespace

// Only ASCII A to Z are lowered; other bytes, including those of multibyte characters, stay as
// they are.
std::string fold_name(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

ListResult MarketStore::list_lot(const NewLot& lot, uint64_t max_active) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    // The limit is checked before anything is taken; max_active 0 refuses every listing.
    if (active_lots_locked(db_, lot.seller) >= max_active) return {ListOutcome::TooManyLots, 0};
    if (!take_good(db_, lot.seller, lot.entry, lot.q)) return {ListOutcome::NoGood, 0};
    rows::touch_inventory(db_, lot.seller, lot.listed_at);
    int64_t id = insert_lot(db_, lot);
    change_active_count(db_, 1);
    tx.commit();
    return {ListOutcome::Listed, id};
}

std::vector<int64_t> MarketStore::list_house_lots(const std::vector<NewLot>& lots) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    std::vector<int64_t> ids;
    ids.reserve(lots.size());
    // House lots take nothing from any inventory and are inserted together in one transaction.
    for (const NewLot& lot : lots) ids.push_back(insert_lot(db_, lot));
    change_active_count(db_, static_cast<int64_t>(ids.size()));
    tx.commit();
    return ids;
}

BuyResult MarketStore::buy(const BuyRequest& r) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    BuyResult result;
    {
        auto st = db_.prepare(
            std::string("SELECT ").append(kLotColumns).append(" FROM market_lots WHERE id = ?1 AND state = 'active'"));
        st.bind_all(r.lot_id);
        if (!st.step()) return result;  // NoGood
        result.lot = read_lot(st);
    }
    const Lot& lot = result.lot;
    if (lot.seller == r.buyer) return {BuyOutcome::OwnLot, lot, 0, 0};
    // The payment comes before the seller checks. Any later failure returns uncommitted, so the
    // payment is rolled back.
    auto gold = rows::pay_gold(db_, r.buyer, lot.price);
    if (!gold) return {BuyOutcome::NoGold, lot, 0, 0};
    bool house = lot.seller == house_;
    // The lot must belong to the seller named in the request.
    if (lot.seller != r.seller) return {BuyOutcome::NoSeller, lot, 0, 0};
    // A player seller must still have a profile to be credited.
    if (!house) {
        auto st = db_.prepare("SELECT 1 FROM profiles WHERE player = ?1");
        st.bind_all(lot.seller);
        if (!st.step()) return {BuyOutcome::NoSeller, lot, 0, 0};
    }

    // Integer division truncates: price 250 at 5 percent gives a fee of 12, and the seller gets
    // 238.
    int64_t fee = lot.price * r.fee_percent / 100;
    auto closed = db_.prepare("UPDATE market_lots SET state = 'sold', buyer = ?2, fee = ?3, closed_at = ?4 "
                              "WHERE id = ?1 AND state = 'active' RETURNING id");
    closed.bind_all(lot.id, r.buyer, fee, r.now);
    // The state condition closes the lot only while it is still active; no row returned means it
    // is no longer for sale.
    if (!closed.step()) return {BuyOutcome::NoGood, lot, 0, 0};
    closed.run();
    change_active_count(db_, -1);

    if (!house) {
        // The proceeds saturate at gold_cap; the house seller receives nothing.
        rows::credit_gold(db_, lot.seller, lot.price - fee, r.gold_cap);
        rows::touch_inventory(db_, lot.seller, r.now);
    }
    put_good(db_, r.buyer, lot.entry, lot.q);
    rows::touch_inventory(db_, r.buyer, r.now);
    tx.commit();
    // Carries the buyer's gold after paying and the seller's share of the price.
    return {BuyOutcome::Bought, lot, *gold, lot.price - fee};
}

std::vector<Lot> MarketStore::page(const PageQuery& q) {
    std::lock_guard lock(db_.mutex());
    SortDirection dir = q.dir;
    uint64_t offset = q.offset, limit = q.limit;
    bool from_the_end = false;
    // Only unsearched pages use the counter, since it counts every active lot.
    if (!q.search && offset > kDeepOffset) {
        uint64_t n = active_count_locked(db_);
        if (offset >= n) return {};
        // Example: with 10000 active lots, offset 9000 and limit 50, end is 9050. The query then
        // reads 50 rows at offset 950 in reversed order, and reversing the rows afterwards
        // restores the requested order. Offset 9980 gives limit 20 at offset 0.
        if (offset > n / 2) {
            // Read from the other end: fewer entries to skip.
            uint64_t end = std::min(n, offset + limit);
            dir = reversed(dir);
            limit = end - offset;
            offset = n - end;
            from_the_end = true;
        }
    }
    // A search whose named goods match few lots fetches them through an IN list. Otherwise, or
    // when no goods are named, it matches the folded name by substring.
    bool by_name = q.search && !q.search->goods.empty() &&
                   count_goods_capped(db_, q.search->goods, kFewMatches + 1) <= kFewMatches;
    std::string sql = std::string("SELECT ").append(kLotColumns).append(" FROM market_lots WHERE state = 'active'");
    if (by_name)
        sql.append(" AND good_key IN (").append(placeholders(3, q.search->goods.size())).append(")");
    else if (q.search)
        sql += " AND good_key LIKE ?3 ESCAPE '\\'";
    // Limit and offset take ?1 and ?2, so the search values start at ?3.
    sql.append(" ORDER BY ").append(order_by(q.sort, dir)).append(" LIMIT ?1 OFFSET ?2");

    auto st = db_.prepare(sql);
    st.bind(1, rows::as_count(limit));
    st.bind(2, rows::as_count(offset));
    if (by_name)
        for (size_t i = 0; i < q.search->goods.size(); ++i) st.bind(static_cast<int>(i) + 3, q.search->goods[i]);
    else if (q.search)
        st.bind(3, like_pattern(q.search->part));
    std::vector<Lot> lots;
    while (st.step()) lots.push_back(read_lot(st));
    if (from_the_end) std::reverse(lots.begin(), lots.end());
    return lots;
}

// Sets the counter to the true number of active lots.
void MarketStore::recount_active() {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    db_.prepare("UPDATE market_counts SET n = (SELECT COUNT(*) FROM market_lots WHERE state = 'active') "
                "WHERE name = 'active'")
        .run();
    tx.commit();
}

uint64_t MarketStore::active_lots(std::string_view seller) {
    std::lock_guard lock(db_.mutex());
    return active_lots_locked(db_, seller);
}

std::vector<Lot> MarketStore::expire_due(int64_t now, size_t limit) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    std::vector<Lot> due;
    {
        auto st = db_.prepare(
            std::string("SELECT ")
                .append(kLotColumns)
                .append(" FROM market_lots WHERE state = 'active' AND expires <= ?1 ORDER BY expires, id LIMIT ?2"));
        // Lots due soonest come first, with ties broken by id, and at most limit of them per call.
        st.bind_all(now, rows::as_count(limit));
        while (st.step()) due.push_back(read_lot(st));
    }
    std::vector<Lot> closed;
    for (Lot& lot : due) {
        auto st = db_.prepare("UPDATE market_lots SET state = 'expired', closed_at = ?2 "
                              "WHERE id = ?1 AND state = 'active' RETURNING id");
        st.bind_all(lot.id, now);
        // A lot that is no longer active is skipped and is neither returned nor counted.
        if (!st.step()) continue;
        st.run();
        // Goods go back only to a seller other than the house whose profile still exists.
        // Otherwise the lot still closes as expired and its good is not restored.
        if (lot.seller != house_ && rows::touch_inventory(db_, lot.seller, now))
            put_good(db_, lot.seller, lot.entry, lot.q);
        closed.push_back(std::move(lot));
    }
    // The counter drops by exactly the number of lots closed here.
    change_active_count(db_, -static_cast<int64_t>(closed.size()));
    tx.commit();
    return closed;
}

}  // namespace server::store
