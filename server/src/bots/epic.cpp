// Epic: a round plan first (the moves that need no thought), then a flat
// Monte Carlo: every remaining choice is played out to the end of the match
// in the same sampled worlds, and the one that wins most often is played.
#include "bots/levels.h"
#include "bots/playout.h"
#include "bots/round_plan.h"
#include "bots/world.h"

namespace server::bots {

Choice choose_epic(const Situation& situation, duel::Rng& rng, const Budget& budget) {
    const WorldMaker maker(situation);
    std::vector<Choice> choices = plan_round(situation, maker, rng);
    if (choices.size() == 1) return choices.front();

    std::vector<double> wins(choices.size(), 0.0);
    std::vector<uint32_t> tries(choices.size(), 0);
    std::vector<duel::Move> scratch;
    Allowance allowance(budget, default_iterations(Rarity::Epic));
    bool more = true;
    while (more) {
        // Every choice meets the same world and the same luck, so their
        // differences come from the choices alone.
        const duel::Match world = maker.make(rng);
        const uint64_t luck = rng.next();
        for (size_t i = 0; i < choices.size() && (more = allowance.more()); ++i) {
            duel::Match m = world;
            m.apply(WorldMaker::to_move(m, choices[i]), 0);
            duel::Rng r(luck);
            wins[i] += play_out(m, ME, r, scratch);
            ++tries[i];
        }
    }
    size_t best = 0;
    auto mean = [&](size_t i) { return tries[i] ? wins[i] / tries[i] : 0.0; };
    for (size_t i = 1; i < choices.size(); ++i)
        if (mean(i) > mean(best)) best = i;
    return choices[best];
}

}  // namespace server::bots
