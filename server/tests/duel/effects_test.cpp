// Every card effect and trigger on a small fixed table: player A (seat 0, to
// move) plays the card X; each row lists the mutations each player receives
// for that play and for the start of B's turn that follows, and the scores.
#include "duel_fixture.h"

namespace server::duel::testing {
namespace {

using enum CardKind;
using enum EffectTrigger;
namespace incoming = common::protocol::incoming;

// One play. X is added to the book and placed first in A's hand as ah1 at the given rarity, then A
// plays it. to_a and to_b hold each seat's whole resulting output, including B's turn start after
// a " | ". The scores and the next mover are checked afterwards.
struct PlayCase {
    const char* name;
    Card x;  // played by A from its hand as ah1
    // Passed as the spec "X:" plus the enum name. "X:Normal" matches no rarity text, so spec_card
    // falls back to Normal for it.
    Rarity rarity;
    // The rest of the table; an empty b_hand is filled with a Sheep before the play.
    TableSpec table;
    const char* to_a;
    const char* to_b;
    // Each side's row attack minus the other row's debuff. In the exchange case A ends up holding
    // the Brute and B the X, so A scores 4 - 1 and B 1 - 1.
    int64_t score_a, score_b;
    // The default equals make_position's bank of 100.
    int64_t bank = 100;    // the bank before the play
    Seat mover_after = 1;  // 0 when B, left without a card, passes at once
};

// X starts at 1/1 and tier 1, and fires on play unless the case gives another trigger or other
// stats.
Card x_card(std::initializer_list<CardKind> kinds, CardEffect effect, EffectTrigger trigger = OnPlay,
            int64_t attack = 1, int64_t debuff = 1) {
    return make_card("X", attack, debuff, kinds, std::move(effect), trigger);
}

// Runs one case on a fresh book and match, so cases share no state.
void run(const PlayCase& c) {
    SCOPED_TRACE(c.name);
    auto book = make_book({c.x});
    TableSpec spec = c.table;
    // Putting X in front keeps it at ah1 and shifts the table's own hand names to ah2 and on. With
    // ten Plains on the table A holds eleven cards, and after playing X is back to ten, a full
    // hand, so the draw case gets nothing.
    spec.a_hand.insert(spec.a_hand.begin(), "X:" + std::string(common::reflect::enum_name(c.rarity)));
    // B holds a card, so B's turn follows A's play instead of an automatic pass.
    if (spec.b_hand.empty()) spec.b_hand = {"Sheep"};
    Position p = make_position(*book, spec);
    // Overrides make_position's bank; the cap case starts from 900'000.
    p.bank = c.bank;
    Match m = Match::from_position(book, p, 1, 1000, Mode::Packets);
    auto views = seat_views(m);
    // A moves first. The match id is make_position's m1, and the card id is always ah1.
    m.play(0, Id::of("m1"), incoming::Card{Id::of("ah1")}, 1001);
    Output out = m.take_output();
    feed(views, out);
    EXPECT_EQ(mutations_of(out.packets[0]), c.to_a);
    EXPECT_EQ(mutations_of(out.packets[1]), c.to_b);
    EXPECT_EQ(m.score(0), c.score_a);
    EXPECT_EQ(m.score(1), c.score_b);
    // This is seat 1 unless B ends the play with no card. In the return-from-hand and both
    // steal-from-hand cases, B's only card leaves, so B passes and the move stays with A.
    EXPECT_EQ(m.state().mover, c.mover_after);
    EXPECT_MIRRORS_AGREE(views, m);
}

// Rarity scales a card's own stats and its effect amounts differently. Rare doubles X's 1/1 to
// 2/2, while BuffSameKindAttack's 2 becomes 3, so A scores 2 + (3 + 3) + 4 and B -(2 + 1 + 1).
// Epic triples, so a Plain upgraded to Epic counts 9 attack and 3 debuff. Legendary quadruples, so
// Plain:Legendary counts 12 and 4, and BuffRandomAttack's 3 becomes 9.
TEST(CardEffectTest, EachEffectOnItsTable) {
    // Calculated effects write a set change of base and bonus. AttackFromTotalDebuff sees the
    // Plain's debuff 1 and the Elf's 2; 0.5 x 3 = 1.5 rounds to 2, so X counts 2.
    // AttackPerKindOnTable counts three Orcs, X and both Brutes, so 3 x 2 = 6 and atk=1/6 makes X
    // count 7. A then scores 7 + 4 - 1, and B scores 4 minus the debuffs of X and the Brute, 1 +
    // 1.
    const PlayCase cases[] = {
        {"a returned row card loses its bonus: its owner sees it fly back refreshed, A sees only the id",
         x_card({Human}, fx::ReturnEnemyPlayedToDeck{1}),
         Rarity::Normal,
         {.b_row = {"Plain+2"}},
         "reveal ah1 X Row(A); move br1 Deck(B)",
         "reveal ah1 X Row(A); reveal br1 Plain Deck(B)",
         1,
         -1},
        {"return from the enemy hand",
         x_card({Human}, fx::ReturnEnemyHandToDeck{1}),
         Rarity::Normal,
         {.b_hand = {"Plain"}},
         "reveal ah1 X Row(A); move bh1 Deck(B)",
         "reveal ah1 X Row(A); move bh1 Deck(B)",
         1,
         -1,
         100,
         0},
        {"exchange: X and the enemy card change rows",
         x_card({Human}, fx::ExchangeEnemyPlayed{}),
         Rarity::Normal,
         {.b_row = {"Brute"}},
         "reveal ah1 X Row(A); swap ah1 br1",
         "reveal ah1 X Row(A); swap ah1 br1",
         4 - 1,
         1 - 1},
        {"exchange with an empty enemy row does nothing",
         x_card({Human}, fx::ExchangeEnemyPlayed{}),
         Rarity::Normal,
         {},
         "reveal ah1 X Row(A)",
         "reveal ah1 X Row(A)",
         1,
         -1},
        {"steal from the hand: the thief sees the face, the victim the id",
         x_card({Human}, fx::StealFromHand{}),
         Rarity::Normal,
         {.b_hand = {"Plain"}},
         "reveal ah1 X Row(A); reveal bh1 Plain Hand(A)",
         "reveal ah1 X Row(A); move bh1 Hand(A)",
         1,
         -1,
         100,
         0},
        {"steal from the deck",
         x_card({Human}, fx::StealFromDeck{}),
         Rarity::Normal,
         {.b_deck = {"Elf"}},
         "reveal ah1 X Row(A); reveal bd1 Elf Hand(A)",
         "reveal ah1 X Row(A); move bd1 Hand(A)",
         1,
         -1},
        {"buff all of a type",
         x_card({Human}, fx::BuffAllOfType{"Sheep", 2}),
         Rarity::Normal,
         {.a_row = {"Sheep", "Plain"}},
         "reveal ah1 X Row(A); row ar1 atk+2",
         "reveal ah1 X Row(A); row ar1 atk+2",
         1 + 3 + 3,
         -(1 + 1 + 1)},
        {"buff all of its own type includes itself",
         make_card("X", 1, 1, {Orc}, fx::BuffAllOfType{"X", 1}, OnPlay),
         Rarity::Normal,
         {.a_row = {"X"}},
         "reveal ah1 X Row(A); row ar1 atk+1; row ah1 atk+1",
         "reveal ah1 X Row(A); row ar1 atk+1; row ah1 atk+1",
         2 + 2,
         -2},
        {"same-kind attack, Rare: 2 x 1.5 = 3, the other family untouched",
         x_card({Human}, fx::BuffSameKindAttack{2}),
         Rarity::Rare,
         {.a_row = {"Plain", "Brute"}},
         "reveal ah1 X@Rare Row(A); row ar1 atk+3",
         "reveal ah1 X@Rare Row(A); row ar1 atk+3",
         2 + 6 + 4,
         -(2 + 1 + 1)},
        {"same-kind debuff",
         x_card({Human}, fx::BuffSameKindDebuff{2}),
         Rarity::Normal,
         {.a_row = {"Plain"}},
         "reveal ah1 X Row(A); row ar1 deb+2",
         "reveal ah1 X Row(A); row ar1 deb+2",
         1 + 3,
         -(1 + 3)},
        {"Special is no family to share",
         x_card({Special}, fx::BuffSameKindAttack{2}),
         Rarity::Normal,
         {.a_row = {"Trap"}},
         "reveal ah1 X Row(A)",
         "reveal ah1 X Row(A)",
         1,
         -(1 + 3)},
        {"random attack, Legendary: 3 x 3 = 9, never on the source",
         x_card({Human}, fx::BuffRandomAttack{2, 3}),
         Rarity::Legendary,
         {.a_row = {"Plain"}},
         "reveal ah1 X@Legendary Row(A); row ar1 atk+9",
         "reveal ah1 X@Legendary Row(A); row ar1 atk+9",
         4 + 12,
         -(4 + 1)},
        {"random debuff",
         x_card({Human}, fx::BuffRandomDebuff{1, 2}),
         Rarity::Normal,
         {.a_row = {"Plain"}},
         "reveal ah1 X Row(A); row ar1 deb+2",
         "reveal ah1 X Row(A); row ar1 deb+2",
         1 + 3,
         -(1 + 3)},
        {"attack from the others' debuff: round(0.5 x 3) = 2 replaces the base",
         x_card({Dead}, fx::AttackFromTotalDebuff{0.5f}, EachTurnCalculate, 4, 8),
         Rarity::Normal,
         {.a_row = {"Plain", "Elf"}},
         "reveal ah1 X Row(A); row ah1 atk=0/2",
         "reveal ah1 X Row(A); row ah1 atk=0/2",
         2 + 3 + 2,
         -(8 + 1 + 2)},
        {"debuff from the others' attack: round(0.5 x 7) = 4",
         x_card({Special, Magical}, fx::DebuffFromTotalAttack{0.5f}, EachTurnCalculate, 2, 2),
         Rarity::Normal,
         {.a_row = {"Plain", "Brute"}},
         "reveal ah1 X Row(A); row ah1 deb=0/4",
         "reveal ah1 X Row(A); row ah1 deb=0/4",
         2 + 3 + 4,
         -(4 + 1 + 1)},
        {"draw two: the last deck card first",
         x_card({Human}, fx::DrawCards{2}),
         Rarity::Normal,
         {.a_deck = {"Plain", "Elf"}},
         "reveal ah1 X Row(A); move ad2 Hand(A); move ad1 Hand(A)",
         "reveal ah1 X Row(A); move ad2 Hand(A); move ad1 Hand(A)",
         1,
         -1},
        {"no draw into a full hand",
         x_card({Human}, fx::DrawCards{1}),
         Rarity::Normal,
         {.a_hand = std::vector<std::string>(10, "Plain"), .a_deck = {"Elf"}},
         "reveal ah1 X Row(A)",
         "reveal ah1 X Row(A)",
         1,
         -1},
        {"steal and play from the hand: the stolen card's OnPlay fires for its new owner",
         x_card({Human}, fx::StealPlayFromHand{}),
         Rarity::Normal,
         {.b_hand = {"Caller"}},
         "reveal ah1 X Row(A); reveal bh1 Caller Row(A); spawn new Sheep Row(A) from Void",
         "reveal ah1 X Row(A); reveal bh1 Caller Row(A); spawn new Sheep Row(A) from Void",
         1 + 1 + 1,
         -3,
         100,
         0},
        {"steal and play from the deck",
         x_card({Human}, fx::StealPlayFromDeck{}),
         Rarity::Normal,
         {.b_deck = {"Plain"}},
         "reveal ah1 X Row(A); reveal bd1 Plain Row(A)",
         "reveal ah1 X Row(A); reveal bd1 Plain Row(A)",
         1 + 3,
         -(1 + 1)},
        {"summon at the card's rarity, without its OnPlay",
         x_card({Human}, fx::Summon{"Caller"}),
         Rarity::Epic,
         {},
         "reveal ah1 X@Epic Row(A); spawn new Caller@Epic Row(A) from Void",
         "reveal ah1 X@Epic Row(A); spawn new Caller@Epic Row(A) from Void",
         3 + 3,
         -(3 + 3)},
        {"a certain summon",
         x_card({Human}, fx::ChanceSummon{"Sheep", 100}),
         Rarity::Normal,
         {},
         "reveal ah1 X Row(A); spawn new Sheep Row(A) from Void",
         "reveal ah1 X Row(A); spawn new Sheep Row(A) from Void",
         2,
         -2},
        {"an impossible summon",
         x_card({Human}, fx::ChanceSummon{"Sheep", 0}),
         Rarity::Normal,
         {},
         "reveal ah1 X Row(A)",
         "reveal ah1 X Row(A)",
         1,
         -1},
        {"kind attack buff reaches the source too",
         x_card({Orc}, fx::ChanceBuffKindAttack{Orc, 2, 100}),
         Rarity::Normal,
         {.a_row = {"Brute", "Plain"}},
         "reveal ah1 X Row(A); row ar1 atk+2; row ah1 atk+2",
         "reveal ah1 X Row(A); row ar1 atk+2; row ah1 atk+2",
         3 + 6 + 3,
         -(1 + 1 + 1)},
        {"kind buff that misses",
         x_card({Orc}, fx::ChanceBuffKindAttack{Orc, 2, 0}),
         Rarity::Normal,
         {.a_row = {"Brute"}},
         "reveal ah1 X Row(A)",
         "reveal ah1 X Row(A)",
         1 + 4,
         -2},
        {"kind debuff buff",
         x_card({Human}, fx::ChanceBuffKindDebuff{Elf, 2, 100}),
         Rarity::Normal,
         {.a_row = {"Elf"}},
         "reveal ah1 X Row(A); row ar1 deb+2",
         "reveal ah1 X Row(A); row ar1 deb+2",
         1 + 2,
         -(1 + 4)},
        {"attack per kind on both rows, itself counted",
         x_card({Orc}, fx::AttackPerKindOnTable{Orc, 2}, EachTurnCalculate),
         Rarity::Normal,
         {.a_row = {"Brute"}, .b_row = {"Brute"}},
         "reveal ah1 X Row(A); row ah1 atk=1/6",
         "reveal ah1 X Row(A); row ah1 atk=1/6",
         7 + 4 - 1,
         4 - 2},
        {"debuff per kind on both rows",
         x_card({Orc}, fx::DebuffPerKindOnTable{Orc, 1}, EachTurnCalculate),
         Rarity::Normal,
         {.b_row = {"Brute"}},
         "reveal ah1 X Row(A); row ah1 deb=1/2",
         "reveal ah1 X Row(A); row ah1 deb=1/2",
         1 - 1,
         4 - 3},
        {"attack per kind on the enemy side, Rare: 2 x 1.5 = 3 a card",
         x_card({Human}, fx::AttackPerKindOnEnemySide{Orc, 2}, EachTurnCalculate),
         Rarity::Rare,
         {.a_row = {"Brute"}, .b_row = {"Brute", "Plain"}},
         "reveal ah1 X@Rare Row(A); row ah1 atk=1/3",
         "reveal ah1 X@Rare Row(A); row ah1 atk=1/3",
         5 + 4 - 2,
         7 - 3},
        {"debuff per kind on the enemy side",
         x_card({Human}, fx::DebuffPerKindOnEnemySide{Orc, 2}, EachTurnCalculate),
         Rarity::Normal,
         {.b_row = {"Brute", "Plain"}},
         "reveal ah1 X Row(A); row ah1 deb=1/2",
         "reveal ah1 X Row(A); row ah1 deb=1/2",
         1 - 2,
         7 - 3},
        {"attack per enemy card",
         x_card({Human}, fx::AttackPerEnemyCard{1}, EachTurnCalculate),
         Rarity::Normal,
         {.b_row = {"Brute", "Plain"}},
         "reveal ah1 X Row(A); row ah1 atk=1/2",
         "reveal ah1 X Row(A); row ah1 atk=1/2",
         3 - 2,
         7 - 1},
        {"debuff per enemy card",
         x_card({Human}, fx::DebuffPerEnemyCard{3}, EachTurnCalculate),
         Rarity::Normal,
         {.b_row = {"Plain"}},
         "reveal ah1 X Row(A); row ah1 deb=1/3",
         "reveal ah1 X Row(A); row ah1 deb=1/3",
         1 - 1,
         3 - 4},
        {"self attack, Rare: scaled x2",
         x_card({Human}, fx::ChanceSelfAttack{2, 100}),
         Rarity::Rare,
         {},
         "reveal ah1 X@Rare Row(A); row ah1 atk+4",
         "reveal ah1 X@Rare Row(A); row ah1 atk+4",
         2 + 4,
         -2},
        {"self debuff",
         x_card({Human}, fx::ChanceSelfDebuff{2, 100}),
         Rarity::Normal,
         {},
         "reveal ah1 X Row(A); row ah1 deb+2",
         "reveal ah1 X Row(A); row ah1 deb+2",
         1,
         -3},
        {"rarity change upgrades the one scaled card other than the source",
         x_card({Human}, fx::ChanceChangeRarity{Rarity::Epic, 100}),
         Rarity::Normal,
         {.a_row = {"Plain", "Trap"}},
         "reveal ah1 X Row(A); row ar1 Epic",
         "reveal ah1 X Row(A); row ar1 Epic",
         1 + 9 + 0,
         -(1 + 3 + 3)},
        {"the upgraded card's effect fires at its new rarity",
         x_card({Human}, fx::ChanceChangeRarity{Rarity::Epic, 100}),
         Rarity::Normal,
         {.a_row = {"Caller"}},
         "reveal ah1 X Row(A); row ar1 Epic; spawn new Sheep@Epic Row(A) from Void",
         "reveal ah1 X Row(A); row ar1 Epic; spawn new Sheep@Epic Row(A) from Void",
         1 + 3 + 3,
         -(1 + 3 + 3)},
        {"never a downgrade",
         x_card({Human}, fx::ChanceChangeRarity{Rarity::Rare, 100}),
         Rarity::Normal,
         {.a_row = {"Plain:Legendary"}},
         "reveal ah1 X Row(A)",
         "reveal ah1 X Row(A)",
         1 + 12,
         -(1 + 4)},
        {"bank, Epic: 1.5 becomes 2.09",
         x_card({Human}, fx::MultiplyBank{1.5f}),
         Rarity::Epic,
         {},
         "reveal ah1 X@Epic Row(A); bank 209",
         "reveal ah1 X@Epic Row(A); bank 209",
         3,
         -3},
        {"bank at its cap",
         x_card({Special}, fx::MultiplyBank{3}),
         Rarity::Normal,
         {},
         "reveal ah1 X Row(A); bank 1000000",
         "reveal ah1 X Row(A); bank 1000000",
         1,
         -1,
         900'000},
    };
    // Cases run in order within one test; each failure carries its case name through SCOPED_TRACE.
    for (const PlayCase& c : cases) run(c);
}

// The same runner, with X either a plain 1/1 card or a card carrying its own trigger; what is
// tested is when the table's other cards fire.
TEST(CardTriggerTest, EachTriggerFiresWhenItShould) {
    // The Troll and the Counter fire at the start of B's turn, so their changes arrive in a second
    // packet after " | ". The Troll grows to 8 + 1 = 9, and the Counter gets a bonus of 1 for A's
    // one row card. In the Zombie case, X's +1 touches the Zombie, which answers once with its own
    // +2, giving 3 + 1 + 2 = 6. The Trap sends X back to A's deck and leaves A's row empty, so A
    // scores only minus the Trap's debuff of 3.
    const PlayCase cases[] = {
        {"OnEnemyPlay: B's trap returns the card A just played",
         make_card("X", 1, 1, {Human}),
         Rarity::Normal,
         {.b_row = {"Trap"}},
         "reveal ah1 X Row(A); move ah1 Deck(A)",
         "reveal ah1 X Row(A); move ah1 Deck(A)",
         -3,
         0},
        {"EachTurn: B's troll grows when B's turn starts",
         make_card("X", 1, 1, {Human}),
         Rarity::Normal,
         {.b_row = {"Troll"}},
         "reveal ah1 X Row(A) | row br1 atk+1",
         "reveal ah1 X Row(A) | row br1 atk+1",
         1 - 2,
         9 - 1},
        {"EachTurnCalculate: B's counter follows A's row at B's turn",
         make_card("X", 1, 1, {Human}),
         Rarity::Normal,
         {.b_row = {"Counter"}},
         "reveal ah1 X Row(A) | row br1 atk=1/1",
         "reveal ah1 X Row(A) | row br1 atk=1/1",
         1 - 1,
         2 - 1},
        {"OnTouch: a buffed zombie answers once",
         make_card("X", 1, 1, {Dead}, fx::BuffSameKindAttack{1}, OnPlay),
         Rarity::Normal,
         {.a_row = {"Zombie"}},
         "reveal ah1 X Row(A); row ar1 atk+1; row ar1 atk+2",
         "reveal ah1 X Row(A); row ar1 atk+1; row ar1 atk+2",
         1 + 6,
         -2},
        {"no trigger, no effect",
         make_card("X", 1, 1, {Human}, fx::DrawCards{1}),
         Rarity::Normal,
         {.a_deck = {"Plain"}},
         "reveal ah1 X Row(A)",
         "reveal ah1 X Row(A)",
         1,
         -1},
    };
    for (const PlayCase& c : cases) run(c);
}

TEST(CardTriggerTest, TheLastPlayOfARoundCountsForCalculatedCards) {
    // B has passed; A's last card ends the round without another turn, and
    // B's counter must still see it before the round is scored.
    auto book = make_book();
    // B's row holds a Counter and an Elf, and A's hand a single Plain, so this play is A's last
    // card.
    Position p = make_position(*book, {.a_hand = {"Plain"}, .b_row = {"Counter", "Elf"}});
    // With B already passed, the play ends the round at once and no B turn follows.
    p.sides[1].passed = true;
    Match m = Match::from_position(book, p, 1, 1000, Mode::Packets);
    auto views = seat_views(m);
    m.play(0, Id::of("m1"), incoming::Card{Id::of("ah1")}, 1001);
    Output out = m.take_output();
    feed(views, out);
    // B's output shows the Counter set to 1/1 for A's Plain, in a packet after the reveal and
    // before the round is scored.
    EXPECT_EQ(mutations_of(out.packets[1]), "reveal ah1 Plain Row(A) | row br1 atk=1/1");
    // Only A's packets are searched for the GameRoundEnd; ASSERT_NE stops the test if none is
    // found.
    const auto& ends = out.packets[0];
    const auto end = std::find_if(ends.begin(), ends.end(), [](const Packet& pk) {
        return std::holds_alternative<common::protocol::packet::GameRoundEnd>(pk.base());
    });
    ASSERT_NE(end, ends.end());
    // 1 + 1 + 2 against A's 1 debuff; A's 3 against 1 + 2.
    EXPECT_EQ(std::get<common::protocol::packet::GameRoundEnd>(end->base()).result,
              (common::model::GameResult{common::model::result::Winner{Id::of("B"), 3, 0}}));
    EXPECT_MIRRORS_AGREE(views, m);
}

// The Sage sits in A's hero slot between rounds. Advancing past the pause starts round 2, and the
// Sage's OnRoundStart draw must show up in both seats' output.
TEST(CardTriggerTest, OnRoundStartFiresFromTheHeroSlot) {
    auto book = make_book();
    Position p = make_position(*book, {.a_hand = {"Plain"}, .a_deck = {"Elf", "Brute", "Plain"}, .b_hand = {"Plain"}});
    p.phase = Phase::RoundOver;
    p.sides[0].hero = PositionCard{Id::of("hero1"), book->type(book->find("Sage")).proto};
    p.sides[0].hero_state = HeroState::InSlot;
    // One drawn round under the table's ability, with one round point for each side below.
    p.history = {{p.ability, 0, common::model::result::Draw{}}};
    p.sides[0].round_points = p.sides[1].round_points = 1;
    Match m = Match::from_position(book, p, 1, 1000, Mode::Packets);
    auto views = seat_views(m);
    m.advance(1000 + m.rules().round_pause_ms);
    Output out = m.take_output();
    feed(views, out);
    // Round 2 deals ad3 and ad2 with the GameRoundStart; the Sage draws ad1.
    EXPECT_EQ(mutations_of(out.packets[0]), "move ad1 Hand(A)");
    EXPECT_EQ(mutations_of(out.packets[1]), "move ad1 Hand(A)");
    // One Plain, plus the two cards dealt for the round, plus the Sage's draw, gives four cards in
    // A's hand.
    EXPECT_EQ(m.state().side(0).hand.size(), 4u);
    EXPECT_MIRRORS_AGREE(views, m);
}

}  // namespace
}  // namespace server::duel::testing
