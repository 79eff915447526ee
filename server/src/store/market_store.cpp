#include "store/market_store.h"

#include "store/inventory_rows.h"

#include <array>

namespace server::store {

namespace {

namespace entry = common::model::market_entry;

constexpr std::string_view LOT_COLUMNS = "id, seller, seller_name, kind, ty, rarity, q, good_name, price, expires";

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
    if (const auto* card = card_of(e)) rows::put_cards(db, pid, Place::Backpack, card->ty, card->rarity, q);
    else rows::put_items(db, pid, type_of(e), q);
}

int64_t insert_lot(Database& db, const NewLot& lot) {
    const auto* card = card_of(lot.entry);
    auto st = db.prepare("INSERT INTO market_lots (seller, seller_name, seller_key, kind, ty, rarity, q, good_name, "
                         "good_key, price, listed_at, expires, state) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'active') RETURNING id");
    st.bind_all(lot.seller, lot.seller_name, fold_name(lot.seller_name), std::string_view(card ? "card" : "item"),
                type_of(lot.entry));
    if (card) st.bind(6, rows::rarity_column(card->rarity));
    else st.bind(6, std::nullopt);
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

uint64_t active_lots_locked(Database& db, std::string_view seller) {
    auto st = db.prepare("SELECT COUNT(*) FROM market_lots WHERE seller = ?1 AND state = 'active'");
    st.bind_all(seller);
    return st.step() ? static_cast<uint64_t>(st.int64(0)) : 0;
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
    return std::string(column).append(d).append(", id").append(d);
}

} // namespace

std::string fold_name(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

ListResult MarketStore::list_lot(const NewLot& lot, uint64_t max_active) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    if (active_lots_locked(db_, lot.seller) >= max_active) return {ListOutcome::TooManyLots, 0};
    if (!take_good(db_, lot.seller, lot.entry, lot.q)) return {ListOutcome::NoGood, 0};
    rows::touch_inventory(db_, lot.seller, lot.listed_at);
    int64_t id = insert_lot(db_, lot);
    tx.commit();
    return {ListOutcome::Listed, id};
}

int64_t MarketStore::list_house_lot(const NewLot& lot) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    int64_t id = insert_lot(db_, lot);
    tx.commit();
    return id;
}

BuyResult MarketStore::buy(const BuyRequest& r) {
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    BuyResult result;
    {
        auto st = db_.prepare(std::string("SELECT ").append(LOT_COLUMNS).append(
            " FROM market_lots WHERE id = ?1 AND state = 'active'"));
        st.bind_all(r.lot_id);
        if (!st.step()) return result; // NoGood
        result.lot = read_lot(st);
    }
    const Lot& lot = result.lot;
    if (lot.seller == r.buyer) return {BuyOutcome::OwnLot, lot, 0, 0};
    auto gold = rows::pay_gold(db_, r.buyer, lot.price);
    if (!gold) return {BuyOutcome::NoGold, lot, 0, 0};
    bool house = lot.seller == house_;
    if (lot.seller != r.seller) return {BuyOutcome::NoSeller, lot, 0, 0};
    if (!house) {
        auto st = db_.prepare("SELECT 1 FROM profiles WHERE player = ?1");
        st.bind_all(lot.seller);
        if (!st.step()) return {BuyOutcome::NoSeller, lot, 0, 0};
    }

    int64_t fee = lot.price * r.fee_percent / 100;
    auto closed = db_.prepare("UPDATE market_lots SET state = 'sold', buyer = ?2, fee = ?3, closed_at = ?4 "
                              "WHERE id = ?1 AND state = 'active' RETURNING id");
    closed.bind_all(lot.id, r.buyer, fee, r.now);
    if (!closed.step()) return {BuyOutcome::NoGood, lot, 0, 0};
    closed.run();

    if (!house) {
        rows::credit_gold(db_, lot.seller, lot.price - fee, r.gold_cap);
        rows::touch_inventory(db_, lot.seller, r.now);
    }
    put_good(db_, r.buyer, lot.entry, lot.q);
    rows::touch_inventory(db_, r.buyer, r.now);
    tx.commit();
    return {BuyOutcome::Bought, lot, *gold, lot.price - fee};
}

std::vector<Lot> MarketStore::page(const PageQuery& q) {
    // The page is found in the index alone, then only its rows are read.
    std::string order = order_by(q.sort, q.dir);
    std::string sql = std::string("SELECT ").append(LOT_COLUMNS).append(" FROM market_lots WHERE id IN (SELECT id FROM market_lots WHERE state = 'active'");
    if (q.name_part) sql += " AND good_key LIKE ?3 ESCAPE '\\'";
    sql.append(" ORDER BY ").append(order).append(" LIMIT ?1 OFFSET ?2) ORDER BY ").append(order);

    std::lock_guard lock(db_.mutex());
    auto st = db_.prepare(sql);
    st.bind(1, rows::as_count(q.limit));
    st.bind(2, rows::as_count(q.offset));
    if (q.name_part) {
        std::string pattern = "%";
        for (char c : *q.name_part) {
            if (c == '%' || c == '_' || c == '\\') pattern += '\\';
            pattern += c;
        }
        pattern += '%';
        st.bind(3, pattern);
    }
    std::vector<Lot> lots;
    while (st.step()) lots.push_back(read_lot(st));
    return lots;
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
        auto st = db_.prepare(std::string("SELECT ").append(LOT_COLUMNS).append(
            " FROM market_lots WHERE state = 'active' AND expires <= ?1 ORDER BY expires, id LIMIT ?2"));
        st.bind_all(now, rows::as_count(limit));
        while (st.step()) due.push_back(read_lot(st));
    }
    std::vector<Lot> closed;
    for (Lot& lot : due) {
        auto st = db_.prepare("UPDATE market_lots SET state = 'expired', closed_at = ?2 "
                              "WHERE id = ?1 AND state = 'active' RETURNING id");
        st.bind_all(lot.id, now);
        if (!st.step()) continue;
        st.run();
        if (lot.seller != house_ && rows::touch_inventory(db_, lot.seller, now))
            put_good(db_, lot.seller, lot.entry, lot.q);
        closed.push_back(std::move(lot));
    }
    tx.commit();
    return closed;
}

} // namespace server::store
