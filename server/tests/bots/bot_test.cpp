// A bot at the table: its turn-taking with the engine, whole matches between
// bots of every level (each fed only its own seat's packets), the same moves
// for the same seed, and decisions that do not depend on the cards it cannot see.
#include "bot_match.h"

#include "duel_fixture.h"

#include <gtest/gtest.h>

namespace server::bots {
namespace {

using testing::Contender;
using testing::play_bot_match;
using testing::random_deck;
using testing::shipped_book;
using testing::shipped_catalogue;
namespace packet = common::protocol::packet;
namespace incoming = common::protocol::incoming;

constexpr uint32_t kSearch = 24;  // play-outs per move: enough to search, cheap under the sanitizers

Budget small_budget(Rarity level) { return level >= Rarity::Epic ? Budget::of_iterations(kSearch) : Budget{}; }

void feed(Bot& bot, duel::Match& match, duel::Seat seat, std::vector<Packet>* other = nullptr) {
    duel::Output out = match.take_output();
    for (const Packet& p : out.packets[seat]) bot.receive(p);
    if (other) *other = out.packets[duel::other(seat)];
}

// A human (seat 0, 120 gold) against a Legendary bot: the bid, then the turns.
TEST(Bot, BidsOnceThenMovesOnlyOnItsTurn) {
    const auto& book = shipped_book();
    duel::Rng deal(5);
    duel::MatchSetup setup;
    setup.match_id = Id::of("m-turns");
    setup.seed = 5;
    setup.players[0] = {
        {Id::of("Ann"), "Ann", 1000, 0, 0, 0}, random_deck(shipped_catalogue(), Rarity::Normal, deal), 120};
    const Id me = bot_id(Rarity::Legendary, 1);
    setup.players[1] = {
        bot_profile(Rarity::Legendary, me), random_deck(shipped_catalogue(), Rarity::Legendary, deal), {}};
    int64_t now = 1'000'000;
    duel::Match match(book, setup, now);
    Bot bot(Rarity::Legendary, me, 9, book);
    EXPECT_EQ(bot.pending(), Pending::None);
    EXPECT_EQ(bot.act(Budget::of_iterations(kSearch)), std::nullopt);

    feed(bot, match, 1);
    ASSERT_EQ(bot.pending(), Pending::Bid);
    const std::optional<Packet> bid = bot.act(Budget::of_iterations(kSearch), 120);
    ASSERT_TRUE(bid);
    EXPECT_EQ(*bid, Packet(packet::GamePlayerPlaceBid{{Id::of("m-turns"), 100}}));
    EXPECT_EQ(bot.pending(), Pending::None);
    EXPECT_EQ(bot.act(Budget::of_iterations(kSearch), 120), std::nullopt);

    match.bid(1, Id::of("m-turns"), 100, now);
    match.bid(0, Id::of("m-turns"), 10, now);
    std::vector<Packet> human;
    feed(bot, match, 1, &human);
    // The higher bidder moves second: the human opens.
    EXPECT_EQ(bot.pending(), Pending::None);
    EXPECT_EQ(bot.act(Budget::of_iterations(kSearch)), std::nullopt);

    const Id card = match.card_id(match.state().side(0).hand.front());
    match.play(0, Id::of("m-turns"), incoming::Card{card}, now += 10);
    feed(bot, match, 1);
    ASSERT_EQ(bot.pending(), Pending::Move);
    const std::optional<Packet> move = bot.act(Budget::of_iterations(kSearch));
    ASSERT_TRUE(move);
    EXPECT_TRUE(std::holds_alternative<packet::GamePlayCard>(move->base()) ||
                std::holds_alternative<packet::GamePlayPass>(move->base()));
    // Sent is sent: no second move before the match answers.
    EXPECT_EQ(bot.pending(), Pending::None);
    EXPECT_EQ(bot.act(Budget::of_iterations(kSearch)), std::nullopt);
}

// Every ordered pair of levels, decks of every rarity, some without a hero:
// nothing the referee refuses, nothing a view finds wrong, no time-outs.
TEST(Bot, EveryLevelPlaysOnlyLegalMovesToTheEnd) {
    const auto& levels = common::model::kAllRarities;
    uint64_t seed = 40;
    int matches = 0;
    for (Rarity a : levels) {
        for (Rarity b : levels) {
            for (int k = 0; k < 3; ++k, ++seed) {
                duel::Rng deal(seed);
                const Rarity deck_rarity = levels[seed % 4];
                std::array<Contender, 2> seats;
                seats[0] = {a, random_deck(shipped_catalogue(), deck_rarity, deal, k != 1), seed * 3, small_budget(a)};
                seats[1] = {b, random_deck(shipped_catalogue(), deck_rarity, deal, k != 2), seed * 5, small_budget(b)};
                const testing::BotMatchReport r = play_bot_match(std::move(seats), seed);
                const std::string which = "levels " + std::to_string(static_cast<int>(a)) + "/" +
                                          std::to_string(static_cast<int>(b)) + " seed " + std::to_string(seed);
                EXPECT_EQ(r.faults, std::vector<std::string>{}) << which;
                EXPECT_EQ(r.reason, duel::EndReason::Rounds) << which;
                EXPECT_GT(r.moves, 0) << which;
                ++matches;
            }
        }
    }
    EXPECT_EQ(matches, 48);
}

TEST(Bot, SameSeedAndIterationsPlayTheSameMatch) {
    auto run = [](uint64_t epic_seed) {
        duel::Rng deal(77);
        std::array<Contender, 2> seats;
        seats[0] = {Rarity::Epic, random_deck(shipped_catalogue(), Rarity::Rare, deal), epic_seed,
                    Budget::of_iterations(kSearch)};
        seats[1] = {Rarity::Legendary, random_deck(shipped_catalogue(), Rarity::Rare, deal), 8,
                    Budget::of_iterations(kSearch)};
        return play_bot_match(std::move(seats), 77);
    };
    const testing::BotMatchReport first = run(7);
    EXPECT_EQ(first.sent, run(7).sent);
    EXPECT_EQ(first.rounds, run(7).rounds);
    EXPECT_NE(first.sent, run(8).sent) << "the bot's seed should matter";
}

// Two tables alike in all the bot can see, not in the opponent's hidden
// hand and deck: every level makes the same decisions on both.
TEST(Bot, DecidesTheSameWhateverTheOpponentHides) {
    using duel::testing::make_book;
    using duel::testing::make_position;
    const auto book = make_book();
    auto decide = [&](Rarity level, std::vector<std::string> b_hand, std::vector<std::string> b_deck) {
        duel::Position p = make_position(*book, {.a_hand = {"Plain", "Troll", "Sheep", "Caller", "Elf"},
                                                 .a_row = {"Brute"},
                                                 .a_deck = {"Elf", "Plain"},
                                                 .b_hand = std::move(b_hand),
                                                 .b_row = {"Plain", "Zombie"},
                                                 .b_deck = std::move(b_deck)});
        duel::Match match = duel::Match::from_position(book, p, 3, 1000, duel::Mode::Packets);
        std::vector<Packet> sent;
        for (uint64_t seed : {1, 2, 3}) {
            Bot bot(level, Id::of("A"), seed, book);
            for (const Packet& packet : match.rejoin_packets(0, 1000)) bot.receive(packet);
            sent.push_back(bot.act(Budget::of_iterations(200)).value());
        }
        return sent;
    };
    for (Rarity level : common::model::kAllRarities) {
        EXPECT_EQ(decide(level, {"Sheep", "Sheep", "Sheep"}, {"Sheep", "Sheep"}),
                  decide(level, {"Troll", "Robber", "Counter"}, {"Trap", "Troll"}))
            << "level " << static_cast<int>(level);
    }
}

}  // namespace
}  // namespace server::bots
