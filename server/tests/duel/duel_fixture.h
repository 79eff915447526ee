// Small tables for the duel tests: cards and catalogues made in code, positions
// written as zone lists, mutations as short readable lines, and the check that
// a player's client mirror agrees with the engine.
#pragma once

#include "duel/match.h"
#include "duel/player_view.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace server::duel::testing {

// The two players of the tables: A in seat 0, B in seat 1.
inline const common::model::Id A = common::model::Id::of("A");
inline const common::model::Id B = common::model::Id::of("B");

namespace fx = common::model::effect;
namespace ab = common::model::ability;
using common::model::Tier;

Card make_card(std::string ty, int64_t attack, int64_t debuff, std::initializer_list<CardKind> kinds,
               std::optional<CardEffect> effect = {}, std::optional<EffectTrigger> trigger = {}, int16_t tier = 1);

// The plain cards every table may use, by name:
//   Plain 3/1 Human t1, Brute 4/1 Orc t2, Elf 2/2 Elf t3, Sheep 1/1 Peasant t1,
//   Caller 1/1 Peasant (OnPlay: Summon Sheep), Zombie 3/1 Dead (OnTouch: 100 % +2 attack),
//   Trap 0/3 Special (OnEnemyPlay: return 1 enemy row card), Troll 8/2 Orc (EachTurn: 100 % +1 attack),
//   Robber 1/1 Human (OnPlay: StealPlayFromDeck), Counter 1/1 Human (EachTurnCalculate: +1 attack
//   per enemy row card), Sage 5/5 Hero (OnRoundStart: draw 1), Penalty -3/0 Special.
std::vector<Card> base_cards();

// A book of the base cards plus `extra`, drawing its round abilities from `abilities`.
std::shared_ptr<const CardBook> make_book(std::vector<Card> extra = {},
                                          std::vector<RoundAbility> abilities = {ab::DrawCardsIfScoreReached{1000, 1}});

// Zones as card names, each "Name", "Name:Rare" (any rarity) or "Name+2" (an
// attack bonus). Ids follow the zone: ah1.. A's hand, ar1.. A's row, ad1.. A's
// deck (the last one is drawn first), and bh, br, bd for B. A is seat 0.
struct TableSpec {
    std::vector<std::string> a_hand = {}, a_row = {}, a_deck = {};
    std::vector<std::string> b_hand = {}, b_row = {}, b_deck = {};
};
Position make_position(const CardBook& book, const TableSpec& spec);

// Every mutation of the GameStateMutation packets in the list, "; " between
// mutations and " | " between packets, e.g. "reveal ah1 X Row(A); row ar1 atk+2".
// Ids with a digit are the table's; a fresh one prints as "new".
std::string mutations_of(const std::vector<Packet>& packets);

// The two players' mirrors, brought up to date from rejoin_packets.
std::array<PlayerView, 2> seat_views(Match& match);
void feed(std::array<PlayerView, 2>& views, const Output& out);
// Each difference between a seat's mirror and the engine, as text; empty when they agree.
std::vector<std::string> mirror_differences(const PlayerView& view, const Match& match, Seat seat);

#define EXPECT_MIRRORS_AGREE(views, match)                                                                             \
    do {                                                                                                               \
        for (::server::duel::Seat seat_ : {::server::duel::Seat{0}, ::server::duel::Seat{1}})                          \
            EXPECT_EQ(::server::duel::testing::mirror_differences((views)[seat_], (match), seat_),                     \
                      std::vector<std::string>{})                                                                      \
                << "seat " << int(seat_);                                                                              \
    } while (0)

}  // namespace server::duel::testing
