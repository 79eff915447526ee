// The inventory and the market under real input against the real server:
// crafting, moving cards between deck and backpack, emptying the deck's
// confirmation, an upgrade with granted gold, and what of it is kept when the
// client starts again; buying from the house merchant, selling a card and a
// second player buying it. The client runs at 1920 x 1080 (its cfg says so),
// where the market's columns fit. What each player owns afterwards is read
// through the wire, with the client stopped.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "e2e_harness.h"
#include "test_client.h"

namespace e2e {
namespace {

namespace pkt = common::protocol::packet;
using common::model::PlayerInventory;
using common::model::Rarity;

class E2eEconomy : public Scenario {};

constexpr int kW = 1920, kH = 1080;
constexpr int kMarketRow = 250 + 100 + 35;
constexpr int kInventoryRow = 250 + 100 + 70 + 35;

// Waits for the server to have received (or sent) `what` at least `count` times.
::testing::AssertionResult received(Server& server, const std::string& what, int count) {
    return server.wait_lines(what, count, Server::Lines::Received);
}
::testing::AssertionResult sent(Server& server, const std::string& what, int count) {
    return server.wait_lines(what, count, Server::Lines::Sent);
}

// Grabs the window until `shows` holds; the last picture either way.
::testing::AssertionResult wait_picture(Client& client, const std::function<bool(const Picture&)>& shows,
                                        const std::string& what, std::chrono::seconds timeout = 10s) {
    const auto deadline = Clock::now() + timeout;
    do {
        if (shows(client.grab())) {
            // One more frame of the pop-up animation's end.
            std::this_thread::sleep_for(300ms);
            return ::testing::AssertionSuccess();
        }
        std::this_thread::sleep_for(150ms);
    } while (Clock::now() < deadline);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    client.screenshot(test->name(), "failed");
    return ::testing::AssertionFailure() << "the window never showed " << what;
}

struct Spot {
    int x, y;
};
// The middle of the pixels of `rgb` in `area`; nothing when fewer than `least`.
std::optional<Spot> centre_of(const Picture& picture, Rect area, std::uint32_t rgb, int least = 200) {
    long long sx = 0, sy = 0, n = 0;
    for (int y = std::max(0, area.y); y < std::min(picture.height, area.y + area.h); ++y) {
        for (int x = std::max(0, area.x); x < std::min(picture.width, area.x + area.w); ++x) {
            if (picture.count_colour({x, y, 1, 1}, rgb, 10) == 1) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    if (n < least) return std::nullopt;
    return Spot{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

constexpr std::uint32_t kGreenFace = 0x0e9622;
constexpr std::uint32_t kRedFace = 0xd4153b;
constexpr std::uint32_t kOrangeFace = 0xe69f12;
constexpr std::uint32_t kDeckNotFull = 0xc23f10;

// Signs a player up through the wire, with `gold` granted on top of the starter kit.
void sign_up_with_gold(const std::string& pid, const std::string& key, const std::string& name, std::uint64_t gold) {
    server::testing::TestClient connection(63444);
    connection.set_patience(30s);
    server::testing::sign_in(connection, pid, key, name);
    if (gold == 0) return;
    connection.send(pkt::AdminGenGold{gold});
    // Other news (the online count) may come first.
    for (int packets = 0; packets < 20; ++packets) {
        const auto packet = connection.receive();
        if (!packet) break;
        if (std::holds_alternative<pkt::OnUpdatePlayerProfile>(packet->base())) return;
    }
    throw std::runtime_error("no profile after granting " + pid + " gold");
}

struct Holdings {
    std::int64_t gold = 0;
    PlayerInventory inventory;
};
// What the server keeps for a player, read by signing in through the wire.
Holdings holdings(const std::string& pid, const std::string& key) {
    server::testing::TestClient connection(63444);
    connection.set_patience(30s);
    const auto signed_in = server::testing::sign_in(connection, pid, key);
    return {signed_in.profile.gold, signed_in.inventory};
}

// The client's cfg: the player's credentials and a window as large as the display.
void write_cfg(const fs::path& work_dir, const std::string& pid, const std::string& key) {
    fs::create_directories(work_dir);
    std::ofstream(work_dir / "cfg") << nlohmann::json{{"window", {{"x", kW}, {"y", kH}}}, {"key", key}, {"pid", pid}};
}

// The listed card types the craft list shows, in the client's catalogue order (by type).
std::vector<std::string> craft_list_types() {
    std::ifstream in(fs::path(BRASSWICK_SERVER_ASSETS) / "catalogue.json");
    const auto catalogue = nlohmann::json::parse(in);
    std::vector<std::string> types;
    for (const auto& card : catalogue.at("cards")) {
        if (card.value("listed", false) && card.at("ty") != "Penalty") types.push_back(card.at("ty"));
    }
    std::sort(types.begin(), types.end());
    return types;
}

// ---- The inventory page at 1920 x 1080 --------------------------------------------------

// Craft cards: 11 a row from x 472, 136 apart; the first row's centres at y 322.
Spot craft_card(std::size_t index) {
    return {472 + 136 * static_cast<int>(index % 11), 322 + 204 * static_cast<int>(index / 11)};
}
// Scrolled down 20 wheel notches (100 pixels each) the deck's title sits at y 126,
// its buttons at 224 and its cards from 276: 7 a row from x 518, the first
// row's centres at y 433. The backpack panel starts at (32, 276), its first
// row's centre 96 below.
constexpr int kDeckNotches = 20;
constexpr Rect kDeckTitleBand{0, 100, kW, 90};
constexpr Rect kDeckButtons{416, 224, 500, 24};
constexpr Spot kFirstDeckCard{518, 433};
constexpr Spot kFirstUpgradeIcon{428, 288};
constexpr Spot kFirstBackpackRow{198, 372};
constexpr Spot kOnBackpack{200, 800};
constexpr Spot kOnDeck{1100, 900};
constexpr Spot kClearDeck{460, 236};
// The upgrade window (610, 175, 700, 730): "+1k" ends the amount row, Try below it.
constexpr Spot kPlusThousand{960 + 241, 175 + 520 + 17};
constexpr Spot kTry{960, 175 + 602 + 35};
constexpr Rect kUpgradeWindow{610, 175, 700, 730};
constexpr Rect kCraftWindow{660, 190, 600, 700};
constexpr Rect kClearDeckWindow{810, 510, 300, 90};  // below the close button
constexpr Spot kAway{kW - 30, kH - 30};

void open_from_menu(Client& client, int row, const std::string& state) {
    const std::size_t mark = client.log().size();
    client.click(kMenuTitleX, row);
    if (!client.wait_for_state(state, 10s, mark)) throw std::runtime_error("no " + state + "\n" + client.diagnostics());
}

void scroll_to_deck(Client& client) {
    client.wheel(kW - 120, 700, kDeckNotches);
    client.move(kAway.x, kAway.y);
    const auto at_deck = [](const Picture& p) { return p.count_colour(kDeckButtons, kOrangeFace, 12) > 800; };
    if (!wait_picture(client, at_deck, "the deck's buttons where expected")) {
        throw std::runtime_error("the page did not scroll to the deck");
    }
}

int red_in_deck_title(const Picture& picture) { return picture.count_colour(kDeckTitleBand, kDeckNotFull, 24); }

TEST_F(E2eEconomy, DeckMovesACraftAndAnUpgradeAreKeptAcrossARestart) {
    Server& server = start_server({"--admin", "smith"});
    sign_up_with_gold("smith", "smith-key-1", "Smith", 10000);
    const Holdings before = holdings("smith", "smith-key-1");
    ASSERT_EQ(before.inventory.deck.total(), 32u);
    ASSERT_EQ(before.inventory.items.quantity("IronIngot"), 2u) << "the starter kit makes a Bear Trap";

    write_cfg(root() / "client", "smith", "smith-key-1");
    Client& client = start_client();
    ASSERT_TRUE(client.wait_for_state("MainMenu", 120s)) << client.diagnostics();
    open_from_menu(client, kInventoryRow, "Inventory");
    client.move(kAway.x, kAway.y);

    // Crafting: the Bear Trap's card, then the craft window's button.
    const std::vector<std::string> types = craft_list_types();
    const auto bear_trap = std::find(types.begin(), types.end(), "BearTrap");
    ASSERT_NE(bear_trap, types.end());
    const Spot trap = craft_card(static_cast<std::size_t>(bear_trap - types.begin()));
    ASSERT_LT(trap.y, kH - 100) << "the Bear Trap is below the first screen";
    std::this_thread::sleep_for(kSettle);
    shot(client, "1-craft-section");
    client.click(trap.x, trap.y);
    client.move(kAway.x, kAway.y);
    ASSERT_TRUE(wait_picture(
        client, [](const Picture& p) { return p.count_colour(kCraftWindow, kGreenFace, 40) > 1500; },
        "a craft button"));
    shot(client, "2-craft-window");
    const auto craft_button = centre_of(client.grab(), kCraftWindow, kGreenFace);
    ASSERT_TRUE(craft_button);
    client.click(craft_button->x, craft_button->y);
    ASSERT_TRUE(received(server, "RequestCardCraft", 1));
    ASSERT_TRUE(sent(server, "InventoryOnAddCard", 1));

    // The deck: one card dragged to the backpack, one sent there with C, one
    // dragged back from the backpack: 31 cards, so the title turns red.
    scroll_to_deck(client);
    shot(client, "3-deck");
    EXPECT_LT(red_in_deck_title(client.grab()), 50) << "a full deck's title is not red";
    client.drag(kFirstDeckCard.x, kFirstDeckCard.y, kOnBackpack.x, kOnBackpack.y);
    ASSERT_TRUE(received(server, "RequestInventoryCardToBackpack", 1));
    client.move(kFirstDeckCard.x, kFirstDeckCard.y);
    client.key("c");
    ASSERT_TRUE(received(server, "RequestInventoryCardToBackpack", 2));
    client.drag(kFirstBackpackRow.x, kFirstBackpackRow.y, kOnDeck.x, kOnDeck.y);
    ASSERT_TRUE(received(server, "RequestInventoryCardToDeck", 1));
    client.move(kAway.x, kAway.y);
    ASSERT_TRUE(wait_picture(
        client, [](const Picture& p) { return red_in_deck_title(p) > 300; }, "a red title"));
    shot(client, "4-deck-of-31");

    // Emptying the deck asks first; NO keeps it.
    client.click(kClearDeck.x, kClearDeck.y);
    client.move(kAway.x, kAway.y);
    ASSERT_TRUE(wait_picture(
        client, [](const Picture& p) { return p.count_colour(kClearDeckWindow, kRedFace, 12) > 500; }, "NO"));
    shot(client, "5-clear-deck-confirmation");
    const auto no = centre_of(client.grab(), kClearDeckWindow, kRedFace);
    ASSERT_TRUE(no);
    client.click(no->x, no->y);

    // The upgrade: 1000 of the granted gold on the first deck card, then Try.
    client.click(kFirstUpgradeIcon.x, kFirstUpgradeIcon.y);
    client.move(kAway.x, kAway.y);
    ASSERT_TRUE(wait_picture(
        client, [](const Picture& p) { return p.count_colour(kUpgradeWindow, kGreenFace, 40) > 1500; }, "Try"));
    client.click(kPlusThousand.x, kPlusThousand.y);
    ASSERT_TRUE(received(server, "RequestUpgradeCardChance", 1));
    ASSERT_TRUE(sent(server, "ResponseUpgradeCardChance", 1));
    client.move(kAway.x, kAway.y);
    std::this_thread::sleep_for(500ms);  // the chance reaches the Try button
    shot(client, "6-upgrade-window");
    client.click(kTry.x, kTry.y);
    ASSERT_TRUE(received(server, "RequestUpgradeCard(", 1));
    ASSERT_TRUE(sent(server, "ResponseUpgradeCard", 2)) << "the chance, then success or failure";
    const bool upgraded = server.count_lines("ResponseUpgradeCardSuccess", Server::Lines::Sent) > 0;
    client.move(kAway.x, kAway.y);
    std::this_thread::sleep_for(500ms);
    shot(client, std::string("7-upgrade-") + (upgraded ? "succeeded" : "failed"));
    client.key("Escape");
    EXPECT_EQ(server.count_lines("InventoryClearDeck", Server::Lines::Received), 0) << "NO emptied the deck";

    // What the server keeps.
    client.stop();
    const Holdings after = holdings("smith", "smith-key-1");
    EXPECT_EQ(after.inventory.deck.total(), 31u);
    EXPECT_EQ(after.inventory.deck.total() + after.inventory.cards.total(),
              before.inventory.deck.total() + before.inventory.cards.total() + 1)
        << "the crafted card";
    EXPECT_EQ(after.inventory.cards.count("BearTrap", Rarity::Normal), 1u);
    EXPECT_EQ(after.inventory.items.quantity("IronIngot"), 0u);
    EXPECT_EQ(after.gold, before.gold - 1000);

    // And what the client shows once started again.
    Client& again = start_client();
    ASSERT_TRUE(again.wait_for_state("MainMenu", 120s)) << again.diagnostics();
    open_from_menu(again, kInventoryRow, "Inventory");
    scroll_to_deck(again);
    shot(again, "8-after-restart");
    EXPECT_GT(red_in_deck_title(again.grab()), 300) << "the deck of 31 came back full";
}

// ---- The market at 1920 x 1080 -------------------------------------------------------------

// The list: 32-pixel rows from y 216 (+2 for the frame), the "$" buttons at x 840..880.
Spot buy_button(int row) { return {858, 216 + 2 + 32 * row + 16}; }
constexpr Spot kPriceHeader{900, 200};
constexpr Spot kSellerHeader{1700, 200};
constexpr Spot kFirstGood{266, 312};  // the backpack panel's first row, at x 100
constexpr Spot kOnList{1300, 600};
// The sell window (660, 330, 600, 420): the price field at its middle, 200 down; "Sell (12H)" in the middle below.
constexpr Spot kPriceField{960, 330 + 216};
constexpr Spot kSellTwelveHours{960, 330 + 312};
constexpr Rect kBuyWindow{660, 415, 600, 250};
constexpr Rect kSellWindow{660, 330, 600, 420};

// Buys the lot of list row `row` through the buy window's OK.
void buy_row(Client& client, int row, const std::string& scenario, const std::string& step) {
    const Spot dollar = buy_button(row);
    client.click(dollar.x, dollar.y);
    client.move(kAway.x, kAway.y);
    const auto ok_shown = [](const Picture& p) { return p.count_colour(kBuyWindow, kGreenFace, 12) > 2000; };
    if (!wait_picture(client, ok_shown, "the buy window's OK")) throw std::runtime_error("no buy window");
    if (!step.empty()) client.screenshot(scenario, step);
    // OK is the green button left of the red cancel.
    const auto ok = centre_of(client.grab(), kBuyWindow, kGreenFace);
    if (!ok) throw std::runtime_error("no OK button");
    client.click(ok->x, ok->y);
}

TEST_F(E2eEconomy, BuyFromTheHouseSellACardAndAnotherPlayerBuysIt) {
    Server& server = start_server({"--admin", "alder", "--house-lots", "12"});
    sign_up_with_gold("alder", "alder-key-1", "Alder", 10000);
    sign_up_with_gold("birch", "birch-key-1", "Birch", 0);

    write_cfg(root() / "client", "alder", "alder-key-1");
    Client& seller = start_client();
    ASSERT_TRUE(seller.wait_for_state("MainMenu", 120s)) << seller.diagnostics();
    open_from_menu(seller, kMarketRow, "Market");
    ASSERT_TRUE(received(server, "MarketRequest", 1));

    // The Guild Merchant's cheapest lot first: Price flips the newest-first list to ascending prices.
    seller.click(kPriceHeader.x, kPriceHeader.y);
    ASSERT_TRUE(received(server, "MarketRequest", 2));
    seller.move(kAway.x, kAway.y);
    std::this_thread::sleep_for(kSettle);
    shot(seller, "1-market-by-price");
    buy_row(seller, 0, name(), "2-buy-window");
    ASSERT_TRUE(sent(server, "MarketBuyOk", 1)) << "the house merchant's lot";

    // A backpack card dropped on the list, 12 hours chosen, then its price typed.
    seller.drag(kFirstGood.x, kFirstGood.y, kOnList.x, kOnList.y);
    seller.move(kAway.x, kAway.y);
    ASSERT_TRUE(wait_picture(
        seller, [](const Picture& p) { return p.count_colour(kSellWindow, kGreenFace, 12) > 5000; }, "Sell buttons"));
    shot(seller, "3-sell-window");
    seller.click(kSellTwelveHours.x, kSellTwelveHours.y);
    seller.click(kPriceField.x, kPriceField.y);
    seller.type("250");
    seller.key("Return");
    ASSERT_TRUE(received(server, "MarketSell", 1));
    ASSERT_TRUE(sent(server, "MarketSellOk", 1));

    // Its own lot heads the list by seller name ("Alder" before "Guild Merchant"):
    // each header click flips the direction, so ascending takes two. Buying it is refused.
    seller.click(kSellerHeader.x, kSellerHeader.y);
    seller.click(kSellerHeader.x, kSellerHeader.y);
    ASSERT_TRUE(received(server, "MarketRequest", 4));
    seller.move(kAway.x, kAway.y);
    std::this_thread::sleep_for(kSettle);
    shot(seller, "4-own-lot-first");
    buy_row(seller, 0, "", "");
    ASSERT_TRUE(sent(server, "MarketError", 1));
    seller.move(kAway.x, kAway.y);
    std::this_thread::sleep_for(kSettle);
    shot(seller, "5-error-window");
    seller.key("Escape");

    seller.stop();
    const Holdings seller_before = holdings("alder", "alder-key-1");
    const Holdings buyer_before = holdings("birch", "birch-key-1");

    // The second player sorts by seller the same way and buys the lot.
    write_cfg(root() / "client", "birch", "birch-key-1");
    Client& buyer = start_client();
    ASSERT_TRUE(buyer.wait_for_state("MainMenu", 120s)) << buyer.diagnostics();
    open_from_menu(buyer, kMarketRow, "Market");
    const int requests = server.count_lines("MarketRequest", Server::Lines::Received);
    buyer.click(kSellerHeader.x, kSellerHeader.y);
    ASSERT_TRUE(received(server, "MarketRequest", requests + 1));
    buyer.move(kAway.x, kAway.y);
    std::this_thread::sleep_for(kSettle);
    buy_row(buyer, 0, name(), "6-buyer-buy-window");
    ASSERT_TRUE(sent(server, "MarketBuyOk", 2));
    buyer.move(kAway.x, kAway.y);
    std::this_thread::sleep_for(kSettle);
    shot(buyer, "7-bought");
    buyer.stop();

    const Holdings seller_after = holdings("alder", "alder-key-1");
    const Holdings buyer_after = holdings("birch", "birch-key-1");
    EXPECT_EQ(buyer_after.gold, buyer_before.gold - 250);
    EXPECT_EQ(seller_after.gold, seller_before.gold + 250 - 12) << "the price less its 5 % fee, rounded down";
    EXPECT_EQ(buyer_after.inventory.cards.total(), buyer_before.inventory.cards.total() + 1);
}

}  // namespace
}  // namespace e2e
