// Possible worlds: the bot's view completed with a guess at every card it
// cannot see, as a silent match ready to play on from the bot's turn. The
// guesses come from the catalogue and from what the bot has seen (the rarity
// of the opponent's revealed cards), never from the real match.
#pragma once

#include "bots/situation.h"
#include "duel/match.h"
#include "duel/rng.h"

#include <vector>

namespace server::bots {

// The bot's seat in every world it makes.
inline constexpr duel::Seat ME = 0;
inline constexpr duel::Seat kFoe = 1;

class WorldMaker {
  public:
    explicit WorldMaker(const Situation& situation);

    // A new world: hidden cards drawn, both decks shuffled (not even their
    // owner knows the order of the draws), the match's own random choices
    // seeded from `rng`.
    duel::Match make(duel::Rng& rng) const;

    // The bot's move as the world's match knows it (the world keeps the ids of
    // the view); a pass when the card is not in the mover's hand.
    // What a guessed card is worth on average (attack plus debuff as shown).
    double mean_guess_worth() const;

    static duel::Move to_move(const duel::Match& world, const Choice& choice);

  private:
    std::shared_ptr<const duel::CardBook> book_;
    duel::Position base_;
    std::vector<size_t> hidden_hand_, hidden_deck_;  // indexes into the opponent's hand and deck
    bool guess_hero_ = false;
    std::vector<duel::TypeIx> plain_types_, hero_types_;
    std::array<uint32_t, 4> rarity_weights_{};

    Card guess_card(duel::Rng& rng, const std::vector<duel::TypeIx>& pool) const;
};

// Rules for play-outs: no pause between rounds, so a round ends straight into the next.
const duel::Rules& world_rules();

}  // namespace server::bots
