// The search of the strongest level: an information-set Monte Carlo tree
// search over the bot's own moves. Every iteration samples a world the bot
// cannot tell from the real one, walks the tree along the bot's moves that
// world allows (a card is known by what it is, not by its id, so one node
// stands for it in every world), lets the opponent answer with the play-out
// policy (its model of the opponent), grows the tree by one node, plays the
// rest out and scores the path.
#pragma once

#include "bots/budget.h"
#include "bots/playout.h"
#include "bots/situation.h"
#include "bots/world.h"
#include "duel/match.h"
#include "duel/rng.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace server::bots {

class SearchTree {
  public:
    // `candidates`: the bot's moves worth weighing now (the root's children).
    SearchTree(const WorldMaker& maker, std::vector<Choice> candidates, std::array<Policy, 2> policies);

    // Runs iterations while the allowance lasts.
    void search(duel::Rng& rng, Allowance& allowance);
    // The most visited candidate.
    Choice best() const;

  private:
    struct Node {
        uint64_t key = 0;  // the bot's move that leads here
        uint32_t visits = 0;
        uint32_t available = 0;  // iterations in which the move was open
        double score = 0;        // summed results for the bot
        std::vector<uint32_t> children;
    };

    const WorldMaker& maker_;
    std::vector<Choice> candidates_;
    std::array<Policy, 2> policies_;        // by seat: the bot's own play-outs, its model of the opponent
    std::vector<uint64_t> candidate_keys_;  // from the first world; the bot's hand is the same in all
    std::vector<Node> nodes_;
    std::vector<duel::Move> moves_, scratch_;
    std::vector<uint64_t> keys_;
    std::optional<duel::Match> world_;  // the world of the last few iterations
    uint32_t world_uses_ = 0;

    void iterate(duel::Rng& rng);
    // Plays the opponent's moves until it is the bot's turn or the match ends.
    void opponent_moves(duel::Match& world, duel::Rng& rng);
    // The bot's distinct moves in this world (at the root: the candidates only), with their keys.
    void open_moves(const duel::Match& world, bool root);
    uint32_t select(uint32_t node) const;
};

// A move by what it plays: the same key in every world for cards alike.
uint64_t move_key(const duel::Match& world, const duel::Move& move);

}  // namespace server::bots
