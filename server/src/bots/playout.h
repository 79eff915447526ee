// Playing a world to its end, fast: the policy both players follow in a
// play-out, and the result it scores. The policy knows the round plan every
// level above Normal uses: pass once ahead of an opponent who passed, win a
// round with the cheapest card that does it, give up a round that would cost
// too much, keep cards back once a round is won.
#pragma once

#include "duel/match.h"
#include "duel/rng.h"

#include <array>
#include <vector>

namespace server::bots {

// What a card adds to its owner's lead when it lands, roughly: its attack and
// its debuff as shown.
int64_t card_worth(const duel::Match& world, duel::CardIx card);
// The mover's lead over the other side.
int64_t lead(const duel::Match& world, duel::Seat seat);

// How the players of a play-out play.
struct Policy {
    int foresight_percent = 0;  // concede a round whose full dump is lost, this often (the world shows every hand)
    int lead_pass_percent = 0;  // pass while ahead of an opponent still in the round
    int weakest_percent = 0;    // play the weakest card rather than a random one
};

// The play-out policy's move for the player to move.
duel::Move quick_move(const duel::Match& world, duel::Rng& rng, std::vector<duel::Move>& scratch,
                      const Policy& policy = {});

// Plays the world to the end of the match; 1 when `seat` wins, 0.5 for a draw, 0 when it loses.
// `policies` by seat.
double play_out(duel::Match& world, duel::Seat seat, duel::Rng& rng, std::vector<duel::Move>& scratch,
                const std::array<Policy, 2>& policies = {});

// The score of a finished match for `seat`.
double result_for(const duel::Match& world, duel::Seat seat);

}  // namespace server::bots
