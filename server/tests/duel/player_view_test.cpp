// The client mirror on its own: it applies a mutation the way the client does
// even when the mutation is wrong, and names every wrong one, since the engine
// tests rely on it to notice what a client would choke on or should never see.
#include "duel_fixture.h"

#include <gmock/gmock.h>

namespace server::duel::testing {
namespace {

namespace packet = common::protocol::packet;
namespace mut = common::protocol::mutation;
namespace ch = common::protocol::change;
namespace loc = common::model::location;
using ::testing::HasSubstr;

Card plain() { return make_card("Plain", 3, 1, {CardKind::Human}); }

// A's view after the start of round 1: a1 in A's hand, a2 in A's deck, and
// B's b1 (hand) and b2 (deck) known only by id; r1 in A's row, r2 in B's.
PlayerView started_view() {
    PlayerView v(A);
    v.apply(packet::GameFound{{Id::of("m1"), {{A, {A, "Ann"}}, {B, {B, "Bob"}}}, 20}});
    v.apply(packet::GameStarted{{Id::of("m1"), {A, 1000}, 20, B, A, ab::MultiplyBank{2}, {}}});
    common::protocol::GameRoundStartMessage start;
    start.player_hand.add(Id::of("a1"), plain());
    start.player_hand.add(Id::of("r1"), plain());
    start.player_deck.add(Id::of("a2"), plain());
    start.enemy_hand = {Id::of("b1"), Id::of("r2")};
    start.enemy_deck = {Id::of("b2")};
    v.apply(packet::GameRoundStart{start});
    v.apply(packet::GameStateMutation{{mut::MoveCardReveal{Id::of("r1"), plain(), loc::Row{A}},
                                       mut::MoveCardReveal{Id::of("r2"), plain(), loc::Row{B}}}});
    EXPECT_EQ(v.problems(), std::vector<std::string>{});
    return v;
}

std::vector<std::string> ids(const std::vector<ViewCard>& zone) {
    std::vector<std::string> out;
    for (const ViewCard& c : zone) out.push_back(c.id.text);
    return out;
}

TEST(PlayerViewTest, NamesEveryMutationAClientCouldNotTakeOrShouldNotSee) {
    struct Case {
        const char* name;
        common::protocol::GameMutation m;
        const char* problem;
    };
    Card faceless;
    const Case cases[] = {
        {"a move of an id not on the table", mut::MoveCard{Id::of("zz"), loc::Hand{A}}, "Unable to move card zz"},
        {"a Void destination", mut::MoveCard{Id::of("a1"), loc::Void{}}, "Unable add to void"},
        {"a Mouse destination", mut::MoveCard{Id::of("a1"), loc::Mouse{}}, "Unable add to void"},
        {"a hidden card into a row", mut::MoveCard{Id::of("b1"), loc::Row{B}}, "hidden card b1 enters Row(B)"},
        {"a hidden card into the player's hand", mut::MoveCard{Id::of("b2"), loc::Hand{A}},
         "hidden card b2 enters Hand(A)"},
        {"a face revealed into the opponent's deck", mut::MoveCardReveal{Id::of("b1"), plain(), loc::Deck{B}},
         "may not see"},
        {"a face spawned into the opponent's hand", mut::SpawnCard{Id::of("n1"), plain(), loc::Hand{B}, loc::Void{}},
         "spawn reveals"},
        {"a spawn of an id already on the table", mut::SpawnCard{Id::of("a2"), plain(), loc::Row{A}, loc::Void{}},
         "already on the table"},
        {"a spawn without a face into a row", mut::SpawnCard{Id::of("n1"), faceless, loc::Row{A}, loc::Void{}},
         "without a face"},
        {"a hand change of the opponent's card", mut::ChangeHandCard{Id::of("b1"), ch::ModifyAttack{1}},
         "opponent's card b1"},
        {"a row change of a hand card", mut::ChangePlayedCard{Id::of("a1"), ch::ModifyAttack{1}},
         "row change of unknown"},
        {"a swap of cards in no row", mut::SwapPlayedCard{Id::of("a1"), Id::of("r2")}, "a1, which is in no row"},
        {"a destroy of an unknown card", mut::DestroyCard{Id::of("zz")}, "destroy of unknown card zz"},
        {"an owner who is neither player", mut::MoveCard{Id::of("a1"), loc::Row{Id::of("C")}}, "unknown player"},
        {"ApplyEffectNext", mut::ApplyEffectNext{Id::of("a1"), Id::of("a2"), plain()}, "ApplyEffectNext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerView v = started_view();
        v.apply(packet::GameStateMutation{{c.m}});
        ASSERT_EQ(v.problems().size(), 1u) << ::testing::PrintToString(v.problems());
        EXPECT_THAT(v.problems()[0], HasSubstr(c.problem));
    }
}

TEST(PlayerViewTest, AppliesMutationsAsTheClientDoes) {
    PlayerView v = started_view();
    // A card sent to Void is gone; one sent to an unknown owner lands on the opponent's side.
    v.apply(packet::GameStateMutation{{mut::MoveCard{Id::of("a1"), loc::Void{}}}});
    EXPECT_EQ(v.find(Id::of("a1")), nullptr);
    v.apply(packet::GameStateMutation{{mut::MoveCard{Id::of("a2"), loc::Row{Id::of("C")}}}});
    EXPECT_EQ(ids(v.enemy().row), (std::vector<std::string>{"r2", "a2"}));
    v.clear_problems();

    // A swap appends each card to the other row.
    v.apply(packet::GameStateMutation{{mut::SwapPlayedCard{Id::of("r1"), Id::of("r2")}}});
    EXPECT_EQ(ids(v.local().row), (std::vector<std::string>{"r2"}));
    EXPECT_EQ(ids(v.enemy().row), (std::vector<std::string>{"a2", "r1"}));

    // Scores: attack of the own row, less the debuff of the other, rarity-scaled.
    v.apply(packet::GameStateMutation{{mut::ChangePlayedCard{Id::of("r2"), ch::ChangeRarity{Rarity::Rare}},
                                       mut::ChangePlayedCard{Id::of("r2"), ch::ModifyAttack{2}},
                                       mut::ChangePlayedCard{Id::of("r1"), ch::SetDeBuff{0, 5}}}});
    EXPECT_EQ(v.local_score(), 3 * 2 + 2 - (1 + 5));
    EXPECT_EQ(v.enemy_score(), (3 + 3) - 2);
    EXPECT_EQ(v.problems(), std::vector<std::string>{});

    // The chat keeps the newest 500 lines.
    for (int i = 0; i < 501; ++i) v.apply(packet::Chat{Id::of("m1"), {B, i, "line"}});
    ASSERT_EQ(v.chat.size(), 500u);
    EXPECT_EQ(v.chat.front().ts, 1);
}

}  // namespace
}  // namespace server::duel::testing
