// Every round ability on a small fixed table: round 1 ended in a draw, round 2
// starts under the ability with A (seat 0) to move, and A may then play a
// card. Round 2 first deals each player the last two cards of their deck.
#include "duel_fixture.h"

namespace server::duel::testing {
namespace {

using enum CardKind;
namespace incoming = common::protocol::incoming;

// One round ability scenario. The ability becomes the book's only one, so make_position takes it
// as the table's ability; start_a and start_b are checked against round 2's opening output, and
// the play fields matter only when play is set.
struct AbilityCase {
    const char* name;
    RoundAbility ability;
    TableSpec table;
    const char* start_a;  // the round's first mutations, as A receives them
    const char* start_b;
    const char* play = nullptr;  // a card A then plays
    // Expected text of A's and B's output from A's play; compared only when play is non-null, so
    // cases without a play leave them empty.
    const char* then_a = "";
    const char* then_b = "";
    // Checked after the round start and any play. A score is the side's row attack minus the other
    // row's debuff, so two empty rows give the default 0.
    int64_t score_a = 0, score_b = 0;
};

void run(const AbilityCase& c) {
    SCOPED_TRACE(c.name);
    // No extra cards; the one ability in the list is what make_position's front() call puts into
    // p.ability.
    auto book = make_book({}, {c.ability});
    Position p = make_position(*book, c.table);
    // The table opens between rounds so that advancing the clock starts round 2 under the ability.
    p.phase = Phase::RoundOver;
    p.history = {{c.ability, 1, common::model::result::Draw{}}};
    // One point each, matching the single drawn round in the history.
    p.sides[0].round_points = p.sides[1].round_points = 1;
    Match m = Match::from_position(book, p, 1, 1000, Mode::Packets);
    // Mirrors are built from the round-over state before any output exists, so the feed below
    // applies only the round-start packets.
    auto views = seat_views(m);
    // Waiting exactly round_pause_ms past the 1000 given to from_position is enough to open round
    // 2.
    m.advance(1000 + m.rules().round_pause_ms);
    Output out = m.take_output();
    feed(views, out);
    // Seat 0's packets are A's. A hand change reaches only the card's owner, so an ability that
    // touches only B's hand leaves start_a empty, as in the Elf debuff case.
    EXPECT_EQ(mutations_of(out.packets[0]), c.start_a);
    EXPECT_EQ(mutations_of(out.packets[1]), c.start_b);
    EXPECT_MIRRORS_AGREE(views, m);
    if (c.play) {
        // The play comes 1000 later than the round start. A is the first mover, and m1 is
        // make_position's match id.
        m.play(0, Id::of("m1"), incoming::Card{Id::of(c.play)}, 2000 + m.rules().round_pause_ms);
        out = m.take_output();
        feed(views, out);
        EXPECT_EQ(mutations_of(out.packets[0]), c.then_a);
        EXPECT_EQ(mutations_of(out.packets[1]), c.then_b);
        EXPECT_MIRRORS_AGREE(views, m);
    }
    EXPECT_EQ(m.score(0), c.score_a);
    EXPECT_EQ(m.score(1), c.score_b);
}

TEST(RoundAbilityTest, EachAbilityOnItsTable) {
    // In the Orc attack case, round 2 deals bd3 and bd2 and leaves bd1, a Brute, in B's deck. The
    // Robber's StealPlayFromDeck plays it into A's row, where the ability adds 3, so A scores the
    // Robber's 1 plus the Brute's 4 + 3, and B scores minus both debuffs, -(1 + 1). In the summon
    // case the Brute's 4 meets the required 4, and the Rare Sheep counts 1 doubled, so the scores
    // are 4 + 2 against -(1 + 2).
    const AbilityCase cases[] = {
        {"a random hand card each, seen by its owner only",
         ab::BuffAttackRandomCard{3},
         {.a_hand = {"Plain"}, .b_hand = {"Elf"}},
         "hand ah1 atk+3",
         "hand bh1 atk+3"},
        {"a random hand card's debuff",
         ab::BuffDebuffRandomCard{4},
         {.a_hand = {"Plain"}, .b_hand = {"Elf"}},
         "hand ah1 deb+4",
         "hand bh1 deb+4"},
        {"a kind's attack: the hand at once, a card entering a row later",
         ab::BuffAttackKind{Orc, 3},
         {.a_hand = {"Brute", "Robber"}, .b_hand = {"Elf"}, .b_deck = {"Brute", "Plain", "Plain"}},
         "hand ah1 atk+3",
         "",
         "ah2",
         "reveal ah2 Robber Row(A); reveal bd1 Brute Row(A); row bd1 atk+3",
         "reveal ah2 Robber Row(A); reveal bd1 Brute Row(A); row bd1 atk+3",
         1 + 7,
         -(1 + 1)},
        {"a kind's debuff", ab::BuffDebuffKind{Elf, 2}, {.a_hand = {"Plain"}, .b_hand = {"Elf"}}, "", "hand bh1 deb+2"},
        {"the bank", ab::MultiplyBank{1.5f}, {.a_hand = {"Plain"}, .b_hand = {"Elf"}}, "bank 150", "bank 150"},
        {"both draw, the first mover first",
         ab::DrawCardsToHands{1},
         {.a_hand = {"Plain"},
          .a_deck = {"Elf", "Plain", "Plain"},
          .b_hand = {"Elf"},
          .b_deck = {"Brute", "Plain", "Plain"}},
         "move ad1 Hand(A); move bd1 Hand(B)",
         "move ad1 Hand(A); move bd1 Hand(B)"},
        {"both lose a hand card (and, left with nothing, pass)",
         ab::ReduceHands{1},
         {.a_hand = {"Plain"}, .b_hand = {"Elf"}},
         "destroy ah1; destroy bh1",
         "destroy ah1; destroy bh1"},
        {"both lose a deck card",
         ab::ReduceDecks{1},
         {.a_hand = {"Plain"},
          .a_deck = {"Elf", "Plain", "Plain"},
          .b_hand = {"Elf"},
          .b_deck = {"Brute", "Plain", "Plain"}},
         "destroy ad1; destroy bd1",
         "destroy ad1; destroy bd1"},
        {"a tier's attack",
         ab::BuffAttackTier{Tier{2}, 2},
         {.a_hand = {"Brute", "Plain"}, .b_hand = {"Elf"}},
         "hand ah1 atk+2",
         ""},
        {"a tier's debuff",
         ab::BuffDebuffTier{Tier{3}, 1},
         {.a_hand = {"Plain"}, .b_hand = {"Elf"}},
         "",
         "hand bh1 deb+1"},
        {"a kind's attack set: shown as the bonus whatever the rarity",
         ab::SetAttackKind{Orc, 5},
         {.a_hand = {"Brute:Rare"}, .b_hand = {"Elf"}},
         "hand ah1 atk=0/5",
         "",
         "ah1",
         "reveal ah1 Brute@Rare Row(A)",
         "reveal ah1 Brute@Rare Row(A)",
         5,
         -2},
        {"a kind's debuff set",
         ab::SetDebuffKind{Elf, 0},
         {.a_hand = {"Plain"}, .b_hand = {"Elf"}},
         "",
         "hand bh1 deb=0/0"},
        {"a draw once the score is reached",
         ab::DrawCardsIfScoreReached{4, 1},
         {.a_hand = {"Brute"}, .a_deck = {"Elf", "Plain", "Plain"}, .b_hand = {"Elf"}},
         "",
         "",
         "ah1",
         "reveal ah1 Brute Row(A); move ad1 Hand(A)",
         "reveal ah1 Brute Row(A); move ad1 Hand(A)",
         4,
         -1},
        {"a summon once the score is reached",
         ab::SummonCardIfScoreReached{4, "Sheep", Rarity::Rare},
         {.a_hand = {"Brute"}, .b_hand = {"Elf"}},
         "",
         "",
         "ah1",
         "reveal ah1 Brute Row(A); spawn new Sheep@Rare Row(A) from Void",
         "reveal ah1 Brute Row(A); spawn new Sheep@Rare Row(A) from Void",
         4 + 2,
         -(1 + 2)},
    };
    // Cases run in order within one test; the SCOPED_TRACE in run labels each failure with its
    // case name.
    for (const AbilityCase& c : cases) run(c);
}

}  // namespace
}  // namespace server::duel::testing
