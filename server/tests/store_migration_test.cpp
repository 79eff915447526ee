// A world saved by an older server opens in this one with everything its
// players own, and the market works in it.
#include "economy_fixture.h"

#include "store/database.h"
#include "store/key_hash.h"
#include "store/schema.h"

namespace server::testing {
namespace {

using common::model::Id;
namespace entry = common::model::market_entry;

class StoreMigrationTest : public EconomyTest {
  protected:
    void SetUp() override {
        // The old world is on disk before the server first opens it.
        {
            store::Database db(db_file());
            db.exec(read_file(std::filesystem::path(SERVER_TESTS_DIR) / "fixtures/store_v1.sql").c_str());
            store::KeyHasher hasher(config_.key_cost, 1);
            for (const char* pid : {"veteran", "elder"})
                db.prepare("UPDATE accounts SET key_hash = ?2 WHERE id = ?1")
                    .bind_all(std::string_view(pid), hasher.hash(std::string(pid) + "-key"))
                    .run();
        }
        EconomyTest::SetUp();
    }
};

TEST_F(StoreMigrationTest, AWorldOfTheFirstSchemaKeepsItsPlayers) {
    {
        store::Database db(db_file());
        EXPECT_EQ(store::schema_version(db), store::latest_schema_version());
    }
    auto c = connect();
    SignedIn s = sign_in(*c, "veteran", "veteran-key");
    EXPECT_EQ(s.profile.public_.name, "Veteran");
    EXPECT_EQ(s.profile.gold, 1234);
    EXPECT_EQ(
        std::tie(s.profile.public_.rating, s.profile.public_.games, s.profile.public_.wins, s.profile.public_.loses),
        std::make_tuple(int64_t{1180}, uint64_t{40}, uint64_t{25}, uint64_t{15}));
    EXPECT_EQ(s.inventory.deck, stock({{"Footman", Rarity::Epic, 16}, {"Imp", Rarity::Normal, 16}}));
    EXPECT_EQ(s.inventory.cards, stock({{"Warlord", Rarity::Legendary, 1}, {"Skeleton", Rarity::Rare, 4}}));
    ASSERT_EQ(s.inventory.items.vec.size(), 2u);
    EXPECT_EQ(s.inventory.items.vec[0].item.ty, "Plank") << "stacks keep their order";
    EXPECT_EQ(s.inventory.items.map, (std::map<std::string, uint64_t>{{"Plank", 9}, {"IronOre", 2}}));
    EXPECT_EQ(s.inventory.updated, 1690000005000);

    // The new market works in the old world: the veteran sells, the elder buys.
    auto got = c->answers(pkt::MarketSell{{entry::Card{"Skeleton", Rarity::Rare}, 50, 1, 12}});
    ASSERT_EQ(packet_names(got)[1], "MarketSellOk");
    Id lot = std::get<pkt::MarketSellOk>(got[1].base()).lot;
    auto elder = connect();
    SignedIn e = sign_in(*elder, "elder", "elder-key");
    EXPECT_EQ(e.inventory.deck, stock({{"Necromancer", Rarity::Normal, 32}}));
    EXPECT_EQ(packet_names(elder->answers(pkt::MarketBuy{{}, Id::of("veteran"), lot}))[0], "MarketBuyOk");
}

}  // namespace
}  // namespace server::testing
