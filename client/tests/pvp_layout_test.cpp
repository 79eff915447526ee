// The match screen's numbers and words: the turn and bid timers over real
// epoch times, the bids a player can afford, profile win rates, chat lines,
// the round table's cells and the final outcome; the drop zone and grabbing
// a turned card.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "scene/pvp/pvp_layout.h"
#include "scene/pvp/turn_input.h"

namespace pvp_layout_test {
namespace {

using namespace client::scene::pvp;
using common::model::GameResult;
using common::model::Id;
using common::model::PlayerPublicProfile;
namespace result = common::model::result;

// Around 2024 in epoch milliseconds: far beyond what a 32-bit float holds exactly.
constexpr std::int64_t kEpoch = 1'712'345'678'901;

TEST(PvpTimers, TurnBarShrinksOverTheMoveFromRealEpochTimes) {
    // The ratio is (deadline - now) / (deadline - start). At kEpoch + 7500 that gives 22500 /
    // 30000 = 0.75. Past the deadline it goes negative without a clamp: at 31000 ms it is -1000 /
    // 30000 = -1/30. The 29999 case checks that epoch-sized times keep one-millisecond precision.
    const CurrentMove move{"me", kEpoch + 30'000, kEpoch};
    const struct {
        std::int64_t now;
        float ratio;
    } cases[] = {{kEpoch, 1.0f},
                 {kEpoch + 7'500, 0.75f},
                 {kEpoch + 15'000, 0.5f},
                 {kEpoch + 29'999, 1.0f / 30'000},
                 {kEpoch + 31'000, -1.0f / 30}};
    for (const auto& c : cases) {
        const auto ratio = turn_timer_ratio(move, c.now);
        ASSERT_TRUE(ratio) << c.now;
        EXPECT_NEAR(*ratio, c.ratio, 1e-6) << c.now - kEpoch;
    }
    // A deadline equal to or before the start gives no ratio.
    EXPECT_FALSE(turn_timer_ratio({"me", kEpoch, kEpoch}, kEpoch)) << "a move without length";
    EXPECT_FALSE(turn_timer_ratio({"me", 0, kEpoch}, kEpoch)) << "a deadline before the start";
}

TEST(PvpTimers, BidCountdownSecondsAndFont) {
    const struct {
        std::int64_t left;
        std::int64_t timeout;
        const char* seconds;
        const char* font;
    } cases[] = {
        {30'000, 30'000, "30", "play-30"}, {16'000, 30'000, "16", "play-30"}, {12'345, 30'000, "12", "play-40"},
        {9'000, 30'000, "9", "play-40"},   {5'500, 30'000, "6", "play-50"},   {2'400, 30'000, "2", "play-60"},
        {0, 30'000, "0", "play-60"},
    };
    for (const auto& c : cases) {
        // now is placed so that exactly `left` milliseconds remain before kEpoch + timeout.
        const auto countdown = bid_countdown(kEpoch, c.timeout, kEpoch + c.timeout - c.left);
        ASSERT_TRUE(countdown) << c.left;
        EXPECT_NEAR(countdown->fraction, static_cast<float>(c.left) / static_cast<float>(c.timeout), 1e-6);
        // The seconds are rounded to the nearest whole number: 12345 shows "12", 5500 shows "6",
        // 2400 shows "2". The font grows as time runs out, from play-30 at 16 s through play-40
        // and play-50 to play-60 at 2.4 s.
        EXPECT_EQ(countdown->seconds, c.seconds) << c.left;
        EXPECT_EQ(countdown->font, c.font) << c.left;
    }
    EXPECT_FALSE(bid_countdown(kEpoch, 30'000, kEpoch + 30'001)) << "past the deadline";
    EXPECT_FALSE(bid_countdown(kEpoch, 0, kEpoch)) << "no timeout";
    // A timeout reaching past the end of time still counts down.
    const auto endless = bid_countdown(kEpoch, std::numeric_limits<std::int64_t>::max(), kEpoch);
    ASSERT_TRUE(endless);
    EXPECT_GT(endless->fraction, 0.99f);
}

TEST(PvpBids, AffordableAmountsAreTheFirstOfTheList) {
    const struct {
        std::int64_t gold;
        std::vector<std::int64_t> amounts;
    } cases[] = {
        {150, {10, 20, 50, 100}},
        {9, {}},
        {-5, {}},
        {10, {10}},
        {5000, {10, 20, 50, 100, 200, 500, 1000, 2000, 5000}},
        {1'000'000, {10, 20, 50, 100, 200, 500, 1000, 2000, 5000}},
    };
    for (const auto& c : cases) {
        // Returns the prefix of 10, 20, 50, 100, 200, 500, 1000, 2000, 5000 that the gold covers.
        // An exact match counts, so 10 allows 10, and 150 stops at 100. Gold below 10, including
        // negative gold, gives nothing.
        const auto amounts = affordable_bids(c.gold);
        EXPECT_EQ(std::vector<std::int64_t>(amounts.begin(), amounts.end()), c.amounts) << c.gold;
    }
}

TEST(PvpProfiles, WinRateAndChatNames) {
    const struct {
        std::uint64_t games, wins, loses;
        std::int64_t rate;
    } cases[] = {{0, 0, 0, 100}, {4, 4, 0, 100}, {10, 7, 3, 70}, {3, 2, 1, 67}, {3, 0, 3, 0}};
    for (const auto& c : cases) {
        PlayerPublicProfile profile;
        profile.games = c.games;
        profile.wins = c.wins;
        profile.loses = c.loses;
        EXPECT_EQ(win_rate(profile), c.rate) << c.games << "/" << c.wins << "/" << c.loses;
    }

    client::table::Table table;
    common::protocol::ChatMessage hello{Id{"p1"}, 0, "hello"};
    // Every sender shows as Unknown until both profiles are set. local_id stays empty while only
    // the local profile is known.
    EXPECT_EQ(chat_line(hello, chat_names(table)), "[Unknown]: hello") << "names unknown until both profiles are";
    table.local().profile = PlayerPublicProfile{Id{"p1"}, "Ada", 1000, 0, 0, 0};
    EXPECT_EQ(chat_names(table).local_id, "");
    table.opponent().profile = PlayerPublicProfile{Id{"bot"}, "Novice Duellist", 800, 0, 0, 0};
    const ChatNames names = chat_names(table);
    EXPECT_EQ(chat_line(hello, names), "[Ada]: hello");
    EXPECT_EQ(chat_line({Id{"bot"}, 0, "gg"}, names), "[Novice Duellist]: gg");
    // Once names are known, a sender that matches neither player gets no bracketed prefix.
    EXPECT_EQ(chat_line({Id{"sys"}, 0, "Round 2"}, names), "Round 2");
}

TEST(PvpResults, RoundCellsAndOutcome) {
    // Winner holds the winner's id and then the two scores. Each row shows its own score, and a
    // draw shows 0. Only the red and green channels are compared.
    const GameResult won = result::Winner{Id{"me"}, 14, 9};
    const GameResult lost = result::Winner{Id{"them"}, 11, 3};
    const GameResult draw = result::Draw{};
    const struct {
        GameResult result;
        const char* row;
        const char* text;
        Color color;
    } cases[] = {
        {won, "me", "[14] Win", kGreen},    {won, "them", "[9] Lose", kRed}, {lost, "me", "[3] Lose", kRed},
        {lost, "them", "[11] Win", kGreen}, {draw, "me", "[0] Draw", kGrey}, {draw, "them", "[0] Draw", kGrey},
    };
    for (const auto& c : cases) {
        const ResultCell cell = round_cell(c.result, c.row);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.color.r, c.color.r) << c.text;
        EXPECT_EQ(cell.color.g, c.color.g) << c.text;
    }

    EXPECT_EQ(match_outcome(std::nullopt, "me").title, "Draw");
    EXPECT_FALSE(match_outcome(std::nullopt, "me").won);
    PlayerPublicProfile winner;
    winner.id = Id{"me"};
    EXPECT_EQ(match_outcome(winner, "me").title, "You won!");
    EXPECT_TRUE(match_outcome(winner, "me").won);
    // A missing winner is a draw. A missing local id, or an id that differs only in case, counts
    // as a loss.
    EXPECT_EQ(match_outcome(winner, "Me").title, "You lost ;(") << "ids compare byte for byte";
    EXPECT_EQ(match_outcome(winner, std::nullopt).title, "You lost ;(");

    EXPECT_EQ(rating_change_text(15), "+15");
    EXPECT_EQ(rating_change_text(-7), "-7");
    // The int64 minimum is formatted in full, with no overflow on negation.
    EXPECT_EQ(rating_change_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

// ---- Grabbing and dropping -----------------------------------------------------------------------

TEST(PvpGrab, DropZoneAndOverlapEdges) {
    const Rect zone = drop_zone({1600, 900});
    // For a 1600 x 900 screen the zone is 1332 x 225, centred at (900, 450).
    EXPECT_EQ(zone, (Rect{900 - 666, 450 - 112.5f, 1332, 225}));
    // A card 128 x 196 whose bottom edge is one pixel into the zone overlaps it; touching does not.
    const Rect one_pixel = card_rect({800, zone.y + 1 - 98}, 0.5f);
    const Rect touching = card_rect({800, zone.y - 98}, 0.5f);
    EXPECT_TRUE(overlaps(one_pixel, zone));
    EXPECT_FALSE(overlaps(touching, zone));
    EXPECT_FALSE(overlaps(zone, touching));
}

TEST(PvpGrab, TurnedCardIsHitWhereItIsDrawn) {
    client::card::RenderCard card(common::model::Card{}, "c", "", "C");
    card.position = {400, 300};
    card.scale = 0.5f;   // 128 x 196
    // Turned 90 degrees about (400, 300), the card spans x 302..498 and y 236..364. That is why
    // 490 and 360 hit, and 500, 370 and 230 miss.
    card.rotation = 90;  // lying on its side: 196 wide, 128 high
    const struct {
        Point at;
        bool hit;
    } cases[] = {
        {{400, 300}, true},  {{490, 300}, true},  {{310, 300}, true},  {{400, 360}, true},
        {{400, 370}, false}, {{500, 300}, false}, {{400, 230}, false}, {{340, 210}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(hits_card(card, c.at), c.hit) << c.at.x << "," << c.at.y;
}

}  // namespace
}  // namespace pvp_layout_test
