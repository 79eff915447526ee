// Card effects and their triggers. Numbers come from the card's effect as its
// rarity scales it (CardType::effect, made by the shared effect_with_rarity),
// so a card does what its face says. "Own row" is the row of the card's owner;
// an effect that finds no target does nothing.
#include "duel/engine.h"
#include "duel/numbers.h"

#include <algorithm>

namespace server::duel::detail {

namespace fx = common::model::effect;
namespace ch = common::protocol::change;
namespace mut = common::protocol::mutation;

namespace {

// Families that make two cards "the same kind": Special and Hero mark how a
// card is scaled, not what it is.
constexpr uint16_t kSharedKinds = static_cast<uint16_t>(~(kind_bit(CardKind::Special) | kind_bit(CardKind::Hero)));

}  // namespace

// Fires the card's effect at its current rarity. A chain deeper than rules.chain_depth stops here,
// which bounds loops of touches, steals and summons.
void Engine::fire(CardIx c, int depth) {
    if (depth > rules.chain_depth) return;
    const auto& effect = type_of(c).effect[static_cast<size_t>(s.cards[c].rarity)];
    // No scaled effect means the type has no trigger or no effect.
    if (!effect) return;
    EffectRun run{c, depth, {}};
    resolve(run, *effect);
    // A card changed by another card's effect answers with its own OnTouch
    // effect, once per turn, after the effect that touched it is done.
    for (CardIx t : run.touched) {
        CardState& cs = s.cards[t];
        // The card must still be in a row, since the effect may have moved it. touched_turn is set
        // before firing, so a card touched again during its own chain does not fire twice.
        if (cs.zone != Zone::Row || type_of(t).trigger != EffectTrigger::OnTouch || cs.touched_turn == s.turn) continue;
        cs.touched_turn = s.turn;
        fire(t, depth + 1);
    }
}

// The source is never recorded as touched, so a card's own effect does not set off its own
// OnTouch.
void Engine::buff(EffectRun& run, CardIx target, const ChangeCard& change_to) {
    change(target, change_to);
    if (target != run.source) run.touched.push_back(target);
}

void Engine::resolve(EffectRun& run, const CardEffect& effect) {
    const CardIx src = run.source;
    const Seat me = s.cards[src].owner;
    const Seat foe = other(me);
    // Owner and zone are read once, before the effect runs, and every branch below uses these
    // values.
    const bool in_row = s.cards[src].zone == Zone::Row;

    auto own_row_where = [&](auto&& keep) {
        std::vector<CardIx> out;
        for (CardIx x : s.side(me).row)
            if (keep(x)) out.push_back(x);
        return out;
    };
    auto others_in_row = [&] { return own_row_where([&](CardIx x) { return x != src; }); };
    auto of_kind = [&](CardKind k) { return own_row_where([&](CardIx x) { return type_of(x).has(k); }); };
    // Returned cards first lose their buffs. Each then goes into the foe's deck at a position
    // drawn with s.rng.below(deck size + 1), counted from the bottom as move takes it.
    auto return_to_deck = [&](const std::vector<CardIx>& targets) {
        for (CardIx t : targets) {
            restore_base(t);
            move(t, Zone::Deck, foe, s.rng.below(static_cast<uint32_t>(s.side(foe).deck.size() + 1)));
        }
    };
    // A stolen card is played for the source's owner: entered_row with played true fires its
    // OnPlay one level deeper.
    auto steal_play = [&](const std::vector<CardIx>& from) {
        for (CardIx t : pick(from, 1)) {
            move(t, Zone::Row, me);
            entered_row(t, run.depth + 1, true);
        }
    };
    // An unknown type name summons nothing. A summoned card takes the source's rarity and does not
    // count as played.
    auto summon = [&](const std::string& ty) {
        TypeIx t = book->find(ty);
        if (t == kNoType) return;
        CardIx c = spawn(t, s.cards[src].rarity, me, common::model::location::Void{});
        entered_row(c, run.depth + 1, false);
    };

    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, fx::ReturnEnemyPlayedToDeck>) {
                return_to_deck(pick(s.side(foe).row, e.count));
            } else if constexpr (std::is_same_v<E, fx::ReturnEnemyHandToDeck>) {
                return_to_deck(pick(s.side(foe).hand, e.count));
            } else if constexpr (std::is_same_v<E, fx::ExchangeEnemyPlayed>) {
                // Exchanging needs the source in a row, where it swaps with one random enemy row
                // card.
                if (!in_row) return;
                for (CardIx t : pick(s.side(foe).row, 1)) swap_rows(src, t);
            } else if constexpr (std::is_same_v<E, fx::StealFromHand> || std::is_same_v<E, fx::StealFromDeck>) {
                const auto& from = std::is_same_v<E, fx::StealFromHand> ? s.side(foe).hand : s.side(foe).deck;
                for (CardIx t : pick(from, 1)) {
                    // A card stolen into a hand gets the round's rule, as any card entering a hand
                    // does.
                    move(t, Zone::Hand, me);
                    ability_on_entry(t);
                }
            } else if constexpr (std::is_same_v<E, fx::StealPlayFromHand>) {
                steal_play(s.side(foe).hand);
            } else if constexpr (std::is_same_v<E, fx::StealPlayFromDeck>) {
                steal_play(s.side(foe).deck);
            } else if constexpr (std::is_same_v<E, fx::BuffAllOfType>) {
                // Every own row card with that type name is buffed, the source included if it has
                // the name. buff keeps the source out of touched.
                for (CardIx x : own_row_where([&](CardIx x) { return type_of(x).proto.ty == e.ty; }))
                    buff(run, x, ch::ModifyAttack{e.amount});
            } else if constexpr (std::is_same_v<E, fx::BuffSameKindAttack> ||
                                 std::is_same_v<E, fx::BuffSameKindDebuff>) {
                // Only real families count: a Hero of family X buffs other own row cards sharing
                // X. A source whose only families are Special or Hero gives a mask of 0 and buffs
                // nothing.
                const uint16_t kinds = type_of(src).kinds & kSharedKinds;
                for (CardIx x : own_row_where([&](CardIx x) { return x != src && (type_of(x).kinds & kinds) != 0; })) {
                    if constexpr (std::is_same_v<E, fx::BuffSameKindAttack>)
                        buff(run, x, ch::ModifyAttack{e.amount});
                    else
                        buff(run, x, ch::ModifyDeBuff{e.amount});
                }
            } else if constexpr (std::is_same_v<E, fx::BuffRandomAttack> || std::is_same_v<E, fx::BuffRandomDebuff>) {
                for (CardIx x : pick(others_in_row(), e.count)) {
                    if constexpr (std::is_same_v<E, fx::BuffRandomAttack>)
                        buff(run, x, ch::ModifyAttack{e.amount});
                    else
                        buff(run, x, ch::ModifyDeBuff{e.amount});
                }
            } else if constexpr (std::is_same_v<E, fx::DrawCards>) {
                draw(me, e.count);
            } else if constexpr (std::is_same_v<E, fx::Summon>) {
                summon(e.ty);
            } else if constexpr (std::is_same_v<E, fx::ChanceSummon>) {
                if (s.rng.percent(e.chance)) summon(e.ty);
            } else if constexpr (std::is_same_v<E, fx::ChanceBuffKindAttack> ||
                                 std::is_same_v<E, fx::ChanceBuffKindDebuff>) {
                // One roll decides for all cards of the kind at once.
                if (!s.rng.percent(e.chance)) return;
                for (CardIx x : of_kind(e.kind)) {
                    if constexpr (std::is_same_v<E, fx::ChanceBuffKindAttack>)
                        buff(run, x, ch::ModifyAttack{e.amount});
                    else
                        buff(run, x, ch::ModifyDeBuff{e.amount});
                }
            } else if constexpr (std::is_same_v<E, fx::ChanceSelfAttack>) {
                // A self buff goes through change, not buff, so it touches nothing.
                if (in_row && s.rng.percent(e.chance)) change(src, ch::ModifyAttack{e.amount});
            } else if constexpr (std::is_same_v<E, fx::ChanceSelfDebuff>) {
                if (in_row && s.rng.percent(e.chance)) change(src, ch::ModifyDeBuff{e.amount});
            } else if constexpr (std::is_same_v<E, fx::ChanceChangeRarity>) {
                if (!s.rng.percent(e.chance)) return;
                // Only an upgrade is a change worth a card: never the source, never
                // an unscaled card (its numbers would not move), never downwards.
                auto candidates = own_row_where(
                    [&](CardIx x) { return x != src && !type_of(x).unscaled && s.cards[x].rarity < e.rarity; });
                // The upgraded card counts from its new rarity: a calculated card takes its new
                // number, and any other card fires one level deeper.
                for (CardIx t : pick(candidates, 1)) {
                    change(t, ch::ChangeRarity{e.rarity});
                    // "Its effect fires" at the new rarity, whatever its trigger.
                    if (type_of(t).trigger == EffectTrigger::EachTurnCalculate)
                        recompute(t);
                    else
                        fire(t, run.depth + 1);
                }
            } else if constexpr (std::is_same_v<E, fx::MultiplyBank>) {
                // This uses the same capped scaling as the MultiplyBank round ability. Nothing is
                // sent when the bank does not move.
                const int64_t bank = std::min(rules.bank_cap, scaled_round(s.bank, e.factor));
                if (bank == s.bank) return;
                s.bank = bank;
                mutate_both(mut::NewBank{bank});
            } else {
                // The per-table and per-total effects: the card's own number follows the table.
                if (in_row) recompute(src);
            }
        },
        effect.base());
}

void Engine::entered_row(CardIx c, int depth, bool played) {
    // The round's rule is applied first, so a calculation or OnPlay effect sees the card with its
    // rule already given.
    ability_on_entry(c);
    const auto trigger = type_of(c).trigger;
    if (trigger == EffectTrigger::EachTurnCalculate)
        recompute(c);
    else if (played && trigger == EffectTrigger::OnPlay)
        fire(c, depth);
}

void Engine::enemy_play_reactions(Seat player) {
    const Seat reactor = other(player);
    // The row is copied because fired effects may move cards. Zone and owner are checked again,
    // since an earlier reaction may have taken a card away.
    const std::vector<CardIx> row = s.side(reactor).row;
    for (CardIx x : row) {
        const CardState& cs = s.cards[x];
        if (cs.zone == Zone::Row && cs.owner == reactor && type_of(x).trigger == EffectTrigger::OnEnemyPlay) fire(x, 1);
    }
}

void Engine::each_turn(Seat seat) {
    // This uses the same copy and re-check as enemy_play_reactions, for the seat's own EachTurn
    // cards.
    const std::vector<CardIx> row = s.side(seat).row;
    for (CardIx x : row) {
        const CardState& cs = s.cards[x];
        if (cs.zone == Zone::Row && cs.owner == seat && type_of(x).trigger == EffectTrigger::EachTurn) fire(x, 1);
    }
}

// Returns the number a calculated effect gives the card from the table as it stands, or nullopt
// when the card is not in a row or its effect is not one of these. Counts include the card itself:
// amount 2, with three cards of the kind in its owner's row and one in the foe's, gives 2 * 4 = 8.
std::optional<int64_t> Engine::calculated(CardIx c) const {
    const CardState& cs = s.cards[c];
    if (cs.zone != Zone::Row) return std::nullopt;
    const auto& effect = type_of(c).effect[static_cast<size_t>(cs.rarity)];
    if (!effect) return std::nullopt;
    const Seat me = cs.owner;
    const Seat foe = other(me);
    auto count_kind = [&](Seat seat, CardKind k) {
        int64_t n = 0;
        for (CardIx x : s.side(seat).row) n += type_of(x).has(k) ? 1 : 0;
        return n;
    };
    // Sums the other own row cards' attack or debuff with saturating addition. The card itself is
    // left out, so it never reads its own number.
    auto others_total = [&](bool attack) {
        int64_t total = 0;
        for (CardIx x : s.side(me).row)
            if (x != c) total = sat_add(total, attack ? attack_of(x) : debuff_of(x));
        return total;
    };
    return std::visit(
        [&](const auto& e) -> std::optional<int64_t> {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, fx::AttackPerKindOnTable> || std::is_same_v<E, fx::DebuffPerKindOnTable>)
                return sat_mul(e.amount, count_kind(me, e.kind) + count_kind(foe, e.kind));
            else if constexpr (std::is_same_v<E, fx::AttackPerKindOnEnemySide> ||
                               std::is_same_v<E, fx::DebuffPerKindOnEnemySide>)
                return sat_mul(e.amount, count_kind(foe, e.kind));
            else if constexpr (std::is_same_v<E, fx::AttackPerEnemyCard> || std::is_same_v<E, fx::DebuffPerEnemyCard>)
                return sat_mul(e.amount, static_cast<int64_t>(s.side(foe).row.size()));
            else if constexpr (std::is_same_v<E, fx::AttackFromTotalDebuff>)
                return scaled_round(others_total(false), e.factor);
            else if constexpr (std::is_same_v<E, fx::DebuffFromTotalAttack>)
                return scaled_round(others_total(true), e.factor);
            else
                return std::nullopt;
        },
        effect->base());
}

namespace {

bool sets_attack(const CardEffect& e) {
    return std::holds_alternative<fx::AttackPerKindOnTable>(e) ||
           std::holds_alternative<fx::AttackPerKindOnEnemySide>(e) ||
           std::holds_alternative<fx::AttackPerEnemyCard>(e) || std::holds_alternative<fx::AttackFromTotalDebuff>(e);
}

// Total-based effects replace the base number, while the per-count effects only add to the bonus.
bool replaces_base(const CardEffect& e) {
    return std::holds_alternative<fx::AttackFromTotalDebuff>(e) || std::holds_alternative<fx::DebuffFromTotalAttack>(e);
}

}  // namespace

// The card's calculated share of its bonus becomes `value`; buffs it received
// stay. The total-based effects replace the base number itself.
static void apply_calculation(Engine& e, CardIx c, int64_t value) {
    // This is called only after calculated returned a value, which guarantees the effect exists.
    // The old calculated share is swapped for the new one: a bonus of 10 holding a share of 4,
    // with a new value of 6, gives 10 - 4 + 6 = 12. A change is sent only when a number moves, but
    // the share is always recorded.
    const CardEffect& effect = *e.type_of(c).effect[static_cast<size_t>(e.s.cards[c].rarity)];
    const CardState& cs = e.s.cards[c];
    if (sets_attack(effect)) {
        const int64_t base = replaces_base(effect) ? 0 : cs.attack;
        const int64_t bonus = sat_add(sat_sub(cs.attack_bonus, cs.calc_attack), value);
        if (base != cs.attack || bonus != cs.attack_bonus) e.change(c, ch::SetAttack{base, bonus});
        e.s.cards[c].calc_attack = value;
    } else {
        const int64_t base = replaces_base(effect) ? 0 : cs.debuff;
        const int64_t bonus = sat_add(sat_sub(cs.debuff_bonus, cs.calc_debuff), value);
        if (base != cs.debuff || bonus != cs.debuff_bonus) e.change(c, ch::SetDeBuff{base, bonus});
        e.s.cards[c].calc_debuff = value;
    }
}

// Records the current value as the card's share without sending a change, so the next
// apply_calculation subtracts the right amount.
void Engine::adopt_calculation(CardIx c) {
    const auto value = calculated(c);
    if (!value) return;
    const CardEffect& effect = *type_of(c).effect[static_cast<size_t>(s.cards[c].rarity)];
    (sets_attack(effect) ? s.cards[c].calc_attack : s.cards[c].calc_debuff) = *value;
}

// Nothing happens for a card outside a row or without a calculated effect.
void Engine::recompute(CardIx c) {
    if (auto value = calculated(c)) apply_calculation(*this, c, *value);
}

void Engine::recompute_all() {
    // Every value from the table as it stands before any of them changes, so
    // cards that read each other (a total of attack, a total of debuff) do not
    // depend on the order of the row.
    std::vector<std::pair<CardIx, int64_t>> values;
    // Only EachTurnCalculate cards on both sides count, seat 0 first. All values are gathered
    // before any is applied.
    for (Seat seat : {Seat{0}, Seat{1}})
        for (CardIx x : s.side(seat).row)
            if (type_of(x).trigger == EffectTrigger::EachTurnCalculate)
                if (auto v = calculated(x)) values.emplace_back(x, *v);
    for (const auto& [x, v] : values) apply_calculation(*this, x, v);
}

}  // namespace server::duel::detail
