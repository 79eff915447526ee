// The decision of each level on the bot's turn (Bot picks the level).
//
//   Normal     a random legal card; passes only with nothing to play or when
//              it leads after the opponent passed
//   Rare       spends as little as it can: its card of the smallest immediate
//              score change while the round is open, the cheapest card that
//              wins once the opponent passed; passes when it leads after the
//              opponent passed or cannot catch up this round
//   Epic       the round plan, then a flat Monte Carlo over possible worlds
//   Legendary  the round plan, then a tree search over its own moves
#pragma once

#include "bots/budget.h"
#include "bots/situation.h"
#include "bots/world.h"
#include "duel/rng.h"

#include <vector>

namespace server::bots {

// The average change of the bot's lead each choice brings at once, over `worlds` possible worlds.
std::vector<double> immediate_gains(const WorldMaker& maker, const std::vector<Choice>& choices, duel::Rng& rng,
                                    int worlds);

Choice choose_normal(const Situation& situation, duel::Rng& rng);
Choice choose_rare(const Situation& situation, duel::Rng& rng);
Choice choose_epic(const Situation& situation, duel::Rng& rng, const Budget& budget);
Choice choose_legendary(const Situation& situation, duel::Rng& rng, const Budget& budget);

}  // namespace server::bots
