// Rare: reads each card's immediate score change over a few possible worlds
// (an effect may hit cards the bot cannot see, or depend on chance) and
// spends as little as it can: while the opponent is still in the round, the
// card that gains least (the strong ones wait for the rounds that count);
// once the opponent passed, the round plan.
#include "bots/levels.h"
#include "bots/playout.h"
#include "bots/round_plan.h"
#include "bots/world.h"

#include "duel/numbers.h"

namespace server::bots {

namespace {

constexpr int kWorlds = 4;

}  // namespace

std::vector<double> immediate_gains(const WorldMaker& maker, const std::vector<Choice>& choices, duel::Rng& rng,
                                    int worlds) {
    std::vector<double> gains(choices.size(), 0.0);
    for (int k = 0; k < worlds; ++k) {
        const duel::Match world = maker.make(rng);
        const int64_t before = lead(world, ME);
        for (size_t i = 0; i < choices.size(); ++i) {
            duel::Match after = world;
            after.apply(WorldMaker::to_move(after, choices[i]), 0);
            gains[i] += static_cast<double>(duel::sat_sub(lead(after, ME), before)) / worlds;
        }
    }
    return gains;
}

Choice choose_rare(const Situation& situation, duel::Rng& rng) {
    const duel::PlayerView& view = situation.view;
    std::vector<Choice> cards = legal_choices(view);
    const Choice pass = cards.back();
    cards.pop_back();
    if (cards.empty() || (view.enemy().passed && view_lead(view) > 0)) return pass;

    const WorldMaker maker(situation);
    const std::vector<double> gains = immediate_gains(maker, cards, rng, kWorlds);
    size_t weakest = 0, strongest = 0;
    double reach = static_cast<double>(view_lead(view));
    for (size_t i = 0; i < cards.size(); ++i) {
        if (gains[i] < gains[weakest]) weakest = i;
        if (gains[i] > gains[strongest]) strongest = i;
        reach += std::max(0.0, gains[i]);
    }
    if (view.enemy().passed) return close_round(view, cards, gains).value_or(cards[strongest]);
    // Not even every card it holds would draw the round level: keep them for the next.
    if (reach < 0) return pass;
    return cards[weakest];
}

}  // namespace server::bots
