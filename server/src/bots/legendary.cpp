// Legendary: the round plan, then a tree search over its own moves in worlds
// sampled from what it knows.
#include "bots/levels.h"
#include "bots/round_plan.h"
#include "bots/search_tree.h"

namespace server::bots {

namespace {
// Play-out policies by seat: the bot's own play and its model of the opponent.
constexpr std::array<Policy, 2> kPlayoutPolicies{};
}  // namespace

Choice choose_legendary(const Situation& situation, duel::Rng& rng, const Budget& budget) {
    const WorldMaker maker(situation);
    std::vector<Choice> choices = plan_round(situation, maker, rng);
    if (choices.size() == 1) return choices.front();
    SearchTree tree(maker, std::move(choices), kPlayoutPolicies);
    Allowance allowance(budget, default_iterations(Rarity::Legendary));
    tree.search(rng, allowance);
    return tree.best();
}

}  // namespace server::bots
