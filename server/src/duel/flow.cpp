// The course of a match: found, bids, started, up to three rounds of turns,
// the end. Each step queues its packets in the order the clients need them.
#include "duel/engine.h"
#include "duel/numbers.h"

#include <fmt/format.h>

#include <algorithm>

namespace server::duel::detail {

namespace packet = common::protocol::packet;
namespace mut = common::protocol::mutation;
namespace result = common::model::result;
using common::protocol::CardCollection;

// Starts the bid clock: bid_seconds is in seconds while deadlines are in milliseconds, so 20
// seconds found at 5000 gives a deadline of 25000. Profiles are keyed by id with insert_or_assign,
// so two sides sharing an id leave a single entry. A silent match still sets the times.
void Engine::open() {
    s.found_at = now;
    s.deadline = now + rules.bid_seconds * 1000;
    if (!emit) return;
    std::map<Id, PlayerPublicProfile> profiles;
    for (const Side& side : s.sides) profiles.insert_or_assign(side.profile.id, side.profile);
    send_both(packet::GameFound{{s.match_id, profiles, rules.bid_seconds}});
}

void Engine::draw_round_ability() {
    const auto& pool = book->round_abilities();
    // The index comes from the match generator, so with the same seed and inputs each round gets
    // the same ability.
    s.ability = pool[s.rng.below(static_cast<uint32_t>(pool.size()))];
}

void Engine::close_bids() {
    // A human who cannot pay the lowest bid ends the match before it starts,
    // as a draw that changes nothing.
    bool cancelled = false;
    // Both seats are checked before finishing, so each human short of gold gets the message, not
    // just the first one found.
    for (Seat seat : {Seat{0}, Seat{1}}) {
        const Side& side = s.side(seat);
        if (side.gold && *side.gold < rules.default_bid) {
            send(seat, packet::ServerTitleMessage{common::model::ServerMessageType::Danger,
                                                  "You do not have enough gold for this match"});
            cancelled = true;
        }
    }
    if (cancelled) {
        finish(std::nullopt, EndReason::NoGold);
        return;
    }
    // A side with no bid counts as bidding the default.
    const int64_t b0 = s.side(0).bid.value_or(rules.default_bid);
    const int64_t b1 = s.side(1).bid.value_or(rules.default_bid);
    // Never more than a human still has: gold may have moved since the bid.
    int64_t stake = std::min(b0, b1);
    // Bots have no gold, so only humans cap the stake. Example: bids 100 and 250, and the second
    // human now holds 180, gives min(100, 250) = 100, still under 180, so the stake is 100 and the
    // bank 200.
    for (const Side& side : s.sides)
        if (side.gold) stake = std::min(stake, *side.gold);
    s.stake = stake;
    s.bank = sat_mul(stake, 2);
    out.events.emplace_back(event::BankFormed{s.stake, s.bank});

    // The higher bidder chooses to move second.
    const Seat first = b0 != b1 ? (b0 < b1 ? Seat{0} : Seat{1}) : static_cast<Seat>(s.rng.below(2));
    for (Side& side : s.sides) {
        // Shuffles each deck in place by swapping down from the top, once per match; rounds then
        // draw from the back of the deck.
        for (size_t i = side.deck.size(); i > 1; --i)
            std::swap(side.deck[i - 1], side.deck[s.rng.below(static_cast<uint32_t>(i))]);
    }
    s.round = 1;
    draw_round_ability();
    s.first_mover = s.mover = first;
    s.phase = Phase::Playing;
    s.deadline = now + rules.move_ms;
    if (emit) {
        for (Seat seat : {Seat{0}, Seat{1}}) {
            const Side& side = s.side(seat);
            std::optional<std::pair<Id, Card>> hero;
            // A hero already played or lost is not sent.
            if (side.hero_state == HeroState::InSlot) hero.emplace(s.ids[*side.hero], render(*side.hero));
            send(seat, packet::GameStarted{{s.match_id,
                                            {s.player_id(first), *s.deadline},
                                            s.bank,
                                            s.player_id(other(seat)),
                                            side.profile.id,
                                            s.ability,
                                            hero}});
        }
    }
    // GameStarted already carries the first mover and deadline, so the first turn is announced
    // only if that player cannot move and the turn passes to the other.
    start_round(false);
}

void Engine::start_round(bool announce_turn) {
    for (Seat seat : {Seat{0}, Seat{1}}) {
        Side& side = s.side(seat);
        // Row cards leave play at every round start, including round 1, when the rows are empty.
        for (CardIx c : side.row) s.cards[c].zone = Zone::Discarded;
        side.row.clear();
        // Whatever a round gave hand and deck cards ends with it.
        for (CardIx c : side.hand) restore_base(c);
        for (CardIx c : side.deck) restore_base(c);
        side.passed = false;
        side.score_rule_done = false;
        // Round numbers past 3 use the third entry: round 1 reads index 0, round 3 and later read
        // index 2.
        const size_t draws = rules.round_draws[std::min<size_t>(s.round, 3) - 1];
        // Drawing stops at the round's count, the hand limit or an empty deck. With 3 draws, a
        // hand of 8 and a limit of 10, only 2 cards are drawn.
        for (size_t i = 0; i < draws && side.hand.size() < rules.hand_limit && !side.deck.empty(); ++i) {
            const CardIx c = side.deck.back();
            side.deck.pop_back();
            side.hand.push_back(c);
            s.cards[c].zone = Zone::Hand;
        }
    }
    s.plays_this_round = 0;

    if (emit) {
        for (Seat seat : {Seat{0}, Seat{1}}) {
            const Side& mine = s.side(seat);
            const Side& theirs = s.side(other(seat));
            auto collection = [&](const std::vector<CardIx>& cards) {
                CardCollection<Card> out;
                for (CardIx c : cards) {
                    out.map.emplace(s.ids[c], render(c));
                    // Marks the card as shown to this seat: bit 1 for seat 0, bit 2 for seat 1.
                    // play_hero uses 3 for both.
                    s.cards[c].fresh = static_cast<uint8_t>(1u << seat);
                }
                out.rebuild();
                return out;
            };
            common::protocol::GameRoundStartMessage msg{
                collection(mine.hand), collection(mine.deck), {}, {}, s.ability};
            // The enemy's hand goes out as ids only, in hand order.
            for (CardIx c : theirs.hand) msg.enemy_hand.push_back(s.ids[c]);
            // Sorted, so the order on the wire says nothing about the order of the draws.
            for (CardIx c : theirs.deck) msg.enemy_deck.push_back(s.ids[c]);
            std::sort(msg.enemy_deck.begin(), msg.enemy_deck.end());
            send(seat, packet::GameRoundStart{std::move(msg)});
        }
    }

    // The round ability acts before any card effect, then the first mover's hero and hand fire
    // before the other side's.
    round_ability_start();
    for (Seat seat : {s.first_mover, other(s.first_mover)}) {
        const Side& side = s.side(seat);
        if (side.hero_state == HeroState::InSlot && type_of(*side.hero).trigger == EffectTrigger::OnRoundStart)
            fire(*side.hero, 1);
        // A copy, because a fired effect may move cards out of the hand while the loop runs; the
        // zone check skips a card an earlier effect has already moved.
        const std::vector<CardIx> hand = side.hand;
        for (CardIx c : hand)
            if (s.cards[c].zone == Zone::Hand && type_of(c).trigger == EffectTrigger::OnRoundStart) fire(c, 1);
    }
    check_score_rules(s.first_mover);
    // Queued effects go out before the turn starts, so clients see the round's opening effects
    // first.
    flush();
    begin_turn(s.first_mover, announce_turn);
}

// Turns alternate while both play. Once one side has passed the other keeps moving. When both have
// passed there is no mover and the round ends.
std::optional<Seat> Engine::next_mover(Seat after) const {
    if (!s.side(other(after)).passed) return other(after);
    if (!s.side(after).passed) return after;
    return std::nullopt;
}

void Engine::pass(Seat seat) {
    // Only marks and announces the pass; callers choose the next mover.
    s.side(seat).passed = true;
    send_both(packet::GamePlayerPassed{s.player_id(seat)});
}

void Engine::begin_turn(Seat seat, bool announce) {
    std::optional<Seat> p = seat;
    // A passed seat gives its turn to the next mover, so the search starts there.
    if (s.side(seat).passed) p = next_mover(seat);
    // A player with nothing left to play passes when their turn comes.
    while (p && !can_move(*p)) {
        if (!s.side(*p).passed) pass(*p);
        p = next_mover(*p);
    }
    if (!p) {
        end_round();
        return;
    }
    s.mover = *p;
    // The per-turn effects and the score rules run before the turn is announced, and their packets
    // are flushed ahead of GameNextTurn.
    ++s.turn;
    each_turn(*p);
    recompute_all();
    check_score_rules(*p);
    flush();
    s.deadline = now + rules.move_ms;
    // A quiet start still announces the turn when the mover changed from the seat asked for.
    if (announce || *p != seat) send_both(packet::GameNextTurn{{s.player_id(*p), *s.deadline}});
}

void Engine::play_card(Seat player, CardIx c) {
    // The card's own entry effects run before the enemy's reactions, and after_play may end the
    // round or the match.
    move(c, Zone::Row, player);
    entered_row(c, 1, true);
    enemy_play_reactions(player);
    after_play(player);
}

void Engine::play_hero(Seat player) {
    Side& side = s.side(player);
    const CardIx c = *side.hero;
    side.hero_state = HeroState::Played;
    s.cards[c].zone = Zone::Row;
    side.row.push_back(c);
    // The hero lies in no zone of the client's table, so it arrives as a new card.
    if (emit) {
        // Marked fresh for both seats, since each client gets it as a spawned card.
        s.cards[c].fresh = 3;
        mutate_both(mut::SpawnCard{s.ids[c], render(c), location(Zone::Row, player), location(Zone::Hand, player)});
    }
    entered_row(c, 1, true);
    enemy_play_reactions(player);
    after_play(player);
}

void Engine::pass_turn(Seat seat) {
    pass(seat);
    if (auto next = next_mover(seat))
        begin_turn(*next, true);
    else
        end_round();
}

void Engine::after_play(Seat player) {
    // The count covers both players' plays together. Reaching the limit ends the round even if
    // neither side has passed.
    ++s.plays_this_round;
    check_score_rules(player);
    // The play's packets go out before any round end.
    flush();
    if (s.plays_this_round >= rules.max_plays_per_round) {
        end_round();
        return;
    }
    if (auto next = next_mover(player))
        begin_turn(*next, true);
    else
        end_round();
}

void Engine::time_out() {
    const Seat p = s.mover;
    Side& side = s.side(p);
    // Time-outs count across the whole match, since start_round does not reset them. With a limit
    // of 3, the third one loses.
    ++side.timeouts;
    sys_line(fmt::format("{} ran out of time ({}/{})", side.profile.name, side.timeouts, rules.timeouts_to_lose));
    if (side.timeouts >= rules.timeouts_to_lose) {
        finish(other(p), EndReason::TimeOuts);
        return;
    }
    if (can_move(p)) {
        // A player who could move plays the server's penalty card, spawned from outside the table.
        // This counts as their play for the round.
        const CardIx c = spawn(book->penalty(), Rarity::Normal, p, common::model::location::Void{});
        entered_row(c, 1, false);
        after_play(p);
    } else {
        // A player with nothing playable is passed instead.
        pass_turn(p);
    }
}

void Engine::end_round() {
    // No turn starts after the last play of a round, so the calculated cards
    // catch up with the final table here: the round is scored on what it shows.
    recompute_all();
    const int64_t a = score(0);
    const int64_t b = score(1);
    common::model::GameResult r = result::Draw{};
    std::optional<Seat> winner;
    if (a != b) {
        winner = a > b ? Seat{0} : Seat{1};
        r = result::Winner{s.player_id(*winner), std::max(a, b), std::min(a, b)};
        ++s.side(*winner).round_points;
    } else {
        // A drawn round scores for both, so two drawn rounds reach 2 to 2 and the match ends as a
        // draw.
        ++s.side(0).round_points;
        ++s.side(1).round_points;
    }
    send_both(packet::GameRoundEnd{r});
    s.history.push_back({s.ability, s.first_mover, r});

    const uint8_t p0 = s.side(0).round_points;
    const uint8_t p1 = s.side(1).round_points;
    // Example: round 1 drawn (1 to 1), round 2 won by seat 0 (2 to 1), so seat 0 wins the match.
    // After round 3 it ends whatever the points.
    if (std::max(p0, p1) >= 2 || s.round >= 3) {
        finish(p0 == p1 ? std::nullopt : std::optional<Seat>(p0 > p1 ? 0 : 1), EndReason::Rounds);
        return;
    }
    // The winner opens the next round; after a draw, the one who did not open this one.
    s.mover = winner.value_or(other(s.first_mover));
    s.phase = Phase::RoundOver;
    s.deadline = now + rules.round_pause_ms;
    // With no pause the next round begins at once and advance() never sees RoundOver.
    if (rules.round_pause_ms <= 0) next_round();
}

void Engine::next_round() {
    ++s.round;
    // The ability is drawn before start_round, so GameRoundStart carries the new one.
    draw_round_ability();
    s.first_mover = s.mover;
    s.phase = Phase::Playing;
    start_round(true);
}

void Engine::finish(std::optional<Seat> winner, EndReason reason) {
    // Pending packets go out before GameFinished.
    flush();
    s.phase = Phase::Finished;
    s.deadline.reset();
    Outcome o;
    o.winner = winner;
    o.reason = reason;
    o.round_points = {s.side(0).round_points, s.side(1).round_points};
    o.stake = s.stake;
    o.bank = s.bank;
    if (winner) {
        // The winner takes the whole bank, twice the stake. A draw, including a NoGold cancel,
        // returns the stake to each side.
        o.gold[*winner] = s.bank;
        // The result reports round points, not the last round's scores.
        o.result = result::Winner{s.player_id(*winner), o.round_points[*winner], o.round_points[other(*winner)]};
    } else {
        o.gold = {s.stake, s.stake};
        o.result = result::Draw{};
    }
    for (Seat seat : {Seat{0}, Seat{1}}) {
        std::optional<PlayerPublicProfile> profile;
        if (winner) profile = s.side(*winner).profile;
        send(seat, packet::GameFinished{{profile, o.result, {}, 0, o.gold[seat]}});
    }
    // Kept for outcome() and queued as an event. Later inputs see Finished and do nothing.
    outcome = o;
    out.events.emplace_back(event::Finished{std::move(o)});
}

std::optional<std::pair<int64_t, Seat>> Engine::away_limit() const {
    if (s.phase == Phase::Finished) return std::nullopt;
    std::optional<std::pair<int64_t, Seat>> first;
    for (Seat seat : {Seat{0}, Seat{1}}) {
        const Side& side = s.side(seat);
        if (side.present) continue;
        // "Longer than" the allowance: the first millisecond past it.
        const int64_t at = sat_add(side.gone_at, sat_add(rules.away_ms_to_lose - side.away_ms, 1));
        // On equal limits seat 0 is kept, since only a strictly earlier time replaces it.
        if (!first || at < first->first) first.emplace(at, seat);
    }
    return first;
}

std::optional<int64_t> Engine::next_deadline() const {
    const auto away = away_limit();
    if (!away) return s.deadline;
    // Whichever comes first, the phase deadline or an away limit.
    return s.deadline ? std::min(*s.deadline, away->first) : away->first;
}

void Engine::advance(int64_t t) {
    now = t;
    // Loops so that one late call settles everything already due. Handlers set new deadlines from
    // now = t: a move deadline of 10000 caught up at 25000 with move_ms 15000 times out then and
    // sets 40000, which stops the loop.
    for (;;) {
        // What falls due first happens first: a time-out at the same moment
        // as the away limit still counts.
        const auto away = away_limit();
        if (away && away->first <= t && (!s.deadline || away->first < *s.deadline)) {
            sys_line(fmt::format("{} was away too long", s.side(away->second).profile.name));
            finish(other(away->second), EndReason::Away);
            return;
        }
        if (!s.deadline || *s.deadline > t) return;
        switch (s.phase) {
        case Phase::Bidding: close_bids(); break;
        case Phase::Playing: time_out(); break;
        case Phase::RoundOver: next_round(); break;
        case Phase::Finished: return;
        }
    }
}

}  // namespace server::duel::detail
