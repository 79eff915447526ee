// What a signed-in player asks for: pings, the leader board and the admin
// grants, with the refusals for players who are not administrators.
#include "server_fixture.h"

#include "log/log.h"
#include "store/database.h"

#include <fstream>
#include <sstream>

namespace server::testing {
namespace {

using common::model::ServerMessageType;

// "boss" is made an administrator before the base SetUp starts the server.
class PlayerActionsTest : public ServerTest {
  protected:
    void SetUp() override {
        config_.admins = {"boss"};
        ServerTest::SetUp();
    }
};

TEST_F(PlayerActionsTest, PingIsAnsweredWithTheSameValue) {
    auto c = connect();
    sign_in(*c, "pinger", "pinger-key", "Pinger");
    // The value comes back unchanged, whether zero, negative, large or INT64_MAX.
    for (int64_t value : {int64_t{0}, int64_t{-5}, int64_t{1'700'000'000'123}, INT64_MAX}) {
        c->send(pkt::Ping{value});
        EXPECT_EQ(c->expect<pkt::Pong>().time, value);
    }
}

// Four players sign up, then their ratings are written straight into the database. The board lists
// them from the highest rating down with zero-based places. The tie at 1200 puts "Also Mid" before
// "Mid": name order, and the reverse of player id order.
TEST_F(PlayerActionsTest, LeaderBoardListsPlayersByRatingWithTheTopRowFirst) {
    for (auto [pid, name] : {std::pair{"p-low", "Low"}, {"p-high", "High"}, {"p-mid", "Mid"}, {"p-mid2", "Also Mid"}}) {
        auto c = connect();
        sign_in(*c, pid, "some-key", name);
    }
    {
        store::Database db(data_.path() / "server.db");
        // ?1 binds the player id and ?2 binds the rating.
        for (auto [pid, rating] : {std::pair{"p-low", 900}, {"p-high", 1500}, {"p-mid", 1200}, {"p-mid2", 1200}})
            db.prepare("UPDATE profiles SET rating = ?2 WHERE player = ?1")
                .bind_all(std::string(pid), int64_t{rating})
                .run();
    }
    auto c = connect();
    sign_in(*c, "p-low", "some-key");
    c->send(pkt::LeaderBoardRequest{});
    auto rows = c->expect<pkt::LeaderBoardResponse>().rows;
    ASSERT_EQ(rows.size(), 4u);
    const std::tuple<uint64_t, std::string, int64_t> expected[] = {
        {0, "High", 1500}, {1, "Also Mid", 1200}, {2, "Mid", 1200}, {3, "Low", 900}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].place, std::get<0>(expected[i]));
        EXPECT_EQ(rows[i].name, std::get<1>(expected[i]));
        EXPECT_EQ(rows[i].rating, std::get<2>(expected[i]));
    }
}

// The admin flag arrives in the sign-in settings. A gold grant adds to the starting 300 and is
// confirmed with an Info title. A card grant adds exactly 100 cards, leaves the deck alone and
// includes no normal "Penalty" card.
TEST_F(PlayerActionsTest, AdminGrantsArriveAsProfileAndInventoryUpdates) {
    auto c = connect();
    SignedIn s = sign_in(*c, "boss", "boss-key-1", "The Boss");
    EXPECT_TRUE(s.settings.is_admin);

    c->send(pkt::AdminGenGold{10000});
    EXPECT_EQ(c->expect<pkt::OnUpdatePlayerProfile>().profile.gold, 300 + 10000);
    EXPECT_EQ(c->expect<pkt::ServerTitleMessage>().kind, ServerMessageType::Info);

    c->send(pkt::AdminGenCards{100});
    auto inv = inflate_inventory(c->expect<pkt::InventoryOnUpdateCompressed>());
    EXPECT_EQ(inv.cards.total(), s.inventory.cards.total() + 100);
    EXPECT_EQ(inv.deck, s.inventory.deck);
    EXPECT_EQ(inv.cards.count("Penalty", common::model::Rarity::Normal), 0u);
    c->expect<pkt::ServerTitleMessage>();

    // Whatever is asked, one request grants a bounded amount.
    c->send(pkt::AdminGenGold{UINT64_MAX});
    // One request grants at most 1'000'000, so the total is 300 + 10'000 + 1'000'000 = 1'010'300.
    EXPECT_EQ(c->expect<pkt::OnUpdatePlayerProfile>().profile.gold, 300 + 10000 + 1'000'000);
}

// A non-administrator's grants each get a Danger title and change nothing stored. The log names
// each refused action and the player, but never the key.
TEST_F(PlayerActionsTest, AdminActionsOfOtherPlayersAreRefusedAndLogged) {
    auto log_file = data_.path() / "test.log";
    // The test requires init to return false before the log is used.
    ASSERT_FALSE(common::log::init(log_file, common::log::Level::Info));

    auto c = connect();
    SignedIn before = sign_in(*c, "cheater", "cheater-key", "Cheater");
    EXPECT_FALSE(before.settings.is_admin);
    c->send(pkt::AdminGenGold{10000});
    c->send(pkt::AdminGenCards{100});
    c->send(pkt::Ping{7});
    auto answers = c->until_pong(7);
    // One answer for each refused grant, and nothing else before the pong.
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& a : answers) {
        auto* title = std::get_if<pkt::ServerTitleMessage>(&a);
        ASSERT_NE(title, nullptr) << TestClient::describe(a);
        EXPECT_EQ(title->kind, ServerMessageType::Danger);
    }

    // A second sign-in reads back the stored state, to show the refusals wrote nothing.
    auto again = connect();
    SignedIn after = sign_in(*again, "cheater", "cheater-key");
    EXPECT_EQ(after.profile.gold, before.profile.gold);
    EXPECT_EQ(after.inventory.cards, before.inventory.cards);

    // Logging is shut down before the file is read.
    common::log::shutdown();
    const std::string log = read_file(log_file);
    EXPECT_NE(log.find("refused AdminGenGold from cheater"), std::string::npos) << log;
    EXPECT_NE(log.find("refused AdminGenCards from cheater"), std::string::npos);
    EXPECT_EQ(log.find("cheater-key"), std::string::npos) << "a key reached the log";
}

// Chat and game moves sent outside a match get no answer at all; the connection still answers the
// ping.
TEST_F(PlayerActionsTest, MatchPacketsOutsideAMatchAreIgnored) {
    auto c = connect();
    sign_in(*c, "early", "early-key", "Early Bird");
    c->send(pkt::Chat{});
    c->send(pkt::GamePlayPass{});
    c->send(pkt::GameSurrender{});
    c->send(pkt::GameCancelSearch{});
    c->send(pkt::Ping{9});
    EXPECT_TRUE(c->until_pong(9).empty());
}

}  // namespace
}  // namespace server::testing
