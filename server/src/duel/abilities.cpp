// Round abilities, applied to both sides alike, the round's first mover first.
// The kind and tier abilities are standing rules for the round: the hand cards
// get them at once, any other card the first time it enters a hand or a row.
#include "duel/engine.h"
#include "duel/numbers.h"

#include <algorithm>

namespace server::duel::detail {

namespace ab = common::model::ability;
namespace ch = common::protocol::change;
namespace mut = common::protocol::mutation;

// Applies the round's ability once at round start, to the first mover's side and then the other's.
// The two score rules do nothing here, and the kind and tier rules fall to the last branch.
void Engine::round_ability_start() {
    const std::array<Seat, 2> order = {s.first_mover, other(s.first_mover)};
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, ab::BuffAttackRandomCard> || std::is_same_v<A, ab::BuffDebuffRandomCard>) {
                for (Seat seat : order)
                    for (CardIx c : pick(s.side(seat).hand, 1)) {
                        if constexpr (std::is_same_v<A, ab::BuffAttackRandomCard>)
                            change(c, ch::ModifyAttack{a.bonus});
                        else
                            change(c, ch::ModifyDeBuff{a.bonus});
                    }
            } else if constexpr (std::is_same_v<A, ab::MultiplyBank>) {
                // The bank is scaled and then capped at rules.bank_cap. NewBank goes to both seats
                // only when the value moves, so a bank already at the cap sends nothing.
                const int64_t bank = std::min(rules.bank_cap, scaled_round(s.bank, a.multiplier));
                if (bank != s.bank) {
                    s.bank = bank;
                    mutate_both(mut::NewBank{bank});
                }
            } else if constexpr (std::is_same_v<A, ab::DrawCardsToHands>) {
                for (Seat seat : order) draw(seat, a.num);
            } else if constexpr (std::is_same_v<A, ab::ReduceHands>) {
                for (Seat seat : order)
                    for (CardIx c : pick(s.side(seat).hand, a.num)) destroy(c);
            } else if constexpr (std::is_same_v<A, ab::ReduceDecks>) {
                for (Seat seat : order)
                    for (CardIx c : pick(s.side(seat).deck, a.num)) destroy(c);
            } else if constexpr (std::is_same_v<A, ab::DrawCardsIfScoreReached> ||
                                 std::is_same_v<A, ab::SummonCardIfScoreReached>) {
                // Watched after every change of the table (check_score_rules).
            } else {
                // Any other ability, such as the kind and tier rules, is offered to every card now
                // in hand. The hand is copied first so the loop walks a fixed list while the
                // changes are applied.
                for (Seat seat : order) {
                    const std::vector<CardIx> hand = s.side(seat).hand;
                    for (CardIx c : hand) ability_on_entry(c);
                }
            }
        },
        s.ability.base());
}

void Engine::ability_on_entry(CardIx c) {
    // ability_done is set only when the rule matches, so a card gets the round's rule at most once
    // however often it enters a hand or a row. A card that did not match is simply checked again
    // on its next entry.
    if (s.cards[c].ability_done) return;
    const CardType& type = type_of(c);
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, ab::BuffAttackKind> || std::is_same_v<A, ab::BuffDebuffKind>) {
                if (!type.has(a.kind)) return;
                s.cards[c].ability_done = true;
                if constexpr (std::is_same_v<A, ab::BuffAttackKind>)
                    change(c, ch::ModifyAttack{a.bonus});
                else
                    change(c, ch::ModifyDeBuff{a.bonus});
            } else if constexpr (std::is_same_v<A, ab::BuffAttackTier> || std::is_same_v<A, ab::BuffDebuffTier>) {
                if (type.proto.tier != a.tier) return;
                s.cards[c].ability_done = true;
                if constexpr (std::is_same_v<A, ab::BuffAttackTier>)
                    change(c, ch::ModifyAttack{a.bonus});
                else
                    change(c, ch::ModifyDeBuff{a.bonus});
            } else if constexpr (std::is_same_v<A, ab::SetAttackKind>) {
                if (!type.has(a.kind)) return;
                // The card then shows exactly `bonus`, whatever its rarity; later buffs add to it.
                s.cards[c].ability_done = true;
                // calc_attack is cleared so a later calculation adds to this bonus instead of
                // subtracting an old calculated share: with bonus 5 and a calculated value of 3,
                // the bonus becomes 5 - 0 + 3 = 8.
                change(c, ch::SetAttack{0, a.bonus});
                s.cards[c].calc_attack = 0;
            } else if constexpr (std::is_same_v<A, ab::SetDebuffKind>) {
                if (!type.has(a.kind)) return;
                s.cards[c].ability_done = true;
                change(c, ch::SetDeBuff{0, a.bonus});
                s.cards[c].calc_debuff = 0;
            }
        },
        s.ability.base());
}

// Checks each seat's score rule, the given seat first. A seat is skipped while its score_rule_done
// is set, so the reward is not paid twice.
void Engine::check_score_rules(Seat first) {
    for (Seat seat : {first, other(first)}) {
        if (s.side(seat).score_rule_done) continue;
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, ab::DrawCardsIfScoreReached> ||
                              std::is_same_v<A, ab::SummonCardIfScoreReached>) {
                    if (score(seat) < a.score) return;
                    // The flag is set before the reward, so an unknown summon type below still
                    // uses up the rule and is not retried.
                    s.side(seat).score_rule_done = true;
                    if constexpr (std::is_same_v<A, ab::DrawCardsIfScoreReached>) {
                        draw(seat, a.num);
                    } else {
                        TypeIx t = book->find(a.ty);
                        if (t == kNoType) return;
                        // The summoned card comes from Void straight into the owner's row at depth
                        // 1 and counts as not played. Its OnPlay effect does not fire, but the
                        // round rule and any calculation apply.
                        CardIx c = spawn(t, a.rarity, seat, common::model::location::Void{});
                        entered_row(c, 1, false);
                    }
                }
            },
            s.ability.base());
    }
}

}  // namespace server::duel::detail
