// The client mirror: one player's view of a match, built only from the packets
// that player receives and applied exactly as the client applies them (its
// table's search orders, its refusal of a Void or Mouse destination, its
// hand and row lookups for a change). Tests run one per player beside the
// engine and compare; a bot decides from one, so it sees no more than its
// packets show.
//
// Beyond the client, the view notes every packet the client would choke on
// or that breaks the hidden-information rule (problems()): a mutation naming
// an id the table does not hold, a Void or Mouse destination, a card with no
// face entering a row or the player's own hand, a face revealed into a zone
// the player may not see, a hand change to the opponent's hand, ApplyEffectNext.
#pragma once

#include "duel/position.h"
#include "protocol/packet.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace server::duel {

using common::protocol::ChatMessage;
using common::protocol::GameFinishedMessage;
using common::protocol::GameNextTurnMessage;
using common::protocol::Packet;

// A card on the player's table. An opponent's hidden card is a placeholder:
// an empty Card (no type).
struct ViewCard {
    Id id;
    Card card;
    bool hidden() const { return card.ty.empty(); }
};

struct ViewSide {
    std::optional<Id> owner;
    std::optional<PlayerPublicProfile> profile;
    std::optional<ViewCard> hero;  // the local player's unplayed hero; never the opponent's
    std::vector<ViewCard> row;
    std::vector<ViewCard> hand;
    std::vector<ViewCard> deck;
    // Not on the client's screen, but in its packets: a bot needs them.
    bool passed = false;
    bool score_rule_done = false;
    uint8_t round_points = 0;
};

enum class ViewPhase : uint8_t { None, Bidding, InProgress, Finished };

// What a simulation assumes about the cards the player cannot see.
struct Guess {
    std::map<Id, Card> hidden;               // a Card for each opponent hand and deck id
    std::optional<PositionCard> enemy_hero;  // an opponent hero believed still unplayed
};

class PlayerView {
  public:
    explicit PlayerView(Id local_player);

    // A packet from the server, in arrival order.
    void apply(const Packet& packet);
    // A packet this player sent: playing the hero empties the client's hero
    // slot at once, before any answer.
    void sent(const Packet& packet);

    const ViewSide& local() const { return sides_[1]; }
    const ViewSide& enemy() const { return sides_[0]; }
    int64_t local_score() const;
    int64_t enemy_score() const;
    bool my_turn() const;
    const ViewCard* find(const Id& card) const;

    std::optional<Id> game_id;
    ViewPhase phase = ViewPhase::None;
    int64_t bid_timeout = 0;
    bool enemy_bid_placed = false;
    int64_t bank = 0;
    uint32_t round = 0;  // +1 per GameRoundStart, as the client counts
    std::optional<common::model::RoundAbility> ability;
    std::optional<GameNextTurnMessage> move;
    std::optional<Id> round_first_mover;
    std::vector<common::model::GameResult> round_results;
    std::vector<ChatMessage> chat;  // the newest 500, as the client keeps them
    std::optional<GameFinishedMessage> finished;

    // Everything the client would reject, log or leak; empty in a sound match.
    const std::vector<std::string>& problems() const { return problems_; }
    void clear_problems() { problems_.clear(); }

    // The match as this player knows it, completed by a guess at the cards it
    // cannot see, with the local player at seat `me`. Decks are in the view's
    // order: a simulation shuffles them, since not even the owner knows the
    // order of the draws. Throws std::invalid_argument when the guess lacks a
    // card for a hidden id.
    Position position(Seat me, const Guess& guess) const;

  private:
    std::array<ViewSide, 2> sides_;  // the opponent's first, the local player's second, as the client keeps them
    Id local_player_;
    std::vector<std::string> problems_;

    ViewSide* side_of(const common::model::Location& where);
    std::vector<ViewCard>* zone_of(const common::model::Location& where);
    std::optional<ViewCard> remove(const Id& card);
    bool visible_to_me(const common::model::Location& where) const;
    void add(const common::model::Location& to, ViewCard card);
    void apply_mutation(const common::protocol::GameMutation& m);
    void note_score_rules();
    void problem(std::string text) { problems_.push_back(std::move(text)); }
};

}  // namespace server::duel
