// Normal: plays anything it holds, at random.
#include "bots/levels.h"

namespace server::bots {

Choice choose_normal(const Situation& situation, duel::Rng& rng) {
    const duel::PlayerView& view = situation.view;
    std::vector<Choice> choices = legal_choices(view);
    // legal_choices puts the pass last. It is taken off here so the random pick is only among
    // cards.
    const Choice pass = choices.back();
    choices.pop_back();
    if (choices.empty()) return pass;
    // A strict lead after the opponent passed already wins the round, so no card is spent; a tie
    // keeps playing.
    if (view.enemy().passed && view.local_score() > view.enemy_score()) return pass;
    return choices[rng.below(static_cast<uint32_t>(choices.size()))];
}

}  // namespace server::bots
