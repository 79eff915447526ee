// Small tables where the right move is plain, for each level that should see
// it. The bot is seat A (seat 0, to move) and learns the table the way a
// returning client does, from the match's rejoin packets.
#include "bots/bot.h"

#include "duel_fixture.h"

#include <gtest/gtest.h>

namespace server::bots {
namespace {

using duel::testing::make_book;
using duel::testing::make_position;
using duel::testing::TableSpec;
namespace packet = common::protocol::packet;
namespace incoming = common::protocol::incoming;

// "pass", or the id of the card played ("ah2": A's second hand card).
std::string decision(Rarity level, const duel::Position& position, uint64_t seed = 1) {
    const auto book = make_book();
    duel::Match match = duel::Match::from_position(book, position, 11, 1000, duel::Mode::Packets);
    Bot bot(level, Id::of("A"), seed, book);
    for (const Packet& p : match.rejoin_packets(0, 1000)) bot.receive(p);
    EXPECT_EQ(bot.pending(), Pending::Move);
    const std::optional<Packet> sent = bot.act(Budget::of_iterations(2000));
    if (!sent) return "nothing";
    if (std::holds_alternative<packet::GamePlayPass>(sent->base())) return "pass";
    const auto& play = std::get<packet::GamePlayCard>(sent->base());
    if (const auto* card = std::get_if<incoming::Card>(&play.card.base())) return card->id.text;
    return "hero";
}

duel::Position table(const TableSpec& spec, bool b_passed) {
    duel::Position p = make_position(*make_book(), spec);
    p.sides[1].passed = b_passed;
    return p;
}

// B won the first round: losing this one loses the match.
duel::Position decisive(duel::Position p) {
    p.round = 2;
    p.history.push_back({p.ability, 0, common::model::result::Winner{Id::of("B"), 9, 4}});
    p.sides[1].round_points = 1;
    return p;
}

const Rarity kThinking[] = {Rarity::Rare, Rarity::Epic, Rarity::Legendary};

TEST(BotDecisions, ALeaderPassesOnceTheOpponentHasPassed) {
    // A: Brute 4 attack against B's Plain debuff 1 = 3; B: 3 - 1 = 2.
    const auto p =
        table({.a_hand = {"Troll", "Plain"}, .a_row = {"Brute"}, .b_hand = {"Plain"}, .b_row = {"Plain"}}, true);
    for (Rarity level : common::model::kAllRarities) EXPECT_EQ(decision(level, p), "pass") << static_cast<int>(level);
}

TEST(BotDecisions, NormalNeverPassesWhileItHoldsCardsAndDoesNotLead) {
    // Behind after B passed, and level while B is still in.
    const auto behind = table({.a_hand = {"Sheep", "Elf"}, .b_row = {"Troll", "Troll"}}, true);
    const auto level = table({.a_hand = {"Sheep", "Elf"}, .b_hand = {"Plain"}}, false);
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        EXPECT_NE(decision(Rarity::Normal, behind, seed), "pass");
        EXPECT_NE(decision(Rarity::Normal, level, seed), "pass");
    }
}

TEST(BotDecisions, RareSpendsItsWeakestCardWhileTheRoundIsOpen) {
    // Troll 10, Sheep 2, Brute 5: the Sheep goes first.
    const auto p = table({.a_hand = {"Troll", "Sheep", "Brute"}, .b_hand = {"Plain", "Plain"}}, false);
    EXPECT_EQ(decision(Rarity::Rare, p), "ah2");
}

TEST(BotDecisions, TheCheapestCardThatWinsOnceTheOpponentHasPassed) {
    // A trails 4 (-1 against 3): Brute (5) wins by one; Troll wins too, at twice the cost.
    const auto p = table({.a_hand = {"Sheep", "Troll", "Plain", "Brute"}, .b_hand = {"Elf"}, .b_row = {"Plain"}}, true);
    for (Rarity level : kThinking) EXPECT_EQ(decision(level, p), "ah4") << static_cast<int>(level);
}

TEST(BotDecisions, GivesUpARoundThatCostsMoreThanTwoCardsUnlessItDecidesTheMatch) {
    // A trails 9 (-2 against 7) after B passed: Brute 5 + Plain 4 fall one short, all three would do.
    const TableSpec spec{.a_hand = {"Plain", "Brute", "Elf"}, .b_hand = {"Elf"}, .b_row = {"Brute", "Plain"}};
    for (Rarity level : kThinking) {
        EXPECT_EQ(decision(level, table(spec, true)), "pass") << static_cast<int>(level);
        EXPECT_NE(decision(level, decisive(table(spec, true))), "pass") << static_cast<int>(level);
    }
    // Out of reach even for a draw: passing keeps the cards.
    const auto hopeless = decisive(table({.a_hand = {"Sheep", "Elf"}, .b_row = {"Troll", "Troll"}}, true));
    for (Rarity level : kThinking) EXPECT_EQ(decision(level, hopeless), "pass") << static_cast<int>(level);
}

}  // namespace
}  // namespace server::bots
