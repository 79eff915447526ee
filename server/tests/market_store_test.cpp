// The market's store on its own: page order for every sort, paging with
// ties, the name search (wildcards taken literally), the fee, and expiry.
#include "server_fixture.h"

#include "store/store.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace server::testing {
namespace {

using common::model::MarketSort;
using common::model::Rarity;
using common::model::SortDirection;
using store::Lot;
namespace entry = common::model::market_entry;

// The seller id of house lots, given to the store when it opens.
constexpr std::string_view kHouse = "~house";

class MarketStoreTest : public ::testing::Test {
  protected:
    // Creates an account with the given gold and backpack cards; every other account field is a
    // fixed test value, and a duplicate id fails the assertion.
    void add_player(const std::string& pid, const std::string& name, int64_t gold,
                    std::vector<store::CardStock> backpack = {}) {
        store::NewAccount a{pid, name, "hash", 1, gold, 1000, {}, std::move(backpack), {}};
        ASSERT_EQ(db_.players.create_account(a), store::CreateOutcome::Created);
    }
    // Lists one house lot of a single Plank item under a chosen name and price, and returns its
    // id. The default expiry lies far beyond any time these tests pass.
    int64_t lot(const std::string& seller, const std::string& seller_name, const std::string& good, int64_t price,
                int64_t expires = 1'000'000) {
        return db_.market.list_house_lots({{seller, seller_name, entry::Item{"Plank"}, 1, good, price, 0, expires}})[0];
    }
    int64_t gold(const std::string& pid) { return db_.players.profile(pid)->gold; }

    TempDir dir_;
    // Members are built in declaration order, so the temporary directory exists before the store
    // opens its file inside it.
    store::Store db_{dir_.path() / "server.db", std::string(kHouse)};
};

std::vector<int64_t> ids(const std::vector<Lot>& lots) {
    std::vector<int64_t> out;
    for (const auto& l : lots) out.push_back(l.id);
    return out;
}

TEST_F(MarketStoreTest, PagesFollowEverySortBothWaysWithTiesByLotId) {
    const char* goods[] = {"apple", "Banana", "cherry", "Apple", "banana"};
    const char* sellers[] = {"ann", "Bob", "carl", "Ann"};
    std::mt19937 rng(7);
    std::vector<Lot> all;
    std::vector<store::NewLot> batch;
    // 150 lots with names that differ only in case, so the Name and Seller sorts must fold names
    // and then fall back to lot id.
    for (int i = 0; i < 150; ++i) {
        Lot l;
        l.good_name = goods[rng() % 5];
        l.seller_name = sellers[rng() % 4];
        l.price = 10 * static_cast<int64_t>(rng() % 6);  // many ties
        // The prices are 0, 10, … 50, with 0 bumped to 1, giving only six distinct prices and many
        // ties.
        l.price += l.price == 0;
        batch.push_back(
            {"p" + std::to_string(i % 7), l.seller_name, entry::Item{"Plank"}, 1, l.good_name, l.price, 0, 1});
        all.push_back(l);
    }
    auto listed = db_.market.list_house_lots(batch);
    // The ids returned follow the batch order, which lets each model lot take its id.
    for (size_t i = 0; i < all.size(); ++i) all[i].id = listed[i];
    auto fold = [](const std::string& s) { return store::fold_name(s); };
    struct Order {
        MarketSort sort;
        std::function<bool(const Lot&, const Lot&)> less;
    };
    // Each expected order breaks ties by lot id; Name and Seller compare folded names, so "apple"
    // and "Apple" tie.
    const Order orders[] = {
        {MarketSort::NoSort, [](const Lot& a, const Lot& b) { return a.id < b.id; }},
        {MarketSort::Price,
         [](const Lot& a, const Lot& b) { return std::tie(a.price, a.id) < std::tie(b.price, b.id); }},
        {MarketSort::Name,
         [&](const Lot& a, const Lot& b) {
             return std::pair(fold(a.good_name), a.id) < std::pair(fold(b.good_name), b.id);
         }},
        {MarketSort::Seller,
         [&](const Lot& a, const Lot& b) {
             return std::pair(fold(a.seller_name), a.id) < std::pair(fold(b.seller_name), b.id);
         }},
    };
    for (const Order& o : orders) {
        for (SortDirection dir : {SortDirection::Asc, SortDirection::Desc}) {
            SCOPED_TRACE(::testing::Message()
                         << "sort " << static_cast<int>(o.sort) << " dir " << static_cast<int>(dir));
            auto expected = all;
            std::sort(expected.begin(), expected.end(), o.less);
            // Descending is the exact reverse of ascending, ties included, so equal keys come out
            // by falling lot id.
            if (dir == SortDirection::Desc) std::reverse(expected.begin(), expected.end());
            std::vector<int64_t> paged;
            for (uint64_t page = 0; page < 2; ++page) {
                auto lots = db_.market.page({o.sort, dir, page * 100, 100, std::nullopt});
                // 150 lots fill one page of 100 and a second of 50; offset 200 must then be empty.
                EXPECT_EQ(lots.size(), page == 0 ? 100u : 50u);
                auto got = ids(lots);
                paged.insert(paged.end(), got.begin(), got.end());
            }
            EXPECT_EQ(paged, ids(expected));
            EXPECT_TRUE(db_.market.page({o.sort, dir, 200, 100, std::nullopt}).empty());
        }
    }
}

TEST_F(MarketStoreTest, DeepPagesReadFromTheNearerEndAgree) {
    add_player("seller", "Seller", 0);
    add_player("buyer", "Buyer", 1'000'000'000);
    std::vector<store::NewLot> batch;
    for (int i = 0; i < 6050; ++i)
        batch.push_back({"seller", "Seller", entry::Item{"Plank"}, 1, "Plank", 1 + i % 97, 0, 1'000'000});
    // 6050 lots with prices cycling 1 to 97.
    auto listed = db_.market.list_house_lots(batch);
    // Two lots leave, so the kept count has to follow.
    ASSERT_EQ(db_.market.buy({listed[10], "seller", "buyer", 5, INT64_MAX, 0}).outcome, store::BuyOutcome::Bought);
    ASSERT_EQ(db_.market.buy({listed[6000], "seller", "buyer", 5, INT64_MAX, 0}).outcome, store::BuyOutcome::Bought);

    for (SortDirection dir : {SortDirection::Asc, SortDirection::Desc}) {
        auto all = db_.market.page({MarketSort::Price, dir, 0, 10'000, std::nullopt});
        ASSERT_EQ(all.size(), 6048u);
        for (uint64_t offset : {4900u, 5000u, 5100u, 5999u, 6000u}) {
            auto got = db_.market.page({MarketSort::Price, dir, offset, 100, std::nullopt});
            // Both ends are clamped to the list size: offset 6000 expects only the last 48 of the
            // 6048 lots.
            std::vector<Lot> want(all.begin() + static_cast<long>(std::min<uint64_t>(offset, all.size())),
                                  all.begin() + static_cast<long>(std::min<uint64_t>(offset + 100, all.size())));
            EXPECT_EQ(ids(got), ids(want)) << "offset " << offset;
        }
        EXPECT_TRUE(db_.market.page({MarketSort::Price, dir, 6048, 100, std::nullopt}).empty());
    }
}

TEST_F(MarketStoreTest, SearchTakesWildcardsLiterally) {
    int64_t pure = lot("a", "A", "100% Pure", 5);
    int64_t egg = lot("a", "A", "Dragon_Egg", 5);
    int64_t eggs = lot("a", "A", "DragonXEgg", 5);
    int64_t slash = lot("a", "A", "Back\\Slash", 5);
    struct Case {
        const char* part;  // as the market passes it: folded
        std::vector<int64_t> lots;
    };
    // Cases that show the wildcards taken literally: "%" finds only the name containing a percent
    // sign, and "_" finds "Dragon_Egg" but not "DragonXEgg". A lone quote is an ordinary character
    // and finds nothing.
    const Case cases[] = {
        {"%", {pure}},           {"_", {egg}},    {"dragon_egg", {egg}},
        {"dragon", {egg, eggs}}, {"\\", {slash}}, {"k\\s", {slash}},
        {"100% p", {pure}},      {"x", {eggs}},   {"'", {}},
    };
    for (const Case& c : cases) {
        auto lots = db_.market.page({MarketSort::NoSort, SortDirection::Asc, 0, 100, store::NameSearch{c.part, {}}});
        EXPECT_EQ(ids(lots), c.lots) << c.part;
    }
}

TEST_F(MarketStoreTest, SearchByNamesAgreesWhetherMatchesAreFewOrMany) {
    // "plank" names two goods; "plank wall" has a few lots, "plank" many.
    std::vector<store::NewLot> batch;
    // 2200 lots, where each index divisible by 440 (0, 440, … 1760) is one of five "Plank Wall"
    // lots and the rest are "Plank". One Wood lot must never match.
    for (int i = 0; i < 2200; ++i)
        batch.push_back({"s", "S", entry::Item{"Plank"}, 1, i % 440 ? "Plank" : "Plank Wall", 1 + i % 13, 0, 1});
    batch.push_back({"s", "S", entry::Item{"Wood"}, 1, "Wood", 3, 0, 1});
    auto listed = db_.market.list_house_lots(batch);
    // Every lot in price-descending order; named filters this list by folded name, so the expected
    // ids keep the page order.
    auto all = db_.market.page({MarketSort::Price, SortDirection::Desc, 0, 3000, std::nullopt});
    auto named = [&](std::set<std::string> names) {
        std::vector<int64_t> out;
        for (const auto& l : all)
            if (names.contains(store::fold_name(l.good_name))) out.push_back(l.id);
        return out;
    };
    struct Case {
        const char* what;
        store::NameSearch search;
        std::vector<int64_t> want;  // by price, descending
    };
    // The second member of NameSearch lists the folded good names the search part matches; left
    // empty, the names are treated as unknown.
    const Case cases[] = {
        {"few: fetched by name", {"wall", {"plank wall"}}, named({"plank wall"})},
        {"many: walked in page order", {"plank", {"plank", "plank wall"}}, named({"plank", "plank wall"})},
        {"names unknown: walked", {"plank", {}}, named({"plank", "plank wall"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> got;
        // Walks the pages of 100 until a short page ends the results.
        for (uint64_t offset = 0;; offset += 100) {
            auto page = ids(db_.market.page({MarketSort::Price, SortDirection::Desc, offset, 100, c.search}));
            got.insert(got.end(), page.begin(), page.end());
            if (page.size() < 100) break;
        }
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(MarketStoreTest, TheSellerGetsThePriceLessAFeeRoundedDown) {
    add_player("seller", "Seller", 0);
    add_player("buyer", "Buyer", 10'000'000);
    struct Case {
        int64_t price, earned;
    };
    // The fee is five percent rounded down: 39 pays 1 (1.95) and keeps 38, 19 pays nothing, and
    // 999,999 pays 49,999 and keeps 950,000.
    const Case cases[] = {{1, 1}, {19, 19}, {20, 19}, {39, 38}, {40, 38}, {999'999, 950'000}};
    int64_t before = 0;
    for (const Case& c : cases) {
        int64_t id = lot("seller", "Seller", "Plank", c.price);
        // The fifth field caps the seller's gold, here far above anything reached.
        auto r = db_.market.buy({id, "seller", "buyer", 5, 1'000'000'000'000, 0});
        ASSERT_EQ(r.outcome, store::BuyOutcome::Bought) << c.price;
        EXPECT_EQ(r.seller_earned, c.earned) << c.price;
        EXPECT_EQ(gold("seller") - before, c.earned) << c.price;
        before = gold("seller");
    }
    // Gold stops at the cap; the buyer still pays in full.
    int64_t id = lot("seller", "Seller", "Plank", 1000);
    int64_t buyer_before = gold("buyer");
    // With the cap only 10 above the seller's gold, the seller gains 10 of the 950 earned while
    // the buyer is charged the full 1000.
    ASSERT_EQ(db_.market.buy({id, "seller", "buyer", 5, before + 10, 0}).outcome, store::BuyOutcome::Bought);
    EXPECT_EQ(gold("seller"), before + 10);
    EXPECT_EQ(gold("buyer"), buyer_before - 1000);
}

TEST_F(MarketStoreTest, ExpiryReturnsPlayersGoodsInBatchesAndLeavesTheRest) {
    // Three Rare Footmen, one for each of the three listings, which leave the backpack empty.
    add_player("seller", "Seller", 0, {{"Footman", Rarity::Rare, 3}});
    auto listed = [&](int64_t expires) {
        auto r = db_.market.list_lot(
            {"seller", "Seller", entry::Card{"Footman", Rarity::Rare}, 1, "Footman", 10, 0, expires}, 50);
        EXPECT_EQ(r.outcome, store::ListOutcome::Listed);
        return r.lot_id;
    };
    int64_t first = listed(100), second = listed(200), later = listed(10'000);
    // The house lot expires at 150, between the first player lot (100) and the second (200).
    int64_t house =
        db_.market.list_house_lots({{std::string(kHouse), "House", entry::Item{"Plank"}, 4, "Plank", 9, 0, 150}})[0];
    EXPECT_TRUE(db_.players.inventory("seller").backpack.empty());

    EXPECT_EQ(ids(db_.market.expire_due(99, 10)), std::vector<int64_t>{}) << "nothing is due yet";
    // At time 500 the lots due at 100, 150 and 200 are all due; a batch of two takes the two that
    // expire soonest.
    EXPECT_EQ(ids(db_.market.expire_due(500, 2)), (std::vector<int64_t>{first, house}))
        << "a batch of two, oldest first";
    EXPECT_EQ(ids(db_.market.expire_due(500, 2)), (std::vector<int64_t>{second}));
    // Both expired player lots are back in the backpack as two Footmen; the house lot is returned
    // to no player, and the lot expiring at 10,000 stays listed.
    EXPECT_EQ(db_.players.inventory("seller").backpack, (std::vector<store::CardStock>{{"Footman", Rarity::Rare, 2}}));
    EXPECT_EQ(ids(db_.market.page({MarketSort::NoSort, SortDirection::Asc, 0, 100, std::nullopt})),
              std::vector<int64_t>{later});
    EXPECT_EQ(db_.market.buy({first, "seller", "x", 5, 100, 0}).outcome, store::BuyOutcome::NoGood)
        << "an expired lot cannot be bought";
}

}  // namespace
}  // namespace server::testing
