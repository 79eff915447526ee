// The first screens under real input: signing up, the main menu and its
// leader board, the showroom, the options and the searches for a player. Positions
// are window pixels of the 1336 x 900 window the client opens without a cfg.
#include <nlohmann/json.hpp>

#include <sstream>
#include <thread>

#include "e2e_harness.h"

namespace e2e {
namespace {

class E2eScreens : public Scenario {};

// Main menu rows: entries start at y 250, 70 pixels apart, and the first one
// is 100 pixels tall for its sub-text; the titles start at x 322, after the icon.
int menu_row_centre(int entry) { return entry == 0 ? 285 : 250 + 100 + (entry - 1) * 70 + 35; }
constexpr int kLeaders = 3, kShowroom = 4, kOptions = 5;
// Sub-menus draw bare titles from x 250; a row with a description takes 90 pixels.
constexpr int kSubTitleX = 280;

constexpr std::uint32_t kWhite = 0xffffff;

// The sign-in window: 400 x 280 centred, three inputs 48 pixels apart, Login below.
constexpr int kInputX = 668;
constexpr int kPidY = 310 + 32 + 16, kKeyY = kPidY + 48, kNameY = kKeyY + 48;
constexpr int kLoginY = 310 + 32 + 96 + 50 + 24;

TEST_F(E2eScreens, SignUpThroughTheSignInWindow) {
    Server& server = start_server();
    Client& client = start_client();
    ASSERT_TRUE(client.wait_for_state("AuthRequired", 120s)) << "a client without a key must be asked to sign in";
    client.settled();  // the window's pop-up animation
    shot(client, "1-sign-in");

    client.click(kInputX, kPidY);
    client.type("newcomer");
    client.click(kInputX, kKeyY);
    client.type("newcomer-key");
    // Without a name Login sends nothing.
    const int handshakes = server.count_lines("HandshakeRequest", Server::Lines::Received);
    client.click(kInputX, kLoginY);
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(server.count_lines("HandshakeRequest", Server::Lines::Received), handshakes) << "sent without a name";
    EXPECT_TRUE(client.wait_for_state("AuthRequired", 0ms)) << "left the sign-in screen";

    client.click(kInputX, kNameY);
    client.type("Newcomer");
    shot(client, "2-filled-in");
    const std::size_t mark = client.log().size();
    client.click(kInputX, kLoginY);
    const auto menu = client.wait_for_state("MainMenu", 60s, mark);
    ASSERT_TRUE(menu) << client.diagnostics();
    EXPECT_EQ(menu.groups[1], "AuthRequired");
    const bool status_shown = client.wait_picture(shows_status_row).has_value();
    shot(client, "3-main-menu");
    EXPECT_TRUE(status_shown) << "no gold, rating and name line";

    const auto cfg = nlohmann::json::parse(read_file(client.work_dir() / "cfg"), nullptr, false);
    ASSERT_FALSE(cfg.is_discarded());
    EXPECT_EQ(cfg.value("pid", ""), "newcomer");
    EXPECT_EQ(cfg.value("key", ""), "newcomer-key");
    EXPECT_EQ(client.log().find("newcomer-key"), std::string::npos) << "the key reached the client's log";
    EXPECT_EQ(server.log().find("newcomer-key"), std::string::npos) << "the key reached the server's log";
}

TEST_F(E2eScreens, MainMenuShowsTheProfileAndOpensTheLeaderBoard) {
    Client& client = start_signed_in("leader_one", "leader-key", "Lead");
    const bool status_shown = client.wait_picture(shows_status_row).has_value();
    shot(client, "1-main-menu");
    EXPECT_TRUE(status_shown) << "no gold, rating and name line";

    // A 600 x 800 window in the middle, its panel in the leader board's paper colour.
    constexpr Rect board{kScreenW / 2 - 300, kScreenH / 2 - 400, 600, 800};
    constexpr std::uint32_t paper = 0xf0e8d2;
    const std::size_t mark = client.log().size();
    client.click(kMenuTitleX, menu_row_centre(kLeaders));
    ASSERT_TRUE(server_->wait_lines("LeaderBoardRequest", 1, Server::Lines::Received))
        << "no LeaderBoardRequest reached the server";
    const bool board_shown =
        client.wait_picture([&](const Picture& p) { return p.count_colour(board, paper) > 600 * 800 / 4; }).has_value();
    shot(client, "2-leader-board");
    EXPECT_TRUE(board_shown) << "no leader board window";

    client.key("Escape");
    const bool board_gone =
        client.wait_picture([&](const Picture& p) { return p.count_colour(board, paper) < 1000; }).has_value();
    shot(client, "3-leader-board-closed");
    EXPECT_TRUE(board_gone) << "the leader board stayed open";
    EXPECT_EQ(client.log().find("State MainMenu ->", mark), std::string::npos) << "the leader board changed the state";
}

TEST_F(E2eScreens, ShowroomSwitchesOneCardsRarity) {
    Client& client = start_signed_in("collector", "collector-key", "Collector");
    client.click(kMenuTitleX, menu_row_centre(kShowroom));
    ASSERT_TRUE(client.wait_for_state("Wiki", 10s)) << client.diagnostics();
    const auto away = [&] {
        client.move(kScreenW - 40, kScreenH - 60);
        std::this_thread::sleep_for(kSettle);
    };
    away();

    // The first card of the first tier is centred at (192, 388); its rarity
    // squares (Normal, Rare, Epic, Legendary) sit above it from x 128, 32 pixels each.
    // The chosen square carries a white outline.
    const auto square = [](int card, int rarity) { return Rect{128 + card * 272 + rarity * 32, 160, 32, 32}; };
    const auto outlined = [&](const Picture& p, int card, int rarity) {
        return p.count_colour(square(card, rarity), kWhite, 40) > 40;
    };
    const Picture before = client.grab();
    shot(client, "1-showroom");
    EXPECT_TRUE(outlined(before, 0, 0)) << "Normal is not marked as the first card's rarity";
    EXPECT_FALSE(outlined(before, 0, 2));

    const Rect first_card{64, 192, 256, 392};
    const Picture still = client.grab();  // the cards wander a little on their own
    client.click(208, 176);               // the first card's Epic square
    away();
    const Picture after = client.grab();
    shot(client, "2-first-card-epic");
    EXPECT_TRUE(outlined(after, 0, 2)) << "Epic is not marked after the click";
    EXPECT_FALSE(outlined(after, 0, 0)) << "Normal is still marked";
    EXPECT_TRUE(outlined(after, 1, 0)) << "the second card lost its own rarity";
    EXPECT_GT(after.count_changed(before, first_card), 3 * before.count_changed(still, first_card) + 2000)
        << "the first card's face did not change";

    const std::size_t mark = client.log().size();
    client.key("Escape");
    EXPECT_TRUE(client.wait_for_state("MainMenu", 10s, mark));
}

// The position of the volume knob's centre along its track, or -1.
int knob_x(const Picture& p) {
    // Track 200 wide from x 488 on the volume row (y 128, 60 high); knob #e69f12, #1a54ab hovered.
    constexpr int y = 128 + 30;
    int first = -1, last = -1;
    for (int x = 470; x < 710; ++x) {
        const std::uint32_t c = p.at(x, y);
        const Picture one{1, 1, {c}};
        if (one.count_colour({0, 0, 1, 1}, 0xe69f12, 24) == 1 || one.count_colour({0, 0, 1, 1}, 0x1a54ab, 24) == 1) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

// Runs of a colour along a row: the admin buttons share one face colour.
std::vector<std::pair<int, int>> runs_of(const Picture& p, int y, std::uint32_t colour) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < p.width; ++x) {
        if (p.count_colour({x, y, 1, 1}, colour, 16) == 0) continue;
        if (!runs.empty() && runs.back().second == x - 1) {
            runs.back().second = x;
        } else {
            runs.emplace_back(x, x);
        }
    }
    std::erase_if(runs, [](const auto& r) { return r.second - r.first < 40; });  // text, not faces
    return runs;
}

TEST_F(E2eScreens, OptionsVolumeDebugOverlayAndAdminGold) {
    start_server({"--admin", "boss"});
    Client& client = start_signed_in("boss", "boss-key-1", "Boss");
    // The welcome notice flies over the status row.
    EXPECT_TRUE(client.wait_for("\\] Notice gone: Welcome", 20s));
    EXPECT_TRUE(client.wait_notices_gone(0));
    const Picture menu_before = client.grab();
    client.click(kMenuTitleX, menu_row_centre(kOptions));
    ASSERT_TRUE(client.wait_for_state("Options", 10s)) << client.diagnostics();
    client.move(kScreenW - 40, kScreenH - 60);
    // Volume starts at 0.3 of the track; dragging the knob 100 pixels right makes it 0.8.
    const auto knob_near = [](int x, int tolerance) {
        return [=](const Picture& p) { return std::abs(knob_x(p) - x) <= tolerance; };
    };
    client.wait_picture(knob_near(488 + 60, 8));
    shot(client, "1-options");
    const int knob = knob_x(client.grab());
    EXPECT_NEAR(knob, 488 + 60, 8) << "volume knob not at 0.3";
    if (knob > 0) {
        client.drag(knob, 158, knob + 100, 158);
        client.move(kScreenW - 40, kScreenH - 60);
        client.wait_picture(knob_near(488 + 160, 10));
        shot(client, "2-volume-moved");
        EXPECT_NEAR(knob_x(client.grab()), 488 + 160, 10) << "the knob did not follow the drag";
    }

    // The debug box covers the top-left 600 x 175 pixels.
    const Picture no_overlay = client.grab();
    client.click(488 + 30, 256 + 30);
    client.move(kScreenW - 40, kScreenH - 60);
    const auto overlay_shown = [&](const Picture& p) {
        return p.count_changed(no_overlay, {0, 0, 600, 175}, 12) > 600 * 175 / 2;
    };
    const Picture overlay = client.wait_picture(overlay_shown).value_or(client.grab());
    shot(client, "3-debug-overlay");
    EXPECT_GT(overlay.count_changed(no_overlay, {0, 0, 600, 175}, 12), 600 * 175 / 2) << "no debug box";
    EXPECT_LT(overlay.count_changed(no_overlay, {650, 0, 600, 100}, 12), 600) << "more than the box changed";
    EXPECT_GT(overlay.count_colour({488 + 14, 256 + 14, 32, 32}, 0xe69f12, 24), 500) << "checkbox not checked";

    // Admin row at y 384, 48 high: "Generate 100 cards", then "Generate 10000 gold";
    // their faces are #1a54ab, a line above the labels.
    const auto buttons = runs_of(overlay, 384 + 8, 0x1a54ab);
    ASSERT_EQ(buttons.size(), 2u) << "the admin row shows no two buttons";
    const std::size_t before_grant = client.log().size();
    client.click((buttons[1].first + buttons[1].second) / 2, 384 + 24);
    ASSERT_TRUE(server_->wait_lines("granted themselves 10000 gold", 1)) << server_->log();
    std::this_thread::sleep_for(500ms);
    shot(client, "4-gold-granted");

    // The overlay off again, so that it does not cover the main menu's status row.
    client.click(488 + 30, 256 + 30);
    client.move(kScreenW - 40, kScreenH - 60);
    const auto overlay_gone = [&](const Picture& p) {
        return p.count_changed(no_overlay, {0, 0, 600, 120}, 12) < 600 * 120 / 10;
    };
    EXPECT_TRUE(client.wait_picture(overlay_gone).has_value()) << "the debug box stayed after unchecking";

    client.click(100, 35);  // Back
    ASSERT_TRUE(client.wait_for_state("MainMenu", 10s));
    client.move(kScreenW - 40, kScreenH - 60);
    EXPECT_TRUE(client.wait_notices_gone(before_grant));  // the grant's notice flies over the status row
    const auto more_gold = [&](const Picture& p) { return p.count_changed(menu_before, kStatusRow, 60) > 20; };
    const bool gold_changed = client.wait_picture(more_gold).has_value();
    shot(client, "5-main-menu-with-more-gold");
    EXPECT_TRUE(gold_changed) << "the gold shown did not change";
}

// A search for another player waits in the server's queue until it is taken
// back; a bot's search starts its match at once (E2ePvp plays those).
TEST_F(E2eScreens, PlayerSearchesCancelBackToTheMainMenu) {
    Client& client = start_signed_in("searcher", "searcher-key", "Searcher");
    struct Search {
        const char* name;  // the state and the request it sends
        const char* request;
        int row_y;  // in the battle menu
    };
    const Search searches[] = {{"SearchGame", "GameRequest", 250}, {"SearchRandomGame", "GameRandomRequest", 340}};
    int cancelled = 0;
    for (const Search& search : searches) {
        SCOPED_TRACE(search.name);
        std::size_t mark = client.log().size();
        client.click(kMenuTitleX, menu_row_centre(0));
        auto step = client.wait_for_state("PvpSelect", 10s, mark);
        ASSERT_TRUE(step) << client.diagnostics();
        std::this_thread::sleep_for(500ms);
        client.click(kSubTitleX, search.row_y + 35);
        step = client.wait_for_state(search.name, 10s, step.end);
        ASSERT_TRUE(step) << client.diagnostics();
        EXPECT_TRUE(server_->wait_lines(search.request, 1, Server::Lines::Received))
            << "no " << search.request << " reached the server";
        std::this_thread::sleep_for(kSettle);
        shot(client, std::to_string(cancelled + 1) + "-searching-" + search.name);

        // The loader sits 64 pixels above the screen's centre; its Cancel button 118 below that.
        client.click(kScreenW / 2, kScreenH / 2 - 64 + 118 + 27);
        const auto back = client.wait_for_state("MainMenu", 10s, step.end);
        ASSERT_TRUE(back) << client.diagnostics();
        EXPECT_EQ(back.groups[1], search.name);
        ++cancelled;
        EXPECT_TRUE(server_->wait_lines("GameCancelSearch", cancelled, Server::Lines::Received))
            << "no GameCancelSearch reached the server";
        std::this_thread::sleep_for(500ms);
    }
    shot(client, "3-back-in-main-menu");
}

}  // namespace
}  // namespace e2e
