// kill -9 of a real server process while players trade, craft and upgrade:
// after a restart every good is with its owner, its buyer or in an open lot,
// gold is what it was less the fees, nothing is doubled, and every answered
// change is there.
#include "server_fixture.h"
#include "server_process.h"

#include "store/database.h"
#include "store/inventory_rows.h"

#include <signal.h>

#include <atomic>
#include <map>
#include <random>
#include <thread>

namespace server::testing {
namespace {

using common::model::Id;
using common::model::Rarity;
namespace entry = common::model::market_entry;

// Each trader is passed as --admin, so each can ask for generated cards and gold.
const std::vector<std::string> kPlayers = {"trader1", "trader2", "trader3", "trader4"};

// The killed server and the restarted one get the same arguments.
std::vector<std::string> traders_server_args() {
    std::vector<std::string> args = {"--assets", fixture_assets().string(), "--house-lots",
                                     "0",        "--sign-ups-per-minute",   "100"};
    for (const auto& p : kPlayers) {
        args.push_back("--admin");
        args.push_back(p);
    }
    return args;
}

using CardTotals = std::map<std::pair<std::string, std::string>, int64_t>;

// Totals over all players. Cards and items count whether owned or in an active lot, so listing or
// buying only moves them. Gold adds back the fees of sold lots, so a sale keeps the sum.
struct World {
    CardTotals cards;  // owned or in an open lot
    std::map<std::string, int64_t> items;
    int64_t gold = 0;  // owned plus the fees the market kept
};

World read_world(store::Database& db) {
    World w;
    for (auto st = db.prepare("SELECT ty, rarity, SUM(count) FROM inventory_cards GROUP BY ty, rarity"); st.step();)
        w.cards[{st.text(0), st.text(1)}] += st.int64(2);
    for (auto st = db.prepare("SELECT ty, SUM(count) FROM inventory_items GROUP BY ty"); st.step();)
        w.items[st.text(0)] += st.int64(1);
    for (auto st = db.prepare("SELECT kind, ty, rarity, SUM(q) FROM market_lots WHERE state = 'active' "
                              "GROUP BY kind, ty, rarity");
         st.step();) {
        if (st.text(0) == "card")
            w.cards[{st.text(1), st.text(2)}] += st.int64(3);
        else
            w.items[st.text(1)] += st.int64(3);
    }
    // COALESCE makes the fee part 0 while no lot is sold, so the sum is not NULL.
    auto gold = db.prepare("SELECT (SELECT SUM(gold) FROM profiles) + "
                           "(SELECT COALESCE(SUM(fee), 0) FROM market_lots WHERE state = 'sold')");
    gold.step();
    w.gold = gold.int64(0);
    return w;
}

struct Trades {
    std::vector<std::string> listed;  // lot ids the server confirmed
    std::vector<std::string> bought;
};

// One player trading until the server dies: lists a backpack card, then buys
// somebody else's lot from the newest page.
void trade(uint16_t port, const std::string& pid, uint32_t seed, std::atomic<int>& answered, Trades& out) {
    // Requests go on until the connection throws after the kill. listed and bought hold only what
    // the server confirmed, so a request cut off without an answer counts in neither.
    try {
        TestClient c(port);
        SignedIn s = sign_in(c, pid, pid + "-key");
        // A local copy, kept up to date from the answers, so only cards still held are offered.
        auto backpack = s.inventory.cards;
        std::mt19937 rng(seed);
        for (;;) {
            if (backpack.total() > 0) {
                auto it = backpack.cards.begin();
                std::advance(it, static_cast<long>(rng() % backpack.cards.size()));
                auto [ty, rarity] = it->first;
                // Prices fall between 20 and 199.
                int64_t price = 20 + static_cast<int64_t>(rng() % 180);
                for (const auto& p : c.answers(pkt::MarketSell{{entry::Card{ty, rarity}, price, 1, 24}}))
                    if (auto* ok = std::get_if<pkt::MarketSellOk>(&p.base())) {
                        out.listed.push_back(ok->lot.text);
                        // A card leaves the local backpack only when the listing is confirmed.
                        backpack.remove(ty, rarity, 1);
                    }
                // answered is shared by all trader threads; the test waits on it before the kill.
                ++answered;
            }
            std::vector<proto::MarketLot> others;
            for (const auto& p : c.answers(pkt::MarketRequest{}))
                if (auto* page = std::get_if<pkt::MarketResponseCompressed>(&p.base()))
                    for (auto& lot : inflate_lots(*page))
                        if (lot.seller_id.text != pid) others.push_back(std::move(lot));
            // Nobody else has a lot yet, so the loop lists again.
            if (others.empty()) continue;
            const auto& lot = others[rng() % others.size()];
            for (const auto& p : c.answers(pkt::MarketBuy{{}, lot.seller_id, lot.id})) {
                if (std::holds_alternative<pkt::MarketBuyOk>(p.base())) out.bought.push_back(lot.id.text);
                // A bought card goes into the backpack and can be listed again.
                if (auto* card = std::get_if<pkt::InventoryOnAddCard>(&p.base()))
                    backpack.add(card->ty, card->rarity, 1);
            }
            ++answered;
        }
    } catch (const std::exception&) {
        // The server is gone: what was answered is what counts.
    }
}

// Four admins get 30 generated cards each and the world is snapshotted. One trading thread per
// player then runs until 160 requests are answered or 60 seconds pass, and the server is killed.
// The database must keep the totals and every confirmed listing and buy, and the restarted server
// must report the stored gold.
TEST(EconomyCrashTest, KillNineInAStormOfSalesAndBuysLosesAndDoublesNothing) {
    TempDir data;
    World before;
    std::vector<Trades> trades(kPlayers.size());
    {
        ServerProcess server(data.path(), traders_server_args());
        uint16_t port = server.wait_port();
        ASSERT_NE(port, 0) << server.error_output();
        for (const auto& pid : kPlayers) {
            TestClient c(port);
            // sign_in here also sets a display name: "trader1" becomes "Trader 1".
            sign_in(c, pid, pid + "-key", "Trader " + pid.substr(6));
            c.send(pkt::AdminGenCards{30});
            c.expect<pkt::InventoryOnUpdateCompressed>();
            c.expect<pkt::ServerTitleMessage>();
        }
        {
            store::Database db(data.path() / "server.db");
            // The snapshot is read after generation and before any trade, straight from the
            // database file while the server runs.
            before = read_world(db);
        }
        std::atomic<int> answered = 0;
        std::vector<std::thread> players;
        for (size_t i = 0; i < kPlayers.size(); ++i)
            players.emplace_back(trade, port, kPlayers[i], static_cast<uint32_t>(i + 1), std::ref(answered),
                                 std::ref(trades[i]));
        // Kill while the storm is at full strength.
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (answered < 160 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
        server.signal(SIGKILL);
        // 128 plus the signal number is the exit status expected from ServerProcess for a killed
        // process: 137 for SIGKILL.
        EXPECT_EQ(server.wait_exit(), 128 + SIGKILL);
        // The threads end on their own once their connections fail, so joining after the kill does
        // not hang.
        for (auto& t : players) t.join();
        ASSERT_GE(answered, 160) << "the storm did not get going";
    }

    {
        store::Database db(data.path() / "server.db");
        // SQLite answers integrity_check with a single row reading "ok" when the file is sound.
        auto check = db.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
        World after = read_world(db);
        EXPECT_EQ(after.cards, before.cards) << "a card was lost or doubled";
        EXPECT_EQ(after.items, before.items);
        EXPECT_EQ(after.gold, before.gold) << "gold is what it was, less the fees";

        size_t sold = 0;
        for (size_t i = 0; i < kPlayers.size(); ++i) {
            for (const auto& lot : trades[i].listed) {
                auto st = db.prepare("SELECT seller FROM market_lots WHERE id = ?1");
                // Lot ids come back as text and are bound as integers.
                st.bind_all(std::stoll(lot));
                ASSERT_TRUE(st.step()) << "answered listing " << lot << " is missing";
                EXPECT_EQ(st.text(0), kPlayers[i]);
            }
            for (const auto& lot : trades[i].bought) {
                auto st = db.prepare("SELECT state, buyer FROM market_lots WHERE id = ?1");
                st.bind_all(std::stoll(lot));
                ASSERT_TRUE(st.step());
                // A confirmed buy must have reached the database as sold, with this player as
                // buyer.
                EXPECT_EQ(st.text(0), "sold");
                EXPECT_EQ(st.text(1), kPlayers[i]) << "answered buy of lot " << lot;
                ++sold;
            }
        }
        EXPECT_GT(sold, 0u);
    }

    // The restarted server serves the same world.
    ServerProcess again(data.path(), traders_server_args());
    uint16_t port = again.wait_port();
    ASSERT_NE(port, 0) << again.error_output();
    store::Database db(data.path() / "server.db");
    for (const auto& pid : kPlayers) {
        TestClient c(port);
        SignedIn s = sign_in(c, pid, pid + "-key");
        auto st = db.prepare("SELECT gold FROM profiles WHERE player = ?1");
        st.bind_all(pid);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(s.profile.gold, st.int64(0));
    }
}

// Two ingots are written straight into the database, and a Warlord is crafted from them. Imp
// upgrades paying 2000 are then asked for until one succeeds, noting the gold from each answer.
// After the kill and restart, the gold, the crafted card, the spent ingots and the upgraded Imps
// must all be as last answered.
TEST(EconomyCrashTest, CraftingAndUpgradesSurviveKillNine) {
    TempDir data;
    int64_t gold = 0;
    uint64_t raised = 0;
    {
        ServerProcess server(data.path(), traders_server_args());
        uint16_t port = server.wait_port();
        ASSERT_NE(port, 0) << server.error_output();
        TestClient c(port);
        sign_in(c, "trader1", "trader1-key", "Trader 1");
        {
            store::Database db(data.path() / "server.db");
            std::lock_guard lock(db.mutex());
            store::rows::put_items(db, "trader1", "IronIngot", 2);
        }
        auto crafted = c.answers(pkt::RequestCardCraft{"Warlord"});
        ASSERT_EQ(packet_names(crafted), (std::vector<std::string>{"InventoryOnRemoveItems", "InventoryOnAddCard"}));
        c.send(pkt::AdminGenGold{100'000});
        c.expect<pkt::OnUpdatePlayerProfile>();
        c.expect<pkt::ServerTitleMessage>();
        // The first packet of each answer tells success, and the second carries the profile, so
        // gold ends as the last answered value.
        while (raised == 0) {
            auto got = c.answers(pkt::RequestUpgradeCard{"Imp", Rarity::Normal, 2000});
            raised += std::holds_alternative<pkt::ResponseUpgradeCardSuccess>(got.at(0).base());
            gold = std::get<pkt::OnUpdatePlayerProfile>(got.at(1).base()).profile.gold;
        }
        server.signal(SIGKILL);
        ASSERT_EQ(server.wait_exit(), 128 + SIGKILL);
    }
    ServerProcess again(data.path(), traders_server_args());
    uint16_t port = again.wait_port();
    ASSERT_NE(port, 0) << again.error_output();
    TestClient c(port);
    SignedIn s = sign_in(c, "trader1", "trader1-key");
    EXPECT_EQ(s.profile.gold, gold);
    EXPECT_EQ(s.inventory.cards.count("Warlord", Rarity::Normal), 1u);
    EXPECT_EQ(s.inventory.items.quantity("IronIngot"), 0u);
    EXPECT_EQ(s.inventory.deck.count("Imp", Rarity::Rare), raised);
    // Eight Normal Imps are counted before any upgrade, and each success turns one into a Rare.
    EXPECT_EQ(s.inventory.deck.count("Imp", Rarity::Normal), 8u - raised);
}

}  // namespace
}  // namespace server::testing
