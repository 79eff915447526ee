/*
 * Derives a card's display names and its rarity-scaled numbers from the stored fields. Names come
 * from the optional override or from `ty` re-cased. Quality attack and debuff scale the base by
 * rarity and then add the bonus. effect_with_rarity copies the effect and rescales one number in
 * it by a rule chosen per effect type. Cards of kind Special or Hero skip all scaling, and effect
 * types that are not named keep their values.
 */
#include "model/card.h"

#include "model/quality.h"
#include "model/words.h"

#include <cmath>

namespace common::model {

namespace {

// Rarity multiplier of the same-family buffs and summon chances.
float family_multiplier(Rarity r) {
    // Applies to the same-kind buffs and to the summon chance; the bank uses its own, flatter
    // table below.
    switch (r) {
    case Rarity::Normal: return 1.0f;
    case Rarity::Rare: return 1.5f;
    case Rarity::Epic: return 2.0f;
    case Rarity::Legendary: return 3.0f;
    }
    // Reached only for a value outside the four enumerators, which is then treated like Normal.
    return 1.0f;
}

// Rarity multiplier of the bank.
float bank_multiplier(Rarity r) {
    switch (r) {
    case Rarity::Normal: return 1.0f;
    case Rarity::Rare: return 1.2f;
    case Rarity::Epic: return 1.4f;
    case Rarity::Legendary: return 1.6f;
    }
    return 1.0f;
}

// Multiplies in 32-bit float and truncates toward zero, whereas the soft score scale rounds. For
// example, 5 at Rare gives 7.5, which becomes 7 here.
int64_t truncate_scaled(int64_t amount, float m) {
    return saturating_i64(static_cast<double>(std::trunc(static_cast<float>(amount) * m)));
}

// Returns the static record_name of whichever alternative the variant currently holds, reached
// through base(), the underlying std::variant.
template <class V> std::string_view alternative_name(const V& v) {
    return std::visit([](const auto& alt) { return std::decay_t<decltype(alt)>::record_name; }, v.base());
}

}  // namespace

BW_VARIANT_MEMBERS(CardEffect)
BW_VARIANT_MEMBERS(RoundAbility)

std::string_view round_ability_base_key(const RoundAbility& a) { return alternative_name(a); }
std::string_view card_effect_name(const CardEffect& e) { return alternative_name(e); }

std::string Card::get_name() const { return name ? *name : to_title_case(ty); }

std::string Card::get_tex_name() const { return to_snake_case(ty); }

// The bonus is always added unscaled. For example, base 10, bonus 3 at Epic gives 10×3+3 = 33, and
// an unscaled card gives 13.
int64_t quality_value(int64_t base, int64_t bonus, Rarity rarity, bool unscaled) {
    return (unscaled ? base : rarity_scale(rarity, base)) + bonus;
}

int64_t Card::get_quality_attack() const { return quality_value(attack, attack_bonus, rarity, is_unscaled()); }

int64_t Card::get_quality_debuff() const { return quality_value(debuff, debuff_bonus, rarity, is_unscaled()); }

std::optional<CardEffect> Card::effect_with_rarity() const {
    if (!effect) return std::nullopt;
    // Special and Hero cards return the stored effect unchanged.
    if (is_unscaled()) return effect;
    CardEffect out = *effect;
    const Rarity r = rarity;
    const float m = family_multiplier(r);
    std::visit(
        [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            using namespace effect;
            // Epic 5 becomes 10, and Rare 5 becomes 7 after truncation.
            if constexpr (std::is_same_v<E, BuffSameKindAttack> || std::is_same_v<E, BuffSameKindDebuff>) {
                e.amount = truncate_scaled(e.amount, m);
            } else if constexpr (std::is_same_v<E, BuffRandomAttack> || std::is_same_v<E, BuffRandomDebuff> ||
                                 std::is_same_v<E, ChanceBuffKindAttack> || std::is_same_v<E, ChanceBuffKindDebuff> ||
                                 std::is_same_v<E, AttackPerKindOnTable> || std::is_same_v<E, DebuffPerKindOnTable> ||
                                 std::is_same_v<E, AttackPerKindOnEnemySide> ||
                                 std::is_same_v<E, DebuffPerKindOnEnemySide>) {
                // Rounds half away from zero, so Rare 5 becomes 8 here, unlike the same-kind
                // buffs.
                e.amount = rarity_score_scale_soft(r, e.amount);
            } else if constexpr (std::is_same_v<E, ChanceSummon>) {
                // The chance is multiplied with no clamp, so Legendary 0.25 becomes 0.75. The
                // summoned `ty` is kept.
                e.chance = e.chance * m;
            } else if constexpr (std::is_same_v<E, ChanceSelfAttack> || std::is_same_v<E, ChanceSelfDebuff>) {
                // Uses the full base-stat table (×2, ×3, ×4), and the chance stays as stored.
                e.amount = rarity_scale(r, e.amount);
            } else if constexpr (std::is_same_v<E, MultiplyBank>) {
                // Truncates to hundredths. For example, factor 2 at Rare gives 240 hundredths, so
                // 2.4.
                float hundredths = std::trunc(e.factor * bank_multiplier(r) * 100.0f);
                e.factor = hundredths / 100.0f;
            }
        },
        out.base());
    return out;
}

}  // namespace common::model
