// The packets that bring a client that (re)joins now to the match as it
// stands: what a player who signs in again needs, and what a test mirror
// starts from.
#include "duel/match.h"

#include <algorithm>

namespace server::duel {

namespace packet = common::protocol::packet;
namespace mut = common::protocol::mutation;
using common::protocol::CardCollection;

std::vector<Packet> Match::rejoin_packets(Seat seat, int64_t now) {
    std::vector<Packet> out;
    MatchState& s = e_.s;
    if (s.phase == Phase::Finished) return out;
    const Seat foe = other(seat);

    std::map<Id, PlayerPublicProfile> profiles;
    for (const Side& side : s.sides) profiles.insert_or_assign(side.profile.id, side.profile);
    if (s.phase == Phase::Bidding) {
        // The client counts the bid time from its own receipt of GameFound:
        // what is left of it, in whole seconds rounded up.
        const int64_t left_ms = std::max<int64_t>(0, s.deadline.value_or(now) - now);
        out.push_back(packet::GameFound{{s.match_id, profiles, (left_ms + 999) / 1000}});
        if (s.side(foe).bid) out.push_back(packet::GameEnemyPlacedBid{});
        return out;
    }
    out.push_back(packet::GameFound{{s.match_id, profiles, e_.rules.bid_seconds}});

    const Side& mine = s.side(seat);
    std::optional<std::pair<Id, Card>> hero;
    if (mine.hero_state == HeroState::InSlot) {
        hero.emplace(s.ids[*mine.hero], e_.render(*mine.hero));
        s.cards[*mine.hero].fresh |= static_cast<uint8_t>(1u << seat);
    }
    const common::protocol::GameNextTurnMessage turn{s.player_id(s.mover), s.deadline.value_or(0)};
    const RoundAbility& first_ability = s.history.empty() ? s.ability : s.history.front().ability;
    out.push_back(
        packet::GameStarted{{s.match_id, turn, s.bank, s.player_id(foe), s.player_id(seat), first_ability, hero}});

    // Finished rounds: the client counts them and keeps their results.
    const bool round_over = s.phase == Phase::RoundOver && !s.history.empty();
    const size_t replayed = round_over ? s.history.size() - 1 : s.history.size();
    for (size_t i = 0; i < replayed; ++i) {
        out.push_back(packet::GameRoundStart{{{}, {}, {}, {}, s.history[i].ability}});
        out.push_back(packet::GameRoundEnd{s.history[i].result});
    }

    // The current round: hands and decks, then every row card.
    const uint8_t bit = static_cast<uint8_t>(1u << seat);
    auto collection = [&](const std::vector<CardIx>& cards) {
        CardCollection<Card> c;
        for (CardIx x : cards) {
            c.map.emplace(s.ids[x], e_.render(x));
            s.cards[x].fresh |= bit;
        }
        c.rebuild();
        return c;
    };
    common::protocol::GameRoundStartMessage start{collection(mine.hand), collection(mine.deck), {}, {}, s.ability};
    for (CardIx x : s.side(foe).hand) {
        start.enemy_hand.push_back(s.ids[x]);
        s.cards[x].fresh &= static_cast<uint8_t>(~bit);
    }
    for (CardIx x : s.side(foe).deck) {
        start.enemy_deck.push_back(s.ids[x]);
        s.cards[x].fresh &= static_cast<uint8_t>(~bit);
    }
    std::sort(start.enemy_deck.begin(), start.enemy_deck.end());
    out.push_back(packet::GameRoundStart{std::move(start)});
    std::vector<common::protocol::GameMutation> rows;
    for (Seat owner : {seat, foe})
        for (CardIx x : s.side(owner).row) {
            rows.push_back(
                mut::SpawnCard{s.ids[x], e_.render(x), e_.location(Zone::Row, owner), common::model::location::Void{}});
            s.cards[x].fresh |= bit;
        }
    rows.push_back(mut::NewBank{s.bank});
    out.push_back(packet::GameStateMutation{std::move(rows)});
    for (Seat owner : {seat, foe})
        if (s.side(owner).passed) out.push_back(packet::GamePlayerPassed{s.player_id(owner)});
    if (round_over)
        out.push_back(packet::GameRoundEnd{s.history.back().result});
    else if (s.phase == Phase::Playing)
        out.push_back(packet::GameNextTurn{turn});
    return out;
}

}  // namespace server::duel
