// The whole state of one match, as plain data: the match service reads it
// for its timers and results, a replay to a returning player is built from
// it, and a bot copies it to play a position forward. Everything a client
// sees is derived from here; nothing here is derived from a client.
#pragma once

#include "duel/card_book.h"
#include "duel/rng.h"
#include "model/collections.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace server::duel {

using common::model::GameResult;
using common::model::Id;
using common::model::PlayerPublicProfile;

// 0 or 1; seat 0 is the first player of the setup.
using Seat = uint8_t;
inline constexpr Seat other(Seat s) { return static_cast<Seat>(s ^ 1); }

// Index of a card in MatchState::cards; stable for the whole match.
using CardIx = uint16_t;

enum class Zone : uint8_t {
    Deck,
    Hand,
    Row,
    HeroSlot,   // an unplayed hero, seen only by its owner
    Discarded,  // left play when a round ended
    Destroyed,  // taken out by an effect or a round ability
};

enum class Phase : uint8_t {
    Bidding,    // after GameFound, until both bids are in or the bid time runs out
    Playing,    // a round is running; `mover` is to move before `deadline`
    RoundOver,  // GameRoundEnd was sent; the next round starts at `deadline`
    Finished,   // GameFinished was sent; nothing more happens
};

enum class HeroState : uint8_t { None, InSlot, Played, Lost };

struct CardState {
    TypeIx type = kNoType;
    Seat owner = 0;
    Zone zone = Zone::Deck;
    Rarity rarity = Rarity::Normal;
    bool spawned = false;       // summoned or a Penalty card, not from a deck
    bool ability_done = false;  // this round's kind or tier ability has been applied to it
    uint8_t fresh = 0;          // bit s: seat s's client holds exactly these numbers
    uint32_t touched_turn = 0;  // the turn its OnTouch effect last fired
    // The numbers the client's copy holds.
    int64_t attack = 0, attack_bonus = 0, debuff = 0, debuff_bonus = 0;
    // The share of each bonus that the card's EachTurnCalculate effect owns;
    // a recomputation replaces it and keeps the rest of the bonus.
    int64_t calc_attack = 0, calc_debuff = 0;
    // What the card was when it came into the match: a return to the deck
    // and the start of a round restore these.
    int64_t base_attack = 0, base_debuff = 0;
    Rarity base_rarity = Rarity::Normal;
};

// Rate of one player's chat: a line is refused while `free_at` lies more
// than the burst beyond now (a virtual-clock token bucket).
struct ChatAllowance {
    int64_t free_at = 0;
};

struct Side {
    PlayerPublicProfile profile;  // profile.id is the player's id in every packet
    std::optional<int64_t> gold;  // what a human may bid; none for a bot
    std::vector<CardIx> deck;     // the next draw is the last element
    std::vector<CardIx> hand;
    std::vector<CardIx> row;  // in the order the clients show it
    std::optional<CardIx> hero;
    HeroState hero_state = HeroState::None;
    std::optional<int64_t> bid;
    bool passed = false;
    bool present = true;           // false between player_gone and player_back
    int64_t gone_at = 0;           // while not present: when the player left
    int64_t away_ms = 0;           // time away before gone_at, over the whole match
    bool score_rule_done = false;  // this round's score ability has fired for this side
    uint8_t timeouts = 0;
    uint8_t round_points = 0;
    ChatAllowance chat;
};

struct RoundRecord {
    RoundAbility ability;
    Seat first_mover = 0;
    GameResult result;  // as GameRoundEnd carried it
    bool operator==(const RoundRecord&) const = default;
};

struct MatchState {
    Id match_id;
    Phase phase = Phase::Bidding;
    std::array<Side, 2> sides;
    std::vector<CardState> cards;  // every card the match has seen, by CardIx
    std::vector<Id> ids;           // the card ids, by CardIx
    uint8_t round = 0;             // 1..3 once the bids are over
    RoundAbility ability;          // the current round's
    int64_t stake = 0;             // taken from each human when the bank formed
    int64_t bank = 0;
    Seat mover = 0;                   // Playing: whose move; RoundOver: the next round's first mover
    Seat first_mover = 0;             // of the current round
    std::optional<int64_t> deadline;  // epoch ms: bid end, move_end or the end of the round pause
    int64_t found_at = 0;
    uint32_t turn = 0;  // counts turns over the whole match
    int plays_this_round = 0;
    std::vector<RoundRecord> history;  // finished rounds
    Rng rng;                           // every random choice of the rules
    Rng id_rng;                        // card ids only, so a silent match draws the same game

    const Side& side(Seat s) const { return sides[s]; }
    Side& side(Seat s) { return sides[s]; }
    const Id& player_id(Seat s) const { return sides[s].profile.id; }
};

}  // namespace server::duel
