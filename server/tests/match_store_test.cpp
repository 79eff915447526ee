// What matches write to the store, each in one transaction: stakes taken and
// recorded, results paid out, and the stakes of matches cut short given back.
#include "server_fixture.h"

#include "store/store.h"

namespace server::testing {
namespace {

using store::ItemStock;

// Members are initialised in declaration order, so dir_ must come before store_, which opens its
// database inside that directory, and store_ must come before matches_, which refers into it.
class MatchStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both accounts start with rating 1000 and two IronOre; ann has 300 gold and bob only 5,
        // which is what makes bob's stakes get cut below the amount asked.
        for (auto [pid, gold] : {std::pair{"ann", 300}, {"bob", 5}})
            store_.players.create_account({pid, pid, "hash", 0, gold, 1000, {}, {}, {{"IronOre", 2}}});
    }
    store::ProfileRow profile(const std::string& pid) { return *store_.players.profile(pid); }
    // Reads match_stakes through a second connection to the same database file, so the count comes
    // from the file rather than from the store's own handle.
    int64_t recorded_stakes() {
        store::Database look(dir_.path() / "server.db");
        auto st = look.prepare("SELECT COUNT(*) FROM match_stakes");
        st.step();
        return st.int64(0);
    }

    TempDir dir_;
    store::Store store_{dir_.path() / "server.db", "house"};
    store::MatchStore& matches_ = store_.matches;
};

TEST_F(MatchStoreTest, StakesAreTakenWithinWhatEachHasAndComeBackWhenTheMatchNeverEnds) {
    // Both ask to stake 50: ann has 300, pays 50 and keeps 250; bob has only 5, so his stake is
    // cut to 5 and he is left with 0.
    auto taken = matches_.take_stakes("m1", {{"ann", 50}, {"bob", 50}}, 1);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].amount, 50);
    EXPECT_EQ(taken[0].gold, 250);
    EXPECT_EQ(taken[1].amount, 5) << "bob spent his gold since he bid";
    EXPECT_EQ(taken[1].gold, 0);
    EXPECT_EQ(recorded_stakes(), 2);

    // Both stakes of m1 come back (ann 250 + 50 = 300, bob 0 + 5 = 5) and their rows go, so a
    // second call has nothing left to return.
    auto returned = matches_.return_stakes(1'000'000);
    ASSERT_EQ(returned.size(), 2u);
    EXPECT_EQ(profile("ann").gold, 300);
    EXPECT_EQ(profile("bob").gold, 5);
    EXPECT_EQ(recorded_stakes(), 0);
    EXPECT_TRUE(matches_.return_stakes(1'000'000).empty());
}

TEST_F(MatchStoreTest, AResultPaysRatesCountsAndForgetsTheStakes) {
    // ann's two stakes bring her from 300 to 285; m1 then pays her 10, giving 295.
    matches_.take_stakes("m1", {{"ann", 5}, {"bob", 5}}, 1);
    matches_.take_stakes("m2", {{"ann", 10}}, 1);
    // The 7 is what ends up as ann's inventory_updated and 300 is the gold cap. bob's -2000 rating
    // change against 1000 would go negative and is held at 0; ann gains 16 (1000 to 1016) and one
    // IronOre (2 to 3).
    matches_.record_result(
        "m1", {{"ann", 10, 16, true, false, {{"IronOre", 1}, {"Plank", 2}}}, {"bob", 0, -2000, false, true, {}}}, 7,
        300);
    auto ann = profile("ann");
    EXPECT_EQ(ann.gold, 295 - 10 + 10);
    EXPECT_EQ(ann.rating, 1016);
    EXPECT_EQ(ann.games, 1u);
    EXPECT_EQ(ann.wins, 1u);
    EXPECT_EQ(ann.loses, 0u);
    EXPECT_EQ(ann.inventory_updated, 7);
    EXPECT_EQ(store_.players.inventory("ann").items, (std::vector<ItemStock>{{"IronOre", 3}, {"Plank", 2}}));
    auto bob = profile("bob");
    EXPECT_EQ(bob.rating, 0) << "no rating drops below 0";
    EXPECT_EQ(bob.loses, 1u);
    EXPECT_EQ(recorded_stakes(), 1) << "only m1's stakes are settled";

    // A draw counts a game and nothing else; the gold cap holds.
    matches_.record_result("m2", {{"ann", 1'000, 0, false, false, {}}}, 8, 300);
    ann = profile("ann");
    EXPECT_EQ(ann.gold, 300);
    EXPECT_EQ(ann.games, 2u);
    EXPECT_EQ(ann.wins, 1u);
    EXPECT_EQ(recorded_stakes(), 0);

    // The unknown player makes the whole result fail with StoreError; the check that ann's games
    // stay at 2 shows nothing else from this call was applied.
    EXPECT_THROW(matches_.record_result("m3", {{"nobody", 0, 0, true, false, {}}}, 9, 300), store::StoreError);
    EXPECT_EQ(profile("ann").games, 2u);
}

}  // namespace
}  // namespace server::testing
