// Random decks and random legal play, shared by the duel tests and the
// benchmark.
#pragma once

#include "content/catalogue.h"
#include "duel/match.h"

#include <cstdint>
#include <vector>

namespace server::duel::testing {

// The catalogue of the shipped content.
const content::Catalogue& shipped_catalogue();
const std::shared_ptr<const CardBook>& shipped_book();

// 32 listed cards of random types and rarities, one or two of them heroes.
std::vector<Card> random_deck(const content::Catalogue& catalogue, Rng& rng);

// Two players "Ann" and "Bob" (Bob a bot without gold) with random decks.
MatchSetup random_setup(const content::Catalogue& catalogue, uint64_t seed, Rules rules = {});

// Plays a match from its bids to the end with uniformly random legal moves
// (passing a little less often than playing). Returns the number of moves.
int play_out(Match& match, Rng& rng, int64_t now);

}  // namespace server::duel::testing
