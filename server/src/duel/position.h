// A match position written with explicit cards: what a bot builds from its
// own view plus a guess at the cards it cannot see, and what a test sets up.
// Match::from_position turns it into a running match; Match::position()
// writes a running match back out.
#pragma once

#include "duel/state.h"

#include <array>
#include <optional>
#include <vector>

namespace server::duel {

struct PositionCard {
    Id id;
    Card card;  // its current numbers included
    bool operator==(const PositionCard&) const = default;
};

struct SidePosition {
    PlayerPublicProfile profile;
    std::vector<PositionCard> deck;  // the next draw is the last element
    std::vector<PositionCard> hand;
    std::vector<PositionCard> row;
    std::optional<PositionCard> hero;  // the hero while hero_state is InSlot
    HeroState hero_state = HeroState::None;
    bool passed = false;
    bool score_rule_done = false;
    uint8_t timeouts = 0;
    uint8_t round_points = 0;
    bool operator==(const SidePosition&) const = default;
};

struct Position {
    Id match_id;
    std::array<SidePosition, 2> sides;
    Phase phase = Phase::Playing;  // Playing or RoundOver
    uint8_t round = 1;
    RoundAbility ability;
    int64_t stake = 0;
    int64_t bank = 0;
    Seat mover = 0;        // Playing: to move now; RoundOver: first to move in the next round
    Seat first_mover = 0;  // of the current round
    int plays_this_round = 0;
    std::vector<RoundRecord> history;  // finished rounds; only a rejoin reads them
    bool operator==(const Position&) const = default;
};

}  // namespace server::duel
