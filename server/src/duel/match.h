// One duel between two players: the rules engine the match service and the
// bots share. No sockets, threads or clock inside: every input carries the
// time (epoch milliseconds), and every random choice comes from the one
// generator seeded at creation, so the same seed and the same inputs give the
// same packets, byte for byte. Log the seed with the match id when you create
// a match; that pair replays it.
//
// Contents
//   MatchSetup, PlayerSetup   who plays, with which deck, under which Rules
//   Match                     inputs, output, deadlines, inspection
//   Move, legal_moves, apply  the fast path for simulations (bots)
//   Match::from_position      a running match from explicit cards (bots, tests)
//
// Using it (the match service):
//
//   auto book = CardBook::from_catalogue(content.catalogue); // once per server
//   Match m(book, {match_id, {p0, p1}, seed, rules}, now);   // GameFound is queued
//   m.bid(seat, match_id, 100, now);                          // every client packet: its input
//   ... when the clock reaches *m.next_deadline(): m.advance(now);
//   Output out = m.take_output();  // after every input: send out.packets[s] to seat s,
//                                  // in order, and act on out.events
//
// After event::Finished the match is over: every later input is ignored and
// produces nothing.
//
// A player who loses the connection stays in the match (player_gone): their
// moves time out under the usual rules, and the other player is told. The
// packets for them keep coming; drop them until they are back, then send
// rejoin_packets(seat) before anything else (player_back tells the other).
#pragma once

#include "duel/engine.h"
#include "duel/output.h"
#include "duel/position.h"
#include "duel/rules.h"
#include "duel/state.h"
#include "protocol/packet.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace server::duel {

using common::protocol::IncomingCard;

struct PlayerSetup {
    PlayerPublicProfile profile;  // profile.id is the id the player signed in with
    std::vector<Card> deck;       // normally 32 cards; the engine takes the hero out
    std::optional<int64_t> gold;  // a human's gold, which caps their bid; none for a bot
};

struct MatchSetup {
    Id match_id;
    std::array<PlayerSetup, 2> players;
    uint64_t seed = 0;
    Rules rules{};
};

// Silent matches build no packets, for play-outs where only the result counts.
enum class Mode : uint8_t { Packets, Silent };

// A legal move of the player whose turn it is.
struct Move {
    enum class Kind : uint8_t { Card, Hero, Pass };
    Kind kind = Kind::Pass;
    CardIx card = 0;  // Kind::Card: the hand card
    bool operator==(const Move&) const = default;
};

class Match {
  public:
    // Queues GameFound for both players; the bids are open until
    // now + rules.bid_seconds. Every card gets a fresh id, and each player's
    // best hero (kind Hero, highest attack + debuff as shown, ties by type
    // name) leaves the deck for the hero slot. Cards whose type the book does
    // not know are refused with std::invalid_argument.
    Match(std::shared_ptr<const CardBook> book, MatchSetup setup, int64_t now, Mode mode = Mode::Packets);

    // A match in a position, with its turn started (the mover has until
    // now + rules.move_ms), or in the pause after a round. Nothing is queued.
    static Match from_position(std::shared_ptr<const CardBook> book, const Position& position, uint64_t seed,
                               int64_t now, Mode mode = Mode::Silent, Rules rules = {});

    // ---- inputs: each checks the player, the match id, the phase and the turn;
    // a refused one changes nothing and tells the player why ----------------------
    void bid(Seat seat, const Id& match, int64_t amount, int64_t now);
    void play(Seat seat, const Id& match, const IncomingCard& card, int64_t now);
    void pass(Seat seat, const Id& match, int64_t now);
    void surrender(Seat seat, int64_t now);                                     // any phase before the end
    void chat(Seat seat, const Id& match, std::string_view text, int64_t now);  // echoed to both
    void advance(int64_t now);                                                  // the time is now `now`
    void player_gone(Seat seat, int64_t now);
    void player_back(Seat seat, int64_t now);
    // A human's gold changed elsewhere during the bids: bids and the stake follow it.
    void set_gold(Seat seat, int64_t gold);

    // ---- output ------------------------------------------------------------------
    // When advance() must next be called; none once the match is over.
    // A player away too long in total (Rules::away_ms_to_lose) loses at the
    // first advance() at or after their limit, which this counts in.
    std::optional<int64_t> next_deadline() const { return e_.next_deadline(); }
    // Everything queued since the last call.
    Output take_output();
    bool finished() const { return e_.s.phase == Phase::Finished; }
    const std::optional<Outcome>& outcome() const { return e_.outcome; }

    // ---- inspection -----------------------------------------------------------------
    const MatchState& state() const { return e_.s; }
    const CardBook& book() const { return *e_.book; }
    const Rules& rules() const { return e_.rules; }
    std::optional<Seat> seat_of(const Id& player) const;
    // A side's score as both clients show it.
    int64_t score(Seat seat) const { return e_.score(seat); }
    // A card as a client that sees it holds it.
    Card card(CardIx c) const { return e_.render(c); }
    const Id& card_id(CardIx c) const { return e_.s.ids[c]; }
    Position position() const;
    // The packets that bring a client joining at `now` to the match as it
    // stands: GameFound (with the bid time left), GameStarted, each finished
    // round's GameRoundStart and GameRoundEnd, the current GameRoundStart, the
    // row cards as SpawnCards with the bank, the passes, and GameNextTurn.
    // From here on the seat's usual output follows on from them. Nothing once
    // the match is over.
    std::vector<Packet> rejoin_packets(Seat seat, int64_t now);

    // ---- simulation: no checks beyond the rules, no refusals -------------------------
    // The moves open to the player whose turn it is (Playing only; else none).
    void legal_moves(std::vector<Move>& out) const;
    // Plays a legal move of the mover.
    void apply(const Move& move, int64_t now);

  private:
    Match() = default;
    detail::Engine e_;
};

}  // namespace server::duel
