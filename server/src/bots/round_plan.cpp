/*
 * Settles a round once the opponent has passed. plan_round cuts the hand down to distinct choices.
 * If the opponent has passed, close_round judges from each card's immediate gain, averaged over
 * four sampled worlds, whether a single move settles the round. A single returned choice lets the
 * Epic and Legendary choosers skip their search.
 */
#include "bots/round_plan.h"

#include "bots/levels.h"
#include "duel/numbers.h"

#include <algorithm>

namespace server::bots {

namespace {

constexpr int kGainWorlds = 4;
const Choice kPass{Choice::Kind::Pass, {}};

}  // namespace

bool round_decides_match(const duel::PlayerView& view) { return view.enemy().round_points >= 1; }

int64_t view_lead(const duel::PlayerView& view) { return duel::sat_sub(view.local_score(), view.enemy_score()); }

std::optional<Choice> close_round(const duel::PlayerView& view, const std::vector<Choice>& cards,
                                  const std::vector<double>& gains) {
    const int64_t lead = view_lead(view);
    // An empty card list also yields a pass, which keeps the sorting below from indexing an empty
    // vector.
    if (lead > 0 || cards.empty()) return kPass;
    // Winning needs a lead of at least 1, so a lead of -5 needs a gain of 6.
    const double need = static_cast<double>(1 - lead);
    std::optional<size_t> cheapest;
    for (size_t i = 0; i < cards.size(); ++i)
        if (gains[i] >= need && (!cheapest || gains[i] < gains[*cheapest])) cheapest = i;
    if (cheapest) return cards[*cheapest];

    std::vector<double> sorted = gains;
    std::sort(sorted.rbegin(), sorted.rend());
    double reach = 0;
    for (double g : sorted) reach += std::max(0.0, g);
    // This is what the two best cards bring together, counting the second only when it gains.
    const double cheap_reach = sorted[0] + (sorted.size() > 1 ? std::max(0.0, sorted[1]) : 0.0);
    // A draw needs a gain of need - 1. With need 6 and a total reach of 4.5, the total is below 5,
    // so even a draw is out of reach.
    if (reach < need - 1) return kPass;  // not even a draw
    // Outside a match-deciding round, anything that needs more than two cards is given up.
    if (!round_decides_match(view) && cheap_reach < need) return kPass;
    // Returning none here means the search weighs every card.
    return std::nullopt;
}

std::vector<Choice> distinct_choices(const duel::PlayerView& view) {
    std::vector<Choice> out;
    std::vector<const Card*> seen;
    for (const Choice& c : legal_choices(view)) {
        const duel::ViewCard* card = played_card(view, c);
        // Only plain cards are merged by card equality; the hero, the pass and choices with no
        // view card are always kept.
        if (card && c.kind == Choice::Kind::Card &&
            std::any_of(seen.begin(), seen.end(), [&](const Card* s) { return *s == card->card; }))
            continue;
        if (card) seen.push_back(&card->card);
        out.push_back(c);
    }
    return out;
}

std::vector<Choice> plan_round(const Situation& situation, const WorldMaker& maker, duel::Rng& rng) {
    const duel::PlayerView& view = situation.view;
    std::vector<Choice> choices = distinct_choices(view);
    if (choices.size() == 1 || !view.enemy().passed) return choices;
    // The pass is dropped by position, which relies on it being last.
    const std::vector<Choice> cards(choices.begin(), choices.end() - 1);
    if (auto decided = close_round(view, cards, immediate_gains(maker, cards, rng, kGainWorlds))) return {*decided};
    return choices;
}

}  // namespace server::bots
