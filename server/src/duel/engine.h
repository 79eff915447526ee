// Inside a match: the state, the rules that change it and the packets that
// report each change. Match (match.h) is the public face and holds one Engine;
// nothing else should use this header.
//
//   table.cpp      packets; moving, spawning, destroying and changing cards,
//                  each with the mutations every seat may see
//   effects.cpp    card effects and their triggers
//   abilities.cpp  round abilities
//   flow.cpp       bids, rounds, turns, time-outs, the end
//   chat.cpp       the players' lines and the server's "sys" lines
//   match.cpp      the inputs: who may do what, and the refusals
#pragma once

#include "duel/output.h"
#include "duel/rules.h"
#include "duel/state.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace server::duel::detail {

using common::model::Location;
using common::protocol::ChangeCard;

// One effect being resolved: the card whose effect it is, how deep in a chain
// it sits, and the cards it changed (their OnTouch effects fire afterwards).
struct EffectRun {
    CardIx source;
    int depth;
    std::vector<CardIx> touched;
};

class Engine {
  public:
    std::shared_ptr<const CardBook> book;
    Rules rules;
    bool emit = true;  // false: a silent match builds no packets at all
    MatchState s;
    Output out;
    std::array<std::vector<GameMutation>, 2> batch;  // mutations not yet in a GameStateMutation
    std::optional<Outcome> outcome;
    int64_t now = 0;  // the time of the input being handled

    // ---- packets ------------------------------------------------------------
    void send(Seat seat, Packet packet);  // flushes the seat's pending mutations first
    void send_both(const Packet& packet);
    void mutate(Seat seat, GameMutation m);
    void mutate_both(const GameMutation& m);
    void flush();                                     // pending mutations of each seat become one GameStateMutation
    void refuse(Seat seat, std::string_view reason);  // a Danger notice to that player

    // ---- chat (chat.cpp) --------------------------------------------------------
    void player_line(Seat seat, std::string_view text);
    void sys_line(std::string text);

    // ---- cards and zones (table.cpp) -----------------------------------------
    // The card's type; a card that differs from the catalogue in a fixed field
    // gets a type in a private copy of the book (`own`). An unknown type throws
    // std::invalid_argument: no client could show it.
    TypeIx type_for(const Card& card, std::shared_ptr<CardBook>& own);
    const CardType& type_of(CardIx c) const { return book->type(s.cards[c].type); }
    Card render(CardIx c) const;
    Location location(Zone zone, Seat owner) const;
    static bool visible(Zone zone, Seat owner, Seat viewer);
    std::vector<CardIx>& zone_list(Zone zone, Seat owner);
    CardIx new_card(TypeIx type, Rarity rarity, Seat owner, Zone zone, bool spawned);
    Id fresh_id();
    void detach(CardIx c);
    // Moves a card to the end of a zone (a deck: `deck_at` from the bottom).
    void move(CardIx c, Zone to, Seat owner, std::optional<size_t> deck_at = std::nullopt);
    CardIx spawn(TypeIx type, Rarity rarity, Seat owner, const Location& from);
    void destroy(CardIx c);
    void change(CardIx c, const ChangeCard& change);  // a row card to both, a hand card to its owner
    void swap_rows(CardIx a, CardIx b);
    void restore_base(CardIx c);  // back to what it was when it came into the match
    size_t draw(Seat seat, size_t count);
    int64_t attack_of(CardIx c) const;
    int64_t debuff_of(CardIx c) const;
    int64_t score(Seat seat) const;
    bool can_move(Seat seat) const;
    std::vector<CardIx> pick(const std::vector<CardIx>& from, size_t count);

    // ---- effects (effects.cpp) ----------------------------------------------
    void fire(CardIx c, int depth);
    void resolve(EffectRun& run, const CardEffect& effect);
    void buff(EffectRun& run, CardIx target, const ChangeCard& change);
    void entered_row(CardIx c, int depth, bool played);  // ability rule, calculation, OnPlay
    void enemy_play_reactions(Seat player);
    void each_turn(Seat seat);
    void recompute(CardIx c);
    void recompute_all();
    std::optional<int64_t> calculated(CardIx c) const;
    // Takes the card's numbers as already holding what the table gives it now.
    void adopt_calculation(CardIx c);

    // ---- round abilities (abilities.cpp) -------------------------------------
    void round_ability_start();
    void ability_on_entry(CardIx c);
    void check_score_rules(Seat first);

    // ---- flow (flow.cpp) -------------------------------------------------------
    void open();  // GameFound
    void close_bids();
    void start_round(bool announce_turn);
    void begin_turn(Seat seat, bool announce);
    void play_card(Seat player, CardIx c);
    void play_hero(Seat player);
    void after_play(Seat player);
    void pass(Seat seat);       // GamePlayerPassed only
    void pass_turn(Seat seat);  // a pass and what follows it
    void time_out();
    void end_round();
    void next_round();
    void finish(std::optional<Seat> winner, EndReason reason);
    void draw_round_ability();
    void advance(int64_t t);
    // The first moment a player who is away has been away too long in
    // total, and who; none while both are here.
    std::optional<std::pair<int64_t, Seat>> away_limit() const;
    std::optional<int64_t> next_deadline() const;  // the phase's deadline or the away limit
    std::optional<Seat> next_mover(Seat after) const;
};

}  // namespace server::duel::detail
