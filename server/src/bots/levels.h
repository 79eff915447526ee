// The decision of each level on the bot's turn (Bot picks the level).
//
//   Normal     a random legal card; passes only with nothing to play or when
//              it leads after the opponent passed
//   Rare       the card with the best immediate score change; passes when it
//              leads after the opponent passed or cannot catch up this round
//   Epic       round strategy, then a flat Monte Carlo over possible worlds
//   Legendary  an information-set Monte Carlo tree search
#pragma once

#include "bots/budget.h"
#include "bots/playout.h"
#include "bots/situation.h"
#include "bots/world.h"
#include "duel/rng.h"

#include <vector>

namespace server::bots {

// The average change of the bot's lead each choice brings at once, over `worlds` possible worlds.
std::vector<double> immediate_gains(const WorldMaker& maker, const std::vector<Choice>& choices, duel::Rng& rng,
                                    int worlds);

Choice flat_monte_carlo(const Situation& situation, duel::Rng& rng, const Budget& budget, const Policy& policy,
                        uint32_t default_its);

Choice choose_normal(const Situation& situation, duel::Rng& rng);
Choice choose_rare(const Situation& situation, duel::Rng& rng);
Choice choose_epic(const Situation& situation, duel::Rng& rng, const Budget& budget);
Choice choose_legendary(const Situation& situation, duel::Rng& rng, const Budget& budget);

} // namespace server::bots
