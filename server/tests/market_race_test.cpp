// Two buyers after every lot at once, each on its own connection (so on its
// own worker): exactly one gets each lot, and gold and goods add up.
#include "economy_fixture.h"

#include "market/market_rules.h"

namespace server::testing {
namespace {

using common::model::Id;
using common::model::MarketError;
namespace entry = common::model::market_entry;

class MarketRaceTest : public EconomyTest {};

// Reads one buy's answers: true for MarketBuyOk (and the packets after it),
// false for MarketError(NoGood).
bool read_buy(TestClient& c, InventoryCardCollection& got, int64_t& gold) {
    // Packets that are neither MarketBuyOk nor MarketError are skipped. After MarketBuyOk, the
    // profile, the added card and the refreshed market page must follow in that order.
    for (;;) {
        auto p = c.receive();
        // An empty receive ends the test with an exception instead of reading forever.
        if (!p) throw std::runtime_error("a buy went unanswered");
        if (auto* e = std::get_if<pkt::MarketError>(&p->base())) {
            EXPECT_EQ(e->error, MarketError::NoGood);
            return false;
        }
        if (!std::holds_alternative<pkt::MarketBuyOk>(p->base())) continue;
        gold = c.expect<pkt::OnUpdatePlayerProfile>().profile.gold;
        auto card = c.expect<pkt::InventoryOnAddCard>();
        got.add(card.ty, card.rarity, 1);
        c.expect<pkt::MarketResponseCompressed>();
        return true;
    }
}

TEST_F(MarketRaceTest, ExactlyOneOfTwoBuyersGetsEachLot) {
    constexpr int kLots = 50;
    auto seller = connect();
    SignedIn s = sign_in(*seller, "rich", "rich-key", "Rich");
    // The admin command answers with the whole inventory and then a title message; the starter
    // card is taken out of the listing set afterwards.
    seller->send(pkt::AdminGenCards{kLots});
    auto cards = inflate_inventory(seller->expect<pkt::InventoryOnUpdateCompressed>()).cards;
    seller->expect<pkt::ServerTitleMessage>();
    cards.remove("Warlord", Rarity::Rare, 1);  // the starter card stays out of it

    std::vector<Id> lots;
    InventoryCardCollection listed;
    int64_t fees = 0;
    for (const auto& [key, n] : cards.cards)
        for (uint64_t i = 0; i < n; ++i) {
            // Prices 20, 21, … 69, one per lot, so every fee is taken from a different price.
            int64_t price = 20 + static_cast<int64_t>(lots.size());
            auto got = seller->answers(pkt::MarketSell{{entry::Card{key.first, key.second}, price, 1, 6}});
            // The MarketSellOk carrying the lot id is the second answer to a sell.
            lots.push_back(std::get<pkt::MarketSellOk>(got.at(1).base()).lot);
            listed.add(key.first, key.second, 1);
            fees += market::fee_of(price);
        }
    ASSERT_EQ(lots.size(), static_cast<size_t>(kLots));

    auto b1 = connect(), b2 = connect();
    int64_t gold1 = sign_in(*b1, "buyer1", "buyer1-key", "Buyer One").profile.gold;
    int64_t gold2 = sign_in(*b2, "buyer2", "buyer2-key", "Buyer Two").profile.gold;
    give_gold("buyer1", 10'000);
    give_gold("buyer2", 10'000);
    // All gold in play before buying. Fees are the only gold that leaves, so the total after plus
    // the fees must match it.
    const int64_t total_before = s.profile.gold + gold1 + gold2 + 20'000;

    // Both send every buy without waiting, so the two strands contend for each lot.
    for (const Id& lot : lots) {
        b1->send(pkt::MarketBuy{{}, Id::of("rich"), lot});
        b2->send(pkt::MarketBuy{{}, Id::of("rich"), lot});
    }
    InventoryCardCollection got1, got2;
    int won1 = 0, won2 = 0;
    // Answers on each connection come back in send order, so the i-th answer read from each buyer
    // belongs to lots[i].
    for (int i = 0; i < kLots; ++i) {
        bool one = read_buy(*b1, got1, gold1);
        bool two = read_buy(*b2, got2, gold2);
        // For every lot one buyer wins and the other gets NoGood; two wins or two losses both fail
        // here.
        EXPECT_NE(one, two) << "lot " << lots[static_cast<size_t>(i)].text;
        won1 += one;
        won2 += two;
    }
    EXPECT_EQ(won1 + won2, kLots);

    InventoryCardCollection both = got1;
    for (const auto& [key, n] : got2.cards) both.add(key.first, key.second, n);
    EXPECT_EQ(both, listed);

    restart();
    int64_t after = 0;
    for (auto [pid, won] : {std::pair{"buyer1", &got1}, {"buyer2", &got2}}) {
        auto c = connect();
        SignedIn b = sign_in(*c, pid, std::string(pid) + "-key");
        auto bought = b.inventory.cards;
        // The starter backpack comes off first, leaving only what was bought, to compare with what
        // each buyer was told.
        for (const auto& [key, n] : starter_backpack().cards) bought.remove(key.first, key.second, n);
        EXPECT_EQ(bought, *won) << pid;
        after += b.profile.gold;
    }
    auto c = connect();
    after += sign_in(*c, "rich", "rich-key").profile.gold;
    EXPECT_EQ(after + fees, total_before);
}

}  // namespace
}  // namespace server::testing
