// What players own survives a restart, a clean stop and a kill -9 at any
// moment: every answered change is on disk, and no change is ever half there.
#include "server_fixture.h"
#include "server_process.h"

#include "store/database.h"

#include <signal.h>

#include <fstream>
#include <sstream>

namespace server::testing {
namespace {

using common::model::Rarity;

// "keeper" must be in config_ before ServerTest::SetUp runs, because the server is built from
// config_ at that point.
class PersistenceTest : public ServerTest {
  protected:
    void SetUp() override {
        config_.admins = {"keeper"};
        ServerTest::SetUp();
    }
};

// Grants gold and cards, keeps the updates the server sent, rebuilds the server on the same data
// directory, and compares what a new sign-in returns.
TEST_F(PersistenceTest, RestartKeepsAccountsProfilesAndInventories) {
    pkt::OnUpdatePlayerProfile profile;
    common::model::PlayerInventory inventory;
    {
        auto c = connect();
        sign_in(*c, "keeper", "keeper-key", "Keeper");
        // A gold grant is answered by a profile update followed by a title message, and the two
        // are expected in that order.
        c->send(pkt::AdminGenGold{1234});
        profile = c->expect<pkt::OnUpdatePlayerProfile>();
        c->expect<pkt::ServerTitleMessage>();
        c->send(pkt::AdminGenCards{40});
        inventory = inflate_inventory(c->expect<pkt::InventoryOnUpdateCompressed>());
    }
    restart();

    auto c = connect();
    SignedIn s = sign_in(*c, "keeper", "keeper-key");
    EXPECT_EQ(s.profile.gold, profile.profile.gold);
    EXPECT_EQ(s.profile.public_, profile.profile.public_);
    EXPECT_EQ(s.inventory.deck, inventory.deck);
    EXPECT_EQ(s.inventory.cards, inventory.cards);
    EXPECT_EQ(s.inventory.items, inventory.items);
    EXPECT_EQ(s.inventory.updated, inventory.updated);

    // A wrong key is still refused after the restart, so the stored key survived as well.
    auto wrong = connect();
    open(*wrong);
    wrong->send(handshake("keeper", "not-the-key"));
    wrong->expect<pkt::HandshakeAuthRequired>();
}

// Building a second Server on the same config_ must throw a runtime_error that names the conflict.
// Reaching the next line means both servers started.
TEST_F(PersistenceTest, SecondServerOnTheSameDataIsRefused) {
    try {
        Server second(config_);
        ADD_FAILURE() << "two servers share " << data_.path();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("another server is using"), std::string::npos) << e.what();
    }
    restart();  // the lock goes with the server that held it
}

// Arguments for a separate server process. The data directory is passed to ServerProcess on its
// own.
std::vector<std::string> keeper_server_args() { return {"--assets", fixture_assets().string(), "--admin", "keeper"}; }

// Starts a new process on the data, where port 0 means it never came up. Signs keeper in and
// returns the stored gold.
int64_t gold_after_restart(const std::filesystem::path& data) {
    ServerProcess again(data, keeper_server_args());
    uint16_t port = again.wait_port();
    if (port == 0) throw std::runtime_error("the server did not come back: " + again.error_output());
    TestClient c(port);
    return sign_in(c, "keeper", "keeper-key").profile.gold;
}

// Each of the 20 grants is answered before the next one is sent. After a SIGKILL, the restarted
// server must report exactly the last answered gold.
TEST(PersistenceProcessTest, KillNineLosesNoAnsweredChange) {
    TempDir data;
    int64_t answered = 0;
    {
        ServerProcess server(data.path(), keeper_server_args());
        uint16_t port = server.wait_port();
        ASSERT_NE(port, 0) << server.error_output();
        TestClient c(port);
        sign_in(c, "keeper", "keeper-key", "Keeper");
        for (int i = 0; i < 20; ++i) {
            c.send(pkt::AdminGenGold{1000});
            answered = c.expect<pkt::OnUpdatePlayerProfile>().profile.gold;
            c.expect<pkt::ServerTitleMessage>();
        }
        server.signal(SIGKILL);
        // The helper reports death by a signal as 128 plus the signal number.
        ASSERT_EQ(server.wait_exit(), 128 + SIGKILL);
    }
    // A new account starts with 300 gold: 300 + 20 * 1000 = 20'300.
    EXPECT_EQ(answered, 300 + 20 * 1000);
    EXPECT_EQ(gold_after_restart(data.path()), answered);
}

// Queues 120 requests without waiting and kills the server after 20 answers, while writes are
// still going. The database must stay intact, and every total must be made of whole grants.
TEST(PersistenceProcessTest, KillNineInTheMiddleOfWritesLeavesWholeChanges) {
    TempDir data;
    int64_t last_seen_gold = 0;
    uint64_t last_seen_cards = 0;
    {
        ServerProcess server(data.path(), keeper_server_args());
        uint16_t port = server.wait_port();
        ASSERT_NE(port, 0) << server.error_output();
        TestClient c(port);
        sign_in(c, "keeper", "keeper-key", "Keeper");
        for (int i = 0; i < 60; ++i) {
            c.send(pkt::AdminGenGold{7});
            c.send(pkt::AdminGenCards{3});
        }
        // Kill while the writes are still going on.
        for (int seen = 0; seen < 20;) {
            auto p = c.receive();
            ASSERT_TRUE(p.has_value());
            // Only profile and inventory updates count toward the 20. Title messages are skipped.
            if (auto* prof = std::get_if<pkt::OnUpdatePlayerProfile>(&p->base())) {
                last_seen_gold = prof->profile.gold;
                ++seen;
            } else if (auto* inv = std::get_if<pkt::InventoryOnUpdateCompressed>(&p->base())) {
                last_seen_cards = inflate_inventory(*inv).cards.total();
                ++seen;
            }
        }
        server.signal(SIGKILL);
        ASSERT_EQ(server.wait_exit(), 128 + SIGKILL);
    }
    {
        // The database file is opened directly. SQLite's integrity_check returns a single "ok" row
        // when the file is sound.
        store::Database db(data.path() / "server.db");
        auto check = db.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
        auto cards =
            db.prepare("SELECT SUM(count) FROM inventory_cards WHERE player = 'keeper' AND place = 'backpack'");
        ASSERT_TRUE(cards.step());
        uint64_t stored_cards = static_cast<uint64_t>(cards.int64(0));
        // Anything the client has seen must already be on disk.
        EXPECT_GE(stored_cards, last_seen_cards);
        // With one starter card, valid totals are 1, 4, 7, and so on. A total of 5 would mean part
        // of a grant was stored.
        EXPECT_EQ((stored_cards - 1) % 3, 0u) << "the starter backpack holds one card; grants come in threes";
    }
    int64_t gold = gold_after_restart(data.path());
    EXPECT_GE(gold, last_seen_gold);
    // The same rule holds for gold: 300 plus a multiple of 7, for example 300 + 7 * 45 = 615.
    EXPECT_EQ((gold - 300) % 7, 0);
}

// On SIGTERM the server exits with 0 and closes its clients. Its log records the stop but never
// the key, and the gold is still the starting 300.
TEST(PersistenceProcessTest, SigtermStopsCleanlyAndClosesConnections) {
    TempDir data;
    ServerProcess server(data.path(), keeper_server_args());
    uint16_t port = server.wait_port();
    ASSERT_NE(port, 0) << server.error_output();
    TestClient c(port);
    sign_in(c, "keeper", "keeper-key", "Keeper");

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait_exit(), 0);
    EXPECT_TRUE(c.wait_closed());
    // The process writes server.log inside its data directory.
    const std::string log = read_file(data.path() / "server.log");
    EXPECT_NE(log.find("Stopping on SIGTERM"), std::string::npos) << log;
    EXPECT_NE(log.find("] Stopped"), std::string::npos);
    EXPECT_EQ(log.find("keeper-key"), std::string::npos) << "a key reached the log";
    EXPECT_EQ(gold_after_restart(data.path()), 300);
}

}  // namespace
}  // namespace server::testing
