// The market as clients use it: each answer to a listing and a buy, the
// house merchant, expiry, and what the store holds after a restart.
#include "economy_fixture.h"

#include "market/house.h"

#include <algorithm>
#include <set>
#include <thread>

namespace server::testing {
namespace {

using common::model::Id;
using common::model::MarketEntry;
using common::model::MarketError;
using common::model::ServerMessageType;
using proto::MarketFilter;
using proto::SellRequestMessage;
using Names = std::vector<std::string>;
namespace entry = common::model::market_entry;

// Adds nothing to EconomyTest; it only gives the market tests their own fixture name, and
// HouseTest derives from it to change the set-up.
class MarketTest : public EconomyTest {};

// Builds a card listing; price comes before hours and quantity, and the braces fill the request in
// the order good, price, quantity, hours. Defaults: 24 hours, a lot of one card.
SellRequestMessage sell_card(const char* ty, Rarity r, int64_t price, uint64_t hours = 24, uint64_t q = 1) {
    return {entry::Card{ty, r}, price, q, hours};
}
// Unlike sell_card, the quantity comes before the price here; hours still default to 24.
SellRequestMessage sell_item(const char* ty, uint64_t q, int64_t price, uint64_t hours = 24) {
    return {entry::Item{ty}, price, q, hours};
}

// Takes the code of the first MarketError among the answers and throws when there is none, so a
// test fails on the missing packet instead of comparing a code that was never sent.
MarketError error_of(const std::vector<proto::Packet>& got) {
    for (const auto& p : got)
        if (auto* e = std::get_if<pkt::MarketError>(&p.base())) return e->error;
    throw std::runtime_error("no MarketError among the answers");
}

// Inflates the first compressed page among the answers; answers without one throw, as in error_of.
std::vector<proto::MarketLot> page_of(const std::vector<proto::Packet>& got) {
    for (const auto& p : got)
        if (auto* page = std::get_if<pkt::MarketResponseCompressed>(&p.base())) return inflate_lots(*page);
    throw std::runtime_error("no page among the answers");
}

// A default filter asks for the plain first page; the answers to the request are searched for that
// page.
std::vector<proto::MarketLot> page(TestClient& c, MarketFilter filter = {}) {
    return page_of(c.answers(pkt::MarketRequest{std::move(filter)}));
}

// Lists a good and returns its lot id.
Id list(TestClient& c, SellRequestMessage request) {
    // Only a MarketSellOk counts as success; any other answer, or none, throws with the first
    // answer described so the refusal shows in the test output.
    auto got = c.answers(pkt::MarketSell{std::move(request)});
    for (const auto& p : got)
        if (auto* ok = std::get_if<pkt::MarketSellOk>(&p.base())) return ok->lot;
    throw std::runtime_error("not listed: " + (got.empty() ? std::string("no answer") : TestClient::describe(got[0])));
}

// Each bad request must get one MarketError and nothing else; malformed requests give
// GeneralError, while well-formed ones for goods the seller lacks give NoGood.
TEST_F(MarketTest, SellingEscrowsTheGoodOrSaysWhyNot) {
    auto c = connect();
    sign_in(*c, "seller", "seller-key", "Seller");

    struct Refusal {
        const char* what;
        SellRequestMessage request;
        MarketError error;
    };
    // The bounds sit next to the listings below: price 0 and 1,000,000 are refused while 999,999
    // and 1 are accepted, and 7 hours is refused while 24 and 6 are accepted. Asking for 4 IronOre
    // is refused because the seller holds 3.
    const Refusal refusals[] = {
        {"price 0", sell_card("Warlord", Rarity::Rare, 0), MarketError::GeneralError},
        {"price 1,000,000", sell_card("Warlord", Rarity::Rare, 1'000'000), MarketError::GeneralError},
        {"7 hours", sell_card("Warlord", Rarity::Rare, 100, 7), MarketError::GeneralError},
        {"no quantity", sell_item("IronOre", 0, 100), MarketError::GeneralError},
        {"two cards in a lot", sell_card("Warlord", Rarity::Rare, 100, 24, 2), MarketError::GeneralError},
        {"unknown card type", sell_card("Dragon", Rarity::Normal, 100), MarketError::GeneralError},
        {"the penalty card", sell_card("Penalty", Rarity::Normal, 100), MarketError::GeneralError},
        {"unknown item type", sell_item("Mithril", 1, 100), MarketError::GeneralError},
        {"a deck card", sell_card("Footman", Rarity::Normal, 100), MarketError::NoGood},
        {"more items than held", sell_item("IronOre", 4, 100), MarketError::NoGood},
    };
    // SCOPED_TRACE labels any failure inside the loop with the case's description.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        auto got = c->answers(pkt::MarketSell{r.request});
        // ASSERT stops the test on a wrong packet list, so error_of never runs against the wrong
        // answers.
        ASSERT_EQ(packet_names(got), Names{"MarketError"});
        EXPECT_EQ(error_of(got), r.error);
    }

    // A listing: the good leaves the inventory, then the lot id, then the page with it.
    auto card = c->answers(pkt::MarketSell{sell_card("Warlord", Rarity::Rare, 999'999, 24)});
    // The answer order is part of the contract: the removal from the inventory first, then the lot
    // id, then the refreshed page.
    ASSERT_EQ(packet_names(card), (Names{"InventoryOnRemoveCard", "MarketSellOk", "MarketResponseCompressed"}));
    const auto& removed = std::get<pkt::InventoryOnRemoveCard>(card[0].base());
    EXPECT_EQ(std::tie(removed.ty, removed.rarity, removed.count),
              std::make_tuple("Warlord", Rarity::Rare, uint64_t{1}));
    Id card_lot = std::get<pkt::MarketSellOk>(card[1].base()).lot;

    // Moving the clock by one second makes the ore lot strictly newer than the card lot and shifts
    // its expiry: kStartMs + 1000 + 6 h, sent in epoch seconds.
    advance(1000);
    // Two of the three IronOre held, at price 1, for 6 hours.
    auto item = c->answers(pkt::MarketSell{sell_item("IronOre", 2, 1, 6)});
    ASSERT_EQ(packet_names(item), (Names{"InventoryOnRemoveItem", "MarketSellOk", "MarketResponseCompressed"}));
    const auto& taken = std::get<pkt::InventoryOnRemoveItem>(item[0].base());
    EXPECT_EQ(std::tie(taken.ty, taken.count), std::make_tuple("IronOre", uint64_t{2}));
    Id item_lot = std::get<pkt::MarketSellOk>(item[1].base()).lot;

    // The page from the second listing already holds both lots, newest first.
    auto lots = page_of(item);
    ASSERT_EQ(lots.size(), 2u);
    EXPECT_EQ(lots[0].id, item_lot) << "newest first";
    EXPECT_EQ(lots[0].entry, MarketEntry(entry::Item{"IronOre"}));
    EXPECT_EQ(std::tie(lots[0].price, lots[0].q, lots[0].seller), std::make_tuple(int64_t{1}, uint64_t{2}, "Seller"));
    EXPECT_EQ(lots[0].seller_id, Id::of("seller"));
    EXPECT_EQ(lots[0].extra, static_cast<uint64_t>((kStartMs + 1000 + 6 * kHourMs) / 1000)) << "expiry, epoch seconds";
    EXPECT_EQ(lots[1].id, card_lot);
    EXPECT_EQ(lots[1].entry, MarketEntry(entry::Card{"Warlord", Rarity::Rare}));

    // The card is in escrow: it cannot be listed twice.
    EXPECT_EQ(error_of(c->answers(pkt::MarketSell{sell_card("Warlord", Rarity::Rare, 5)})), MarketError::NoGood);

    // After a restart the escrow must still hold: the listed card is absent from the inventory,
    // one of three IronOre is left, and both lots are still on the page.
    restart();
    auto again = connect();
    SignedIn s = sign_in(*again, "seller", "seller-key");
    EXPECT_EQ(s.inventory.cards, InventoryCardCollection{});
    EXPECT_EQ(s.inventory.items.map, (std::map<std::string, uint64_t>{{"IronOre", 1}, {"Plank", 2}}));
    EXPECT_EQ(page(*again).size(), 2u);
}

// Sixty planks are given so the goods never run out before the cap does; the fifty listings use
// distinct prices.
TEST_F(MarketTest, AtMostFiftyLotsPerSeller) {
    auto c = connect();
    sign_in(*c, "seller", "seller-key", "Seller");
    give_items("seller", "Plank", 60);
    for (int i = 0; i < 50; ++i) list(*c, sell_item("Plank", 1, 10 + i));
    auto got = c->answers(pkt::MarketSell{sell_item("Plank", 1, 10)});
    // Only this refusal carries a title message, and the test expects it to mention the 50-lot
    // limit.
    ASSERT_EQ(packet_names(got), (Names{"MarketError", "ServerTitleMessage"}));
    EXPECT_EQ(error_of(got), MarketError::GeneralError);
    EXPECT_NE(std::get<pkt::ServerTitleMessage>(got[1].base()).text.find("50 lots"), std::string::npos);
}

TEST_F(MarketTest, BuyingMovesGoodAndGoldOnceOrSaysWhyNot) {
    auto seller = connect();
    SignedIn s0 = sign_in(*seller, "seller", "seller-key", "Seller");
    Id warlord = list(*seller, sell_card("Warlord", Rarity::Rare, 200));
    Id ore = list(*seller, sell_item("IronOre", 2, 20));
    Id dear = list(*seller, sell_item("Plank", 1, 5000));
    auto buyer = connect();
    SignedIn b0 = sign_in(*buyer, "buyer", "buyer-key", "Buyer");

    struct Refusal {
        const char* what;
        TestClient* client;
        const char* seller_id;
        std::string lot;
        MarketError error;
        bool titled;
    };
    // A lot id written with a leading zero must not match the real lot. Buying one's own lot is
    // the only case answered with a title message as well, and the 5000-gold plank is more than
    // the buyer has.
    const Refusal refusals[] = {
        {"no such lot", buyer.get(), "seller", "999999", MarketError::NoGood, false},
        {"not a lot id", buyer.get(), "seller", "abc", MarketError::NoGood, false},
        {"a lot id in disguise", buyer.get(), "seller", "0" + warlord.text, MarketError::NoGood, false},
        {"one's own lot", seller.get(), "seller", warlord.text, MarketError::GeneralError, true},
        {"more than the buyer has", buyer.get(), "seller", dear.text, MarketError::NoGold, false},
        {"another seller's name on it", buyer.get(), "buyer", warlord.text, MarketError::NoSeller, false},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // The first field of MarketBuy is the page filter; these refusals leave it empty.
        auto got = r.client->answers(pkt::MarketBuy{{}, Id::of(r.seller_id), Id::of(r.lot)});
        Names expected = r.titled ? Names{"MarketError", "ServerTitleMessage"} : Names{"MarketError"};
        ASSERT_EQ(packet_names(got), expected);
        EXPECT_EQ(error_of(got), r.error);
    }

    // The buy carries this filter, so the page that follows the buy is sorted by price, ascending:
    // ore at 20 before plank at 5000.
    MarketFilter sorted{0, common::model::MarketSort::Price, common::model::SortDirection::Asc, std::nullopt};
    auto got = buyer->answers(pkt::MarketBuy{sorted, Id::of("seller"), warlord});
    // Answer order: the buy is confirmed, then the new gold, then the card, then the page.
    ASSERT_EQ(packet_names(got),
              (Names{"MarketBuyOk", "OnUpdatePlayerProfile", "InventoryOnAddCard", "MarketResponseCompressed"}));
    EXPECT_EQ(std::get<pkt::OnUpdatePlayerProfile>(got[1].base()).profile.gold, b0.profile.gold - 200);
    const auto& added = std::get<pkt::InventoryOnAddCard>(got[2].base());
    EXPECT_EQ(std::tie(added.ty, added.rarity, added.count), std::make_tuple("Warlord", Rarity::Rare, uint64_t{1}));
    auto left = page_of(got);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].id, ore) << "the page of the filter the buy carried: price, ascending";
    EXPECT_EQ(left[1].id, dear);

    // The seller, online, hears of it: 200 less the 5 % fee.
    EXPECT_EQ(seller->expect<pkt::OnUpdatePlayerProfile>().profile.gold, s0.profile.gold + 190);
    auto notice = seller->expect<pkt::ServerTitleMessage>();
    EXPECT_EQ(notice.kind, ServerMessageType::Info);
    EXPECT_NE(notice.text.find("Warlord"), std::string::npos) << notice.text;

    // A sold lot is gone: buying it again is NoGood.
    EXPECT_EQ(error_of(buyer->answers(pkt::MarketBuy{{}, Id::of("seller"), warlord})), MarketError::NoGood);

    // An offline seller is paid in the store: 20 less a fee of 1.
    seller.reset();
    got = buyer->answers(pkt::MarketBuy{{}, Id::of("seller"), ore});
    ASSERT_EQ(packet_names(got),
              (Names{"MarketBuyOk", "OnUpdatePlayerProfile", "InventoryOnAddItem", "MarketResponseCompressed"}));
    const auto& items = std::get<pkt::InventoryOnAddItem>(got[2].base());
    EXPECT_EQ(std::tie(items.ty, items.count), std::make_tuple("IronOre", uint64_t{2}));

    restart();
    auto b = connect();
    SignedIn b1 = sign_in(*b, "buyer", "buyer-key");
    // Buyer: 200 + 20 = 220 gold spent; the Warlord joins one already held, making 2, and the ore
    // joins 3 held, making 5.
    EXPECT_EQ(b1.profile.gold, b0.profile.gold - 220);
    EXPECT_EQ(b1.inventory.cards, stock({{"Warlord", Rarity::Rare, 2}}));
    EXPECT_EQ(b1.inventory.items.map, (std::map<std::string, uint64_t>{{"IronOre", 5}, {"Plank", 2}}));
    auto s = connect();
    // Both sales reach the seller: 190 credited while online and 19 credited while offline.
    EXPECT_EQ(sign_in(*s, "seller", "seller-key").profile.gold, s0.profile.gold + 190 + 19);
    auto lots = page(*s);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].id, dear);
}

// The search runs on the lot names, ignoring case and surrounding spaces; "%" and "_" match
// nothing, so they are taken as plain characters. An empty search returns every lot, newest first.
TEST_F(MarketTest, SearchMatchesTheShownNameInAnyCase) {
    auto c = connect();
    sign_in(*c, "seller", "seller-key", "Seller");
    give_items("seller", "IronIngot", 5);
    Id warlord = list(*c, sell_card("Warlord", Rarity::Rare, 100));
    Id ore = list(*c, sell_item("IronOre", 1, 100));
    Id ingot = list(*c, sell_item("IronIngot", 5, 100));

    struct Case {
        const char* text;
        std::vector<Id> lots;  // newest first
    };
    const Case cases[] = {
        {"WARL", {warlord}},
        {"iron", {ingot, ore}},
        {"  ironore ", {ore}},
        {"%", {}},
        {"Iron_re", {}},
        {"", {ingot, ore, warlord}},
        {"a search far longer than the name of any good could ever be, so it finds nothing", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        auto lots = page_of(c->answers(pkt::MarketSearchRequest{k.text}));
        std::vector<Id> ids;
        for (const auto& l : lots) ids.push_back(l.id);
        EXPECT_EQ(ids, k.lots);
    }
    // A listing refreshes the page searched last.
    give_items("seller", "Plank", 1);
    c->answers(pkt::MarketSearchRequest{"warlord"});
    auto got = c->answers(pkt::MarketSell{sell_item("Plank", 1, 7)});
    EXPECT_EQ(page_of(got).size(), 1u);
}

TEST_F(MarketTest, ExpiredLotsGoBackToAnOnlineSellerOnTheTimer) {
    // Upkeep every 10 ms lets expiry show up almost as soon as the clock moves; the restart
    // applies the setting.
    config_.market_upkeep = std::chrono::milliseconds(10);
    restart();
    auto c = connect();
    sign_in(*c, "seller", "seller-key", "Seller");
    list(*c, sell_card("Warlord", Rarity::Rare, 100, 6));
    Id ore = list(*c, sell_item("IronOre", 3, 100, 12));

    // Six hours expire only the card lot; it comes back to the online seller with an Info notice,
    // and the ore lot, listed for 12 hours, stays.
    advance(6 * kHourMs);
    auto back = c->expect<pkt::InventoryOnAddCard>();
    EXPECT_EQ(std::tie(back.ty, back.rarity, back.count), std::make_tuple("Warlord", Rarity::Rare, uint64_t{1}));
    auto notice = c->expect<pkt::ServerTitleMessage>();
    EXPECT_EQ(notice.kind, ServerMessageType::Info);
    auto lots = page(*c);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].id, ore);

    // Another six hours reach the ore lot's 12 hours, and the three ore come back.
    advance(6 * kHourMs);
    auto items = c->expect<pkt::InventoryOnAddItem>();
    EXPECT_EQ(std::tie(items.ty, items.count), std::make_tuple("IronOre", uint64_t{3}));
    c->expect<pkt::ServerTitleMessage>();
    EXPECT_TRUE(page(*c).empty());
}

TEST_F(MarketTest, LotsThatExpiredWhileTheServerWasDownGoBackAtStart) {
    config_.market_upkeep = std::chrono::hours(1);  // only the start-up round can do it
    restart();
    {
        // The block closes the client before the server goes down.
        auto c = connect();
        sign_in(*c, "seller", "seller-key", "Seller");
        list(*c, sell_card("Warlord", Rarity::Rare, 100, 6));
        list(*c, sell_item("IronOre", 3, 100, 6));
    }
    // With the server stopped, the six hours pass unseen; the start-up round must return both
    // lots, leaving the starter backpack, 3 IronOre and 2 Plank, and an empty market.
    server_.reset();
    advance(6 * kHourMs);
    start();
    auto c = connect();
    SignedIn s = sign_in(*c, "seller", "seller-key");
    EXPECT_EQ(s.inventory.cards, starter_backpack());
    EXPECT_EQ(s.inventory.items.map, (std::map<std::string, uint64_t>{{"IronOre", 3}, {"Plank", 2}}));
    EXPECT_TRUE(page(*c).empty());
}

class HouseTest : public MarketTest {
  protected:
    // Both settings must be in place before MarketTest::SetUp, which starts the server that reads
    // them.
    void SetUp() override {
        house_lots_ = 30;
        config_.market_upkeep = std::chrono::milliseconds(10);
        MarketTest::SetUp();
    }
};

// Pages until the house is back to 30 lots; upkeep runs every 10 ms.
std::vector<proto::MarketLot> stocked_page(TestClient& c, const std::set<Id>& not_these = {}) {
    // Polls for at most 10 s, then throws so a house that never restocks fails the test instead of
    // hanging it.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        auto lots = page(c);
        // A page counts only when none of its lots is among the excluded ids, i.e. the stock has
        // been replaced, not just refilled.
        bool fresh = std::none_of(lots.begin(), lots.end(), [&](const auto& l) { return not_these.contains(l.id); });
        if (lots.size() == 30 && fresh) return lots;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the house did not restock");
        // Half the upkeep interval between polls.
        std::this_thread::sleep_for(5ms);
    }
}

// The house starts with 30 lots, each from the Guild Merchant under the house id, with a quantity
// of at least 1, a price within the listing bounds and an expiry 24 hours after the start.
TEST_F(HouseTest, TheGuildMerchantKeepsTheMarketStocked) {
    auto c = connect();
    SignedIn s = sign_in(*c, "shopper", "shopper-key", "Shopper");
    auto lots = page(*c);
    ASSERT_EQ(lots.size(), 30u);
    std::set<Id> first;
    for (const auto& l : lots) {
        EXPECT_EQ(l.seller, "Guild Merchant");
        EXPECT_EQ(l.seller_id, Id::of(market::kHouseId));
        EXPECT_GE(l.q, 1u);
        EXPECT_TRUE(l.price >= 1 && l.price <= 999'999) << l.price;
        EXPECT_EQ(l.extra, static_cast<uint64_t>((kStartMs + 24 * kHourMs) / 1000));
        first.insert(l.id);
    }

    // A million gold covers any house price, since listings stay under 1,000,000.
    give_gold("shopper", 1'000'000);
    const auto& lot = lots[0];
    auto got = c->answers(pkt::MarketBuy{{}, lot.seller_id, lot.id});
    ASSERT_EQ(packet_names(got)[0], "MarketBuyOk");
    EXPECT_EQ(std::get<pkt::OnUpdatePlayerProfile>(got[1].base()).profile.gold, s.profile.gold + 1'000'000 - lot.price);
    // Buying one lot leaves 29, and upkeep must bring the count back to 30.
    EXPECT_EQ(stocked_page(*c).size(), 30u);

    // A day later every lot of the first stock is gone, replaced by new ones.
    advance(24 * kHourMs);
    stocked_page(*c, first);
}

}  // namespace
}  // namespace server::testing
