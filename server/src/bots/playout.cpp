#include "bots/playout.h"

#include "duel/numbers.h"
#include "model/quality.h"

#include <algorithm>
#include <cstdlib>

namespace server::bots {

using duel::Move;
using duel::Seat;

int64_t card_worth(const duel::Match& world, duel::CardIx c) {
    const duel::CardState& cs = world.state().cards[c];
    const bool unscaled = world.book().type(cs.type).unscaled;
    return duel::sat_add(common::model::quality_value(cs.attack, cs.attack_bonus, cs.rarity, unscaled),
                         common::model::quality_value(cs.debuff, cs.debuff_bonus, cs.rarity, unscaled));
}

int64_t lead(const duel::Match& world, Seat seat) {
    return duel::sat_sub(world.score(seat), world.score(duel::other(seat)));
}

double result_for(const duel::Match& world, Seat seat) {
    const auto& outcome = world.outcome();
    if (!outcome || !outcome->winner) return 0.5;
    return *outcome->winner == seat ? 1.0 : 0.0;
}

namespace {

int64_t worth_of(const duel::Match& world, const Move& m) {
    return m.kind == Move::Kind::Pass ? 0 : card_worth(world, m.card);
}

}  // namespace

Move quick_move(const duel::Match& world, duel::Rng& rng, std::vector<Move>& moves, const Policy& policy) {
    world.legal_moves(moves);
    if (moves.empty()) return {};
    const Move pass = moves.back();
    if (moves.size() == 1) return pass;
    const auto& s = world.state();
    const Seat me = s.mover;
    const duel::Side& foe = s.side(duel::other(me));
    const int64_t d = lead(world, me);
    // Losing this round loses the match: every card is worth spending on it.
    const bool decisive = foe.round_points >= 1;
    const size_t cards = moves.size() - 1;

    if (foe.passed) {
        if (d > 0) return pass;
        const int64_t need = 1 - d;
        const Move* cheapest = nullptr;
        const Move* biggest = nullptr;
        int64_t total = 0;
        for (size_t i = 0; i < cards; ++i) {
            const int64_t w = worth_of(world, moves[i]);
            total = duel::sat_add(total, std::max<int64_t>(w, 0));
            if (w >= need && (!cheapest || w < worth_of(world, *cheapest))) cheapest = &moves[i];
            if (!biggest || w > worth_of(world, *biggest)) biggest = &moves[i];
        }
        if (cheapest) return *cheapest;
        // Two cards is the most a round that does not decide the match is worth.
        if (decisive ? total >= need : 2 * worth_of(world, *biggest) >= need) return *biggest;
        return pass;
    }

    if (policy.foresight_percent > 0) {
        // full-information attrition: concede a round whose full dump is lost
        int64_t mine = 0, theirs = 0;
        for (duel::CardIx c : s.side(me).hand) mine += card_worth(world, c);
        for (duel::CardIx c : foe.hand) theirs += card_worth(world, c);
        if (!decisive && d + mine < theirs && static_cast<int>(rng.below(100)) < policy.foresight_percent) return pass;
    }
    // The opponent is still in: pass now and then while ahead (more often
    // with a round already won, to keep cards for the next), and give up a
    // round that is far out of reach unless it decides the match.
    if (d > 0) {
        const int pass_percent = policy.lead_pass_percent * (s.side(me).round_points > foe.round_points ? 3 : 1);
        if (static_cast<int>(rng.below(100)) < pass_percent) return pass;
    } else if (!decisive && d < -30 && rng.below(100) < 50) {
        return pass;
    }
    // A hero is held back while any other card remains, unless the round decides the match.
    size_t pool = cards;
    if (!decisive && cards > 1 && moves[cards - 1].kind == Move::Kind::Hero) --pool;
    if (static_cast<int>(rng.below(100)) < policy.weakest_percent) {
        size_t weakest = 0;
        for (size_t i = 1; i < pool; ++i)
            if (worth_of(world, moves[i]) < worth_of(world, moves[weakest])) weakest = i;
        return moves[weakest];
    }
    return moves[rng.below(static_cast<uint32_t>(pool))];
}

double play_out(duel::Match& world, Seat seat, duel::Rng& rng, std::vector<Move>& scratch,
                const std::array<Policy, 2>& policies) {
    // Rounds end after a bounded number of plays, so a match has a bounded
    // number of moves; the cap only guards against a world the rules cannot move.
    for (int step = 0; step < 1000 && !world.finished(); ++step) {
        world.legal_moves(scratch);
        if (scratch.empty()) break;
        world.apply(quick_move(world, rng, scratch, policies[world.state().mover]), 0);
    }
    return result_for(world, seat);
}

}  // namespace server::bots
