// The round plan of the levels above Normal. Once the opponent has passed the
// round is a plain sum: pass while ahead, win it with the cheapest card that
// does, give it up when that would cost more than two cards (unless losing it
// loses the match) or when not even a draw is in reach.
#pragma once

#include "bots/situation.h"
#include "bots/world.h"
#include "duel/rng.h"

#include <optional>
#include <vector>

namespace server::bots {

// Losing the current round would lose the match.
bool round_decides_match(const duel::PlayerView& view);

// The bot's lead in the round as its view shows it.
int64_t view_lead(const duel::PlayerView& view);

// After the opponent passed: the move the plan makes, given each card's
// immediate gain; none when it is worth weighing every card.
std::optional<Choice> close_round(const duel::PlayerView& view, const std::vector<Choice>& cards,
                                  const std::vector<double>& gains);

// The hand without repeats: two copies of one card are one decision. The
// pass stays last.
std::vector<Choice> distinct_choices(const duel::PlayerView& view);

// The choices a search weighs: the distinct ones, or the plan's single move
// once the opponent has passed.
std::vector<Choice> plan_round(const Situation& situation, const WorldMaker& maker, duel::Rng& rng);

}  // namespace server::bots
