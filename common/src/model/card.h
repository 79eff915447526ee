// Cards, their effects, round abilities and crafting records. Field order is
// wire order.
#pragma once

#include "model/enums.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace common::model {

// What crafting consumes: (item type, count) pairs in order.
struct Recipe {
    // Each pair has the same shape that CraftItemCollection::remove accepts.
    std::vector<std::pair<std::string, uint64_t>> ingredients;
    BW_TUPLE(Recipe, ingredients)
};

namespace effect {
struct ReturnEnemyPlayedToDeck {
    uint64_t count = 0;
    BW_RECORD(ReturnEnemyPlayedToDeck, count)
};
struct ReturnEnemyHandToDeck {
    uint64_t count = 0;
    BW_RECORD(ReturnEnemyHandToDeck, count)
};
struct ExchangeEnemyPlayed {
    BW_UNIT(ExchangeEnemyPlayed)
};
struct StealFromHand {
    BW_UNIT(StealFromHand)
};
struct StealFromDeck {
    BW_UNIT(StealFromDeck)
};
// effect_with_rarity leaves this amount as stored.
struct BuffAllOfType {
    std::string ty;
    int64_t amount = 0;
    BW_RECORD(BuffAllOfType, ty, amount)
};
// effect_with_rarity multiplies this amount by the family table and truncates it.
struct BuffSameKindAttack {
    int64_t amount = 0;
    BW_RECORD(BuffSameKindAttack, amount)
};
struct BuffSameKindDebuff {
    int64_t amount = 0;
    BW_RECORD(BuffSameKindDebuff, amount)
};
// Only `amount` is scaled, with the soft score scale; `count` is never raised by rarity.
struct BuffRandomAttack {
    uint64_t count = 0;
    int64_t amount = 0;
    BW_RECORD(BuffRandomAttack, count, amount)
};
struct BuffRandomDebuff {
    uint64_t count = 0;
    int64_t amount = 0;
    BW_RECORD(BuffRandomDebuff, count, amount)
};
// The factor is never scaled by rarity.
struct AttackFromTotalDebuff {
    float factor = 0;
    BW_RECORD(AttackFromTotalDebuff, factor)
};
struct DebuffFromTotalAttack {
    float factor = 0;
    BW_RECORD(DebuffFromTotalAttack, factor)
};
// The count is never scaled by rarity.
struct DrawCards {
    uint64_t count = 0;
    BW_RECORD(DrawCards, count)
};
struct StealPlayFromHand {
    BW_UNIT(StealPlayFromHand)
};
struct StealPlayFromDeck {
    BW_UNIT(StealPlayFromDeck)
};
struct Summon {
    std::string ty;
    BW_RECORD(Summon, ty)
};
// Only `chance` is scaled, by the family multiplier.
struct ChanceSummon {
    std::string ty;
    float chance = 0;
    BW_RECORD(ChanceSummon, ty, chance)
};
// The amount gets the soft score scale, and the chance is not scaled.
struct ChanceBuffKindAttack {
    CardKind kind{};
    int64_t amount = 0;
    float chance = 0;
    BW_RECORD(ChanceBuffKindAttack, kind, amount, chance)
};
struct ChanceBuffKindDebuff {
    CardKind kind{};
    int64_t amount = 0;
    float chance = 0;
    BW_RECORD(ChanceBuffKindDebuff, kind, amount, chance)
};
// All four per-kind effects get the soft score scale on `amount`.
struct AttackPerKindOnTable {
    CardKind kind{};
    int64_t amount = 0;
    BW_RECORD(AttackPerKindOnTable, kind, amount)
};
struct DebuffPerKindOnTable {
    CardKind kind{};
    int64_t amount = 0;
    BW_RECORD(DebuffPerKindOnTable, kind, amount)
};
struct AttackPerKindOnEnemySide {
    CardKind kind{};
    int64_t amount = 0;
    BW_RECORD(AttackPerKindOnEnemySide, kind, amount)
};
struct DebuffPerKindOnEnemySide {
    CardKind kind{};
    int64_t amount = 0;
    BW_RECORD(DebuffPerKindOnEnemySide, kind, amount)
};
// Kept as stored by effect_with_rarity.
struct AttackPerEnemyCard {
    int64_t amount = 0;
    BW_RECORD(AttackPerEnemyCard, amount)
};
struct DebuffPerEnemyCard {
    int64_t amount = 0;
    BW_RECORD(DebuffPerEnemyCard, amount)
};
// The amount gets the full base-stat rarity scale, as card attack does.
struct ChanceSelfAttack {
    int64_t amount = 0;
    float chance = 0;
    BW_RECORD(ChanceSelfAttack, amount, chance)
};
struct ChanceSelfDebuff {
    int64_t amount = 0;
    float chance = 0;
    BW_RECORD(ChanceSelfDebuff, amount, chance)
};
// Neither field is touched by effect_with_rarity.
struct ChanceChangeRarity {
    Rarity rarity{};
    float chance = 0;
    BW_RECORD(ChanceChangeRarity, rarity, chance)
};
// Scaled by the bank table (×1 to ×1.6) and cut to two decimals.
struct MultiplyBank {
    float factor = 0;
    BW_RECORD(MultiplyBank, factor)
};
}  // namespace effect

// The members are defined in card.cpp by BW_VARIANT_MEMBERS, and card_effect_name reads the held
// alternative's record_name.
BW_VARIANT_OUT_OF_LINE(CardEffect, effect::ReturnEnemyPlayedToDeck, effect::ReturnEnemyHandToDeck,
                       effect::ExchangeEnemyPlayed, effect::StealFromHand, effect::StealFromDeck, effect::BuffAllOfType,
                       effect::BuffSameKindAttack, effect::BuffSameKindDebuff, effect::BuffRandomAttack,
                       effect::BuffRandomDebuff, effect::AttackFromTotalDebuff, effect::DebuffFromTotalAttack,
                       effect::DrawCards, effect::StealPlayFromHand, effect::StealPlayFromDeck, effect::Summon,
                       effect::ChanceSummon, effect::ChanceBuffKindAttack, effect::ChanceBuffKindDebuff,
                       effect::AttackPerKindOnTable, effect::DebuffPerKindOnTable, effect::AttackPerKindOnEnemySide,
                       effect::DebuffPerKindOnEnemySide, effect::AttackPerEnemyCard, effect::DebuffPerEnemyCard,
                       effect::ChanceSelfAttack, effect::ChanceSelfDebuff, effect::ChanceChangeRarity,
                       effect::MultiplyBank);

namespace ability {
struct BuffAttackRandomCard {
    int64_t bonus = 0;
    BW_RECORD(BuffAttackRandomCard, bonus)
};
struct BuffDebuffRandomCard {
    int64_t bonus = 0;
    BW_RECORD(BuffDebuffRandomCard, bonus)
};
struct BuffAttackKind {
    CardKind kind{};
    int64_t bonus = 0;
    BW_RECORD(BuffAttackKind, kind, bonus)
};
struct BuffDebuffKind {
    CardKind kind{};
    int64_t bonus = 0;
    BW_RECORD(BuffDebuffKind, kind, bonus)
};
// Separate from effect::MultiplyBank. Nothing in the shown code scales this multiplier.
struct MultiplyBank {
    float multiplier = 0;
    BW_RECORD(MultiplyBank, multiplier)
};
struct DrawCardsToHands {
    uint64_t num = 0;
    BW_RECORD(DrawCardsToHands, num)
};
struct ReduceHands {
    uint64_t num = 0;
    BW_RECORD(ReduceHands, num)
};
struct ReduceDecks {
    uint64_t num = 0;
    BW_RECORD(ReduceDecks, num)
};
// Tier has no initializer here, but its own value defaults to 0.
struct BuffAttackTier {
    Tier tier;
    int64_t bonus = 0;
    BW_RECORD(BuffAttackTier, tier, bonus)
};
struct BuffDebuffTier {
    Tier tier;
    int64_t bonus = 0;
    BW_RECORD(BuffDebuffTier, tier, bonus)
};
struct SetAttackKind {
    CardKind kind{};
    int64_t bonus = 0;
    BW_RECORD(SetAttackKind, kind, bonus)
};
struct SetDebuffKind {
    CardKind kind{};
    int64_t bonus = 0;
    BW_RECORD(SetDebuffKind, kind, bonus)
};
struct DrawCardsIfScoreReached {
    int64_t score = 0;
    uint64_t num = 0;
    BW_RECORD(DrawCardsIfScoreReached, score, num)
};
// `ty` and `rarity` name the summoned card; on the wire they follow `score` as a pair.
struct SummonCardIfScoreReached {
    int64_t score = 0;
    std::string ty;
    Rarity rarity{};
    BW_RECORD(SummonCardIfScoreReached, score, ty, rarity)
};
}  // namespace ability

// round_ability_base_key returns the held alternative's record_name, which is the base of its
// translation keys.
BW_VARIANT_OUT_OF_LINE(RoundAbility, ability::BuffAttackRandomCard, ability::BuffDebuffRandomCard,
                       ability::BuffAttackKind, ability::BuffDebuffKind, ability::MultiplyBank,
                       ability::DrawCardsToHands, ability::ReduceHands, ability::ReduceDecks, ability::BuffAttackTier,
                       ability::BuffDebuffTier, ability::SetAttackKind, ability::SetDebuffKind,
                       ability::DrawCardsIfScoreReached, ability::SummonCardIfScoreReached);

// The variant's name, the base of its "round_ability.<name>.title/.desc" keys.
std::string_view round_ability_base_key(const RoundAbility& a);
// Returns the record_name of the held alternative.
std::string_view card_effect_name(const CardEffect& e);

struct Card {
    // Also the source of the default display name and of the texture name.
    std::string ty;
    // The base before rarity scaling; get_quality_attack multiplies it, then adds attack_bonus.
    int64_t attack = 0;
    int64_t attack_bonus = 0;
    std::vector<Id> attack_ids;
    // Scaled and combined with debuff_bonus in the same way by get_quality_debuff.
    int64_t debuff = 0;
    int64_t debuff_bonus = 0;
    std::vector<Id> debuff_ids;
    // Selects every multiplier used by the scaled getters and by effect_with_rarity.
    Rarity rarity = Rarity::Normal;
    std::optional<std::string> name;
    // Stored unscaled; effect_with_rarity produces the rarity-adjusted copy.
    std::optional<CardEffect> effect;
    std::optional<EffectTrigger> trigger;
    Tier tier;
    // Containing Special or Hero switches off every rarity scaling.
    std::set<CardKind> kinds;
    std::optional<Recipe> recipe;
    std::optional<bool> opt_flag;
    bool listed = false;

    BW_RECORD(Card, ty, attack, attack_bonus, attack_ids, debuff, debuff_bonus, debuff_ids, rarity, name, effect,
              trigger, tier, kinds, recipe, opt_flag, listed)

    // `name`, else `ty` in title case.
    std::string get_name() const;
    // `ty` in snake case: the card art's texture name.
    std::string get_tex_name() const;
    // rarity_scale(rarity, attack) + attack_bonus, unless is_unscaled().
    int64_t get_quality_attack() const;
    int64_t get_quality_debuff() const;
    // The effect with its numbers raised by the card's rarity.
    std::optional<CardEffect> effect_with_rarity() const;
    // True when either kind is present.
    bool is_unscaled() const { return kinds.contains(CardKind::Special) || kinds.contains(CardKind::Hero); }
};

inline constexpr std::string_view kPenaltyCardType = "Penalty";

// CraftItemCollection merges items by `ty` alone, so tier and recipe of later stacks of the same
// type are dropped.
struct CraftItem {
    std::string ty;
    Tier tier;
    std::optional<Recipe> recipe;
    BW_RECORD(CraftItem, ty, tier, recipe)
};

}  // namespace common::model
