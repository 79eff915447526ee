/*
 * Drives the client application through the AppTest fixture: each test passes packets to receive
 * and checks what they change. The checks cover the PvP screen's incoming queue, the global state,
 * files in the test directory, queued events and notices, and the inventory, market and upgrade
 * screens. every_variant builds one default packet per protocol alternative, so routing and
 * dropping are checked across the whole protocol rather than a hand-picked list. Logging goes to a
 * stream the tests search, and sent() is read to take what the application has sent so far.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>

#include <fmt/format.h>

#include "app/local_config.h"
#include "app_test_env.h"
#include "protocol/compact/codec.h"
#include "protocol/zlib_body.h"
#include "util/clock.h"

namespace dispatch_test {
namespace {

namespace fs = std::filesystem;
namespace packet = common::protocol::packet;
namespace event = client::app::event;
using app_test::AppTest;
using client::app::AppEvent;
using client::app::AppState;
using client::app::AppStateKind;
using client::app::GlobalState;
using client::app::LoadStage;
using common::model::Rarity;
using common::model::ServerSystemMessageKind;
using common::protocol::Packet;

// Adds nothing to AppTest; it only names the suite for the dispatch tests.
class Dispatch : public AppTest {};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fold expression runs the lambda once per index, in order, each time emplacing the I-th
// alternative of the packet's variant. So index_sequence<64> gives 64 packets whose index() runs
// from 0 to 63.
template <std::size_t... I> std::vector<Packet> every_variant(std::index_sequence<I...>) {
    std::vector<Packet> out;
    (out.push_back([] {
        Packet p;
        p.base().template emplace<I>();
        return p;
    }()),
     ...);
    return out;
}

// ---- Routing ------------------------------------------------------------------------

TEST_F(Dispatch, EveryMatchPacketWaitsForThePvpScreen) {
    // Tags the dispatch hands to the PvP screen; of those the screen keeps only what a match is made of.
    std::set<std::size_t> to_pvp{0, 1, 2, 4, 6, 8, 42, 43, 44, 46, 47, 49, 50, 52, 54, 55, 56, 57, 60, 62, 63};
    // Tags 13 to 31 inclusive also go to the PvP screen.
    for (std::size_t tag = 13; tag <= 31; ++tag) to_pvp.insert(tag);
    const std::set<std::size_t> kept{18, 19, 20, 21, 23, 25, 26, 29, 30, 63};

    // Packets are received in ascending tag order, which is also the iteration order of the
    // std::set `kept`, so the order check below can walk the set.
    const auto packets = every_variant(std::make_index_sequence<64>{});
    for (const Packet& p : packets) {
        // Counting the queue's growth per packet shows that each kept tag adds exactly one entry
        // and every other tag adds none.
        const std::size_t before = pvp_->incoming_size();
        const auto state_before = state();
        receive(p);
        EXPECT_EQ(pvp_->incoming_size() - before, kept.contains(p.index()) ? 1u : 0u)
            << common::protocol::packet_name(p) << " (tag " << p.index() << ")";
        // For tags routed to the PvP screen the application state must not change; tag 21 is left
        // out of this check.
        if (to_pvp.contains(p.index()) && p.index() != 21) {
            EXPECT_EQ(state(), state_before) << common::protocol::packet_name(p) << " changed the state";
        }
    }
    // Arrival order is kept.
    const auto queued = pvp_->take_incoming();
    ASSERT_EQ(queued.size(), kept.size());
    std::size_t i = 0;
    for (const std::size_t tag : kept) EXPECT_EQ(queued[i++].index(), tag);
}

// Entering SearchGame sends one GameRequest, taken here so that the later empty check covers only
// what GameFound causes.
TEST_F(Dispatch, MatchFoundWhileSearchingSwitchesToPvpAndAsksForNothing) {
    app_->set_state(AppStateKind::SearchGame);
    ASSERT_EQ(sent(), std::vector<Packet>{packet::GameRequest{}});
    // The stale packet stays at the front, so GameFound is the second entry: the queue is not
    // cleared on the switch.
    pvp_->push_incoming(packet::GameNextTurn{});  // left over from an earlier match

    packet::GameFound found;
    found.msg.id = common::model::Id::of("match1");
    found.msg.bid_timeout = 30;
    receive(found);

    EXPECT_EQ(state(), AppStateKind::Pvp);
    EXPECT_TRUE(sent().empty());
    const auto queued = pvp_->take_incoming();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[1], Packet(found));
    EXPECT_TRUE(logged("State SearchGame -> Pvp"));
}

TEST_F(Dispatch, SellConfirmationAndSearchNoticeAreDroppedWithATraceRecord) {
    // The log is reopened at Trace level because the drop records are written at that level.
    common::log::init(log_, common::log::Level::Trace);
    app_->set_state(AppStateKind::Market);
    (void)sent();
    receive(packet::MarketSellOk{common::model::Id::of("lot")});
    receive(packet::GameSearching{});
    EXPECT_EQ(state(), AppStateKind::Market);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(app_->pending_events().empty());
    EXPECT_EQ(pvp_->incoming_size(), 0u);
    EXPECT_TRUE(logged("TRACE client::scene::pvp] Dropped MarketSellOk: no match uses it"));
    EXPECT_TRUE(logged("TRACE client::scene::pvp] Dropped GameSearching: no match uses it"));
}

// Every packet whose direction is not sent by the server is received while in Market. None may
// change a state field, send anything, queue anything, or miss its trace record.
TEST_F(Dispatch, PacketsNoServerSendsTakeNoEffectAndAreTraced) {
    common::log::init(log_, common::log::Level::Trace);
    app_->set_state(AppStateKind::Market);
    (void)sent();
    std::size_t dropped = 0;
    for (const Packet& p : every_variant(std::make_index_sequence<64>{})) {
        if (common::protocol::sent_by_server(common::protocol::direction(p))) continue;
        ++dropped;
        const std::string_view name = common::protocol::packet_name(p);
        SCOPED_TRACE(name);
        const GlobalState before = app_->get_state();
        receive(p);
        const GlobalState after = app_->get_state();
        EXPECT_EQ(after.state, before.state);
        EXPECT_EQ(after.loaded, before.loaded);
        EXPECT_EQ(after.message, before.message);
        EXPECT_EQ(after.auth_error, before.auth_error);
        EXPECT_EQ(after.player_id, before.player_id);
        EXPECT_EQ(after.online, before.online);
        EXPECT_TRUE(sent().empty());
        EXPECT_TRUE(app_->pending_events().empty());
        EXPECT_TRUE(app_->pending_notices().empty());
        EXPECT_EQ(pvp_->incoming_size(), 0u);
        EXPECT_TRUE(logged(fmt::format("TRACE client::network] Dropped {}: no server sends it\n", name)));
    }
    // Guards against the loop skipping every packet, which would let the test pass without
    // checking anything.
    EXPECT_GT(dropped, 0u) << "no packet was tried";
}

// ---- Global state -----------------------------------------------------------------------

TEST_F(Dispatch, PongMeasuresTheRoundTripEvenFromTheFuture) {
    receive(packet::Pong{common::now_ms() - 250});
    EXPECT_GE(network_->ping(), 250);
    EXPECT_LT(network_->ping(), 250 + 5000);
    receive(packet::Pong{common::now_ms() + 60'000});
    EXPECT_LT(network_->ping(), -55'000);
}

struct StateCase {
    const char* name;
    Packet packet;
    std::function<void(const GlobalState&)> check;
};

// The cases run in turn on one application, and each checks only the field its packet sets.
TEST_F(Dispatch, SimpleStateChanges) {
    const StateCase cases[] = {
        {"online count", packet::ResponseOnlineCount{42}, [](const GlobalState& g) { EXPECT_EQ(g.online, 42u); }},
        {"sign-in wanted", packet::HandshakeAuthRequired{},
         [](const GlobalState& g) { EXPECT_EQ(g.state, AppState(AppStateKind::AuthRequired)); }},
        {"sign-in refused", packet::HandshakeRequestError{"Wrong key"},
         [](const GlobalState& g) { EXPECT_EQ(g.auth_error, "Wrong key"); }},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        receive(c.packet);
        c.check(app_->get_state());
    }
    EXPECT_TRUE(sent().empty());
}

struct SystemCase {
    ServerSystemMessageKind kind;
    AppStateKind expected_state;
    std::optional<std::string> expected_message;
    std::optional<std::string> expected_loader_key;
    bool reconnect;
};

// One fresh application per row: a row must not see what an earlier one did.
class DispatchSystemMessage : public AppTest, public testing::WithParamInterface<SystemCase> {};

// Every row starts in Inventory. NotEnoughGold leaves the state there, while DeckInvalid and
// NoGoldForPvp go to MainMenu; the two error kinds put their text in a Loading event rather than
// in the message. Only VersionMismatch turns reconnection off.
TEST_P(DispatchSystemMessage, ChangesStateMessageAndReconnection) {
    const SystemCase& c = GetParam();
    app_->set_state(AppStateKind::Inventory);
    receive(packet::ServerSystemMessage{c.kind});
    const GlobalState now = app_->get_state();
    EXPECT_EQ(now.state.kind, c.expected_state);
    EXPECT_EQ(now.message, c.expected_message);
    const std::vector<AppEvent> events = app_->pending_events();
    // A loader key means exactly one Loading event carrying it; without one, no event at all.
    if (c.expected_loader_key) {
        EXPECT_EQ(events, std::vector<AppEvent>{event::Loading{c.expected_loader_key}});
    } else {
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(network_->reconnect(), c.reconnect);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DispatchSystemMessage,
                         testing::Values(SystemCase{ServerSystemMessageKind::VersionMismatch, AppStateKind::SystemError,
                                                    std::nullopt, "Invalid client version, please update", false},
                                         SystemCase{ServerSystemMessageKind::DeckInvalid, AppStateKind::MainMenu,
                                                    "error.deck_invalid", std::nullopt, true},
                                         SystemCase{ServerSystemMessageKind::NoGoldForPvp, AppStateKind::MainMenu,
                                                    "error.no_gold_for_pvp", std::nullopt, true},
                                         SystemCase{ServerSystemMessageKind::NotEnoughGold, AppStateKind::Inventory,
                                                    "error.no_gold", std::nullopt, true},
                                         SystemCase{ServerSystemMessageKind::UnableToConnect, AppStateKind::SystemError,
                                                    std::nullopt, "Unable to connect", true}),
                         [](const testing::TestParamInfo<SystemCase>& info) {
                             // Each row is named in the test output by the enum name of its kind.
                             return std::string(common::reflect::enum_name(info.param.kind));
                         });

// ---- Assets cache ------------------------------------------------------------------------

common::model::AssetsFile small_bundle() {
    // The Greek translation puts multi-byte UTF-8 into the bundle, so the round trip through the
    // saved file is checked beyond ASCII.
    common::model::AssetsFile assets;
    assets.textures = {{"coin", {0x89, 'P', 'N', 'G'}}, {"border", {1, 2, 3}}};
    assets.sounds = {{"gui_click", {'O', 'g', 'g', 'S'}}};
    assets.translations[common::model::GuiLang::EN].texts = {{"cancel", "Cancel"}};
    assets.translations[common::model::GuiLang::EL].texts = {{"cancel", "Ακύρωση"}};
    return assets;
}

// 16909060 is 0x01020304, so ass.crc holds the checksum as four big-endian bytes. ass.bin must
// decode back to the same bundle and use every byte of the file.
TEST_F(Dispatch, InitResponseWithABundleSavesBundleThenChecksum) {
    packet::InitResponse init;
    init.msg.assets = small_bundle();
    init.msg.assets_crc = 16909060;
    receive(init);

    EXPECT_EQ(file_bytes(dir_ / "ass.crc"), (std::vector<std::uint8_t>{0x01, 0x02, 0x03, 0x04}));
    const auto bundle = common::protocol::compact::decode<common::model::AssetsFile>(file_bytes(dir_ / "ass.bin"));
    ASSERT_TRUE(bundle.value);
    EXPECT_EQ(*bundle.value, small_bundle());
    EXPECT_EQ(bundle.consumed, file_bytes(dir_ / "ass.bin").size());

    const GlobalState now = app_->get_state();
    EXPECT_TRUE(now.loaded.contains(LoadStage::Init));
    EXPECT_TRUE(now.assets_ready);
    // The checksum is logged in decimal at Debug level.
    EXPECT_TRUE(logged("DEBUG client::app] Server assets crc 16909060"));
}

// With no bundle in the response nothing is written, yet the Init stage and assets_ready are still
// set.
TEST_F(Dispatch, InitResponseWithoutABundleWritesNothingAndStillLoads) {
    receive(packet::InitResponse{});
    EXPECT_FALSE(fs::exists(dir_ / "ass.bin"));
    EXPECT_FALSE(fs::exists(dir_ / "ass.crc"));
    const GlobalState now = app_->get_state();
    EXPECT_TRUE(now.loaded.contains(LoadStage::Init));
    EXPECT_TRUE(now.assets_ready);
}

TEST_F(Dispatch, UnwritableChecksumStopsAfterTheBundleIsOnDisk) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this test's directory
    // A directory at the checksum's path makes writing the checksum fail.
    fs::create_directory(dir_ / "ass.crc");
    packet::InitResponse init;
    init.msg.assets = small_bundle();
    init.msg.assets_crc = 7;
    // The death happens in a child process; finding ass.bin afterwards shows the bundle was
    // written before the checksum write failed.
    EXPECT_DEATH(receive(init), "Unable to save local assets: Is a directory");
    EXPECT_TRUE(fs::exists(dir_ / "ass.bin"));
}

// ---- Handshake and settings -------------------------------------------------------------------

TEST_F(Dispatch, HandshakeAsksForTheOnlineCountAndKeepsTheCredentials) {
    // On a handshake the application first asks for the online count and stores the player id in
    // the state. It writes both credentials to the cfg file and to the in-memory config, and the
    // key must never appear in the log.
    receive(packet::HandshakeResponse{common::model::Id::of("pid-7"), "s3cret-key"});

    const auto packets = sent();
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(packets.front(), Packet(packet::RequestOnlineCount{}));
    EXPECT_EQ(app_->get_state().player_id, "pid-7");

    const auto cfg = client::app::read_local_config_file(dir_ / "cfg");
    ASSERT_TRUE(cfg);
    EXPECT_EQ(cfg->key, "s3cret-key");
    EXPECT_EQ(cfg->pid, "pid-7");
    EXPECT_EQ(app_->get_local_config().key, "s3cret-key");
    EXPECT_TRUE(logged("Write local cfg"));
    EXPECT_FALSE(logged("s3cret-key"));
}

TEST_F(Dispatch, HandshakeKeepsTheCredentialsInMemoryWhenCfgCannotBeWritten) {
    fs::create_directory(dir_ / "cfg");  // a directory cannot be replaced by the file
    // The write fails and is logged as an error, but the player id is still kept in memory and in
    // the state.
    receive(packet::HandshakeResponse{common::model::Id::of("pid-7"), "k"});
    EXPECT_TRUE(logged("ERROR client::app] Error writing local cfg file: "));
    EXPECT_EQ(app_->get_local_config().pid, "pid-7");
    EXPECT_EQ(app_->get_state().player_id, "pid-7");
}

// Builds a ServerSettings packet with the given catalogues and admin flag.
packet::ServerSettings settings(std::vector<common::model::Card> cards, std::vector<common::model::CraftItem> items,
                                bool admin) {
    packet::ServerSettings s;
    s.msg.cards = std::move(cards);
    s.msg.items = std::move(items);
    s.msg.is_admin = admin;
    return s;
}

TEST_F(Dispatch, ServerSettingsFillTheCataloguesSortedByTypeBytes) {
    using app_test::catalogue_card;
    using app_test::catalogue_item;
    // The cards arrive unsorted and include "wolf" beside "Wolf", which byte order keeps apart and
    // places after it.
    receive(settings({catalogue_card("Wolf"), catalogue_card("Archer"), catalogue_card("Arch"), catalogue_card("wolf")},
                     {catalogue_item("Iron"), catalogue_item("Oak")}, true));

    EXPECT_TRUE(app_->admin());
    EXPECT_TRUE(app_->get_state().loaded.contains(LoadStage::ServerAssets));
    const std::string log = log_text();
    // Byte order: a prefix first, capitals before small letters.
    const auto at = [&](const std::string& s) { return log.find(s); };
    ASSERT_NE(at("Got Arch\n"), std::string::npos);
    EXPECT_LT(at("Got Arch\n"), at("Got Archer\n"));
    EXPECT_LT(at("Got Archer\n"), at("Got Wolf\n"));
    EXPECT_LT(at("Got Wolf\n"), at("Got wolf\n"));
    EXPECT_LT(at("Got wolf\n"), at("Got 4 cards\n"));

    const auto items = app_->items();
    ASSERT_EQ(items.size(), 2u);
    // Catalogue items start with a count of zero.
    for (const auto& item : items) EXPECT_EQ(item.count, 0u);
    EXPECT_EQ(app_->get_item_by("Oak")->tier.value, 1);
}

// A later settings packet replaces the entries whose type it names (Wolf's attack 2 becomes 9),
// keeps the others (Archer), and sets the admin flag anew.
TEST_F(Dispatch, LaterSettingsReplaceTypesAndKeepMissingOnes) {
    using app_test::catalogue_card;
    receive(settings({catalogue_card("Archer", 1), catalogue_card("Wolf", 2)}, {}, true));
    receive(settings({catalogue_card("Wolf", 9)}, {}, false));
    EXPECT_FALSE(app_->admin());
    EXPECT_EQ(app_->cards().size(), 2u);
    EXPECT_EQ(app_->get_card("Archer")->attack, 1);
    EXPECT_EQ(app_->get_card("Wolf")->attack, 9);
}

// ---- Inventory, profile, notices --------------------------------------------------------------

TEST_F(Dispatch, CardAndItemArrivalsAreQueuedForTheMainThread) {
    // Arrivals are not applied at once but queued as events in arrival order, and a market
    // purchase queues the buy sound.
    receive(packet::InventoryOnAddCard{"Wolf", Rarity::Epic, 3});
    receive(packet::InventoryOnAddItem{"Iron", 4});
    receive(packet::MarketBuyOk{});
    EXPECT_EQ(app_->pending_events(),
              (std::vector<AppEvent>{event::AddCard{"Wolf", Rarity::Epic}, event::AddItem{4, "Iron"},
                                     event::PlaySound{"gui_buy", 1.0f}}));
}

TEST_F(Dispatch, RemovalsTakeOneCardAndTheNamedItemCounts) {
    stock_catalogue({"Wolf", "Archer"});
    // Before any inventory: nothing to change, nothing breaks.
    receive(packet::InventoryOnRemoveCard{"Wolf", Rarity::Rare, 1});
    receive(packet::InventoryOnRemoveItem{"Iron", 1});
    EXPECT_FALSE(app_->has_inventory());

    receive(packet::InventoryOnUpdate{
        app_test::inventory({}, app_test::stock({{"Wolf", Rarity::Rare, 2}, {"Archer", Rarity::Rare, 1}}))});
    // The card removal takes one card whatever its last field says: the backpack goes from three
    // cards to two, and map and vec keep the same size.
    receive(packet::InventoryOnRemoveCard{"Wolf", Rarity::Rare, 2});
    receive(packet::InventoryOnRemoveItem{"Iron", 1});
    receive(packet::InventoryOnRemoveItems{{{"Iron", 2}, {"Oak", 1}}});
    app_->with_inventory([](client::app::PlayerLocalInventory* local) {
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->backpack.map.size(), 2u);
        EXPECT_EQ(local->backpack.vec.size(), 2u);
        EXPECT_EQ(local->items.quantity("Iron"), 2u);
    });
}

// The profile and the leaderboard are stored for reading, while a title message becomes a pending
// notice with its kind and text.
TEST_F(Dispatch, ProfileLeadersAndTitleMessagesAreStored) {
    common::model::PlayerProfile profile;
    profile.gold = 1200;
    profile.public_.name = "Ada";
    receive(packet::OnUpdatePlayerProfile{profile});
    receive(packet::LeaderBoardResponse{{{1, "Ada", 1500}, {2, "Bo", 1400}}});
    receive(packet::ServerTitleMessage{common::model::ServerMessageType::Danger, "Maintenance soon"});

    ASSERT_TRUE(app_->profile());
    EXPECT_EQ(app_->profile()->gold, 1200);
    ASSERT_EQ(app_->leaders().size(), 2u);
    EXPECT_EQ(app_->leaders()[1].name, "Bo");
    const auto notices = app_->pending_notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, common::model::ServerMessageType::Danger);
    EXPECT_EQ(notices[0].text, "Maintenance soon");
}

// ---- Compressed bodies ------------------------------------------------------------------

template <class T> std::vector<std::uint8_t> compressed(const T& value) {
    return common::protocol::deflate_zlib(common::protocol::compact::encode(value));
}

TEST_F(Dispatch, CompressedInventoryAndMarketPageTakeEffect) {
    // Every Wolf card in the compressed deck becomes its own entry, so 32 cards give 32 entries.
    stock_catalogue({"Wolf"});
    receive(packet::InventoryOnUpdateCompressed{
        compressed(app_test::inventory(app_test::stock({{"Wolf", Rarity::Normal, 32}}), {}))});
    app_->with_inventory([](client::app::PlayerLocalInventory* local) {
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->deck.map.size(), 32u);
        EXPECT_EQ(local->updated, 99);
    });

    common::protocol::MarketLot lot;
    lot.id = common::model::Id::of("lot1");
    lot.entry = common::model::market_entry::Item{"Iron"};
    lot.price = 30;
    // Two identical lots are both kept; duplicates are not merged.
    receive(packet::MarketResponseCompressed{compressed(std::vector<common::protocol::MarketLot>{lot, lot})});
    EXPECT_EQ(market_->lots().size(), 2u);
}

struct BadBodyCase {
    const char* name;
    std::vector<std::uint8_t> body;
};

// A valid inventory of three cards and one market lot are set first. Every bad body must leave
// both untouched while logging a decode error.
TEST_F(Dispatch, BadCompressedBodiesAreLoggedAndIgnored) {
    stock_catalogue({"Wolf"});
    std::vector<std::uint8_t> damaged = compressed(app_test::inventory({}, {}));
    damaged.back() ^= 0xFF;  // the Adler-32 trailer no longer matches
    std::vector<std::uint8_t> truncated = compressed(app_test::inventory({}, {}));
    // Cutting the stream in half loses its end and its trailer.
    truncated.resize(truncated.size() / 2);
    const BadBodyCase cases[] = {
        {"not zlib at all", {1, 2, 3, 4, 5}},
        {"damaged checksum", damaged},
        {"cut short", truncated},
        {"inflates to bytes that are no record", common::protocol::deflate_zlib(std::vector<std::uint8_t>(8, 0xFF))},
        {"empty", {}},
    };

    receive(packet::InventoryOnUpdate{app_test::inventory(app_test::stock({{"Wolf", Rarity::Rare, 3}}), {})});
    common::protocol::MarketLot kept;
    kept.id = common::model::Id::of("kept");
    market_->set_lots({kept});

    for (const BadBodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log before each packet ties each expected error record to that packet
        // alone.
        log_.str("");
        receive(packet::InventoryOnUpdateCompressed{c.body});
        EXPECT_TRUE(logged("ERROR common::protocol::compact] Error decoding packet: ")) << log_text();
        log_.str("");
        receive(packet::MarketResponseCompressed{c.body});
        EXPECT_TRUE(logged("ERROR common::protocol::compact] Error decoding packet: ")) << log_text();

        app_->with_inventory([](client::app::PlayerLocalInventory* local) {
            ASSERT_NE(local, nullptr);
            EXPECT_EQ(local->deck.map.size(), 3u);
        });
        ASSERT_EQ(market_->lots().size(), 1u);
        EXPECT_EQ(market_->lots()[0].id.text, "kept");
    }
}

// ---- Market and upgrades -------------------------------------------------------------------

TEST_F(Dispatch, MarketErrorIsKeptForTheScreen) {
    receive(packet::MarketError{common::model::MarketError::NoGold});
    EXPECT_EQ(market_->error(), common::model::MarketError::NoGold);
}

// Every Upgrade test starts with a deck of two Normal Wolf cards and one Rare Wolf. A non-zero
// upgrade amount and chance are set so that a reset to zero is visible.
class Upgrade : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        stock_catalogue({"Wolf"});
        app_->set_inventory(
            app_test::inventory(app_test::stock({{"Wolf", Rarity::Normal, 2}, {"Wolf", Rarity::Rare, 1}}), {}));
        inventory_->set_upgrade_amount(500);
        inventory_->set_upgrade_chance(42.5f);
    }

    std::map<Rarity, int> deck_rarities() {
        std::map<Rarity, int> counts;
        app_->with_inventory([&](client::app::PlayerLocalInventory* local) {
            for (const auto& card : local->deck.vec) counts[card.card.rarity] += 1;
        });
        return counts;
    }

    void expect_panel_reset() {
        EXPECT_EQ(inventory_->upgrade_amount(), 0);
        EXPECT_EQ(inventory_->upgrade_chance(), 0.0f);
    }
};

// On success the panel's card takes the packet's new rarity and the default bubble animation, and
// one Normal deck card becomes Epic. The level-up sound is then queued and the panel resets.
TEST_F(Upgrade, SuccessRaisesThePanelCardAndOneDeckCard) {
    client::card::RenderCard panel = client::card::RenderCard::of(app_test::catalogue_card("Wolf"), "x");
    panel.card.rarity = Rarity::Normal;
    inventory_->set_upgrade_card(panel);

    // The packet's own type is not the one looked for: the panel's card decides.
    receive(packet::ResponseUpgradeCardSuccess{"Other", Rarity::Normal, Rarity::Epic});

    const auto upgraded = inventory_->upgrade_card();
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->card.rarity, Rarity::Epic);
    EXPECT_EQ(upgraded->animation, client::anim::Animation::default_bubble());
    EXPECT_EQ(deck_rarities(), (std::map<Rarity, int>{{Rarity::Normal, 1}, {Rarity::Rare, 1}, {Rarity::Epic, 1}}));
    EXPECT_EQ(app_->pending_events(), (std::vector<AppEvent>{event::PlaySound{"gui_levelup", 1.5f}}));
    expect_panel_reset();
}

TEST_F(Upgrade, SuccessWithAnEmptyPanelOnlyPlaysAndResets) {
    // With no card in the panel the deck stays as it was; only the sound and the reset happen.
    receive(packet::ResponseUpgradeCardSuccess{"Wolf", Rarity::Normal, Rarity::Epic});
    EXPECT_FALSE(inventory_->upgrade_card());
    EXPECT_EQ(deck_rarities(), (std::map<Rarity, int>{{Rarity::Normal, 2}, {Rarity::Rare, 1}}));
    EXPECT_EQ(app_->pending_events(), (std::vector<AppEvent>{event::PlaySound{"gui_levelup", 1.5f}}));
    expect_panel_reset();
}

TEST_F(Upgrade, FailurePlaysAndResetsAndChanceIsStored) {
    // Failure queues the failure sound and resets the panel. A later chance response stores the
    // chance without touching the deck.
    receive(packet::ResponseUpgradeCardFail{});
    EXPECT_EQ(app_->pending_events(), (std::vector<AppEvent>{event::PlaySound{"gui_fail", 0.3f}}));
    expect_panel_reset();

    receive(packet::ResponseUpgradeCardChance{12.5f});
    EXPECT_EQ(inventory_->upgrade_chance(), 12.5f);
    EXPECT_EQ(deck_rarities(), (std::map<Rarity, int>{{Rarity::Normal, 2}, {Rarity::Rare, 1}}));
}

}  // namespace
}  // namespace dispatch_test
