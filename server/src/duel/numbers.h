// Card numbers: saturating arithmetic, and a ChangeCard applied the way the
// client applies it, shared by the engine and the client mirror so the two
// cannot disagree about what a mutation does.
#pragma once

#include "model/enums.h"
#include "protocol/packet.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

namespace server::duel {

inline int64_t sat_add(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

inline int64_t sat_sub(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

inline int64_t sat_mul(int64_t a, int64_t b) {
    int64_t r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// value × factor, rounded half away from zero, saturated.
inline int64_t scaled_round(int64_t value, float factor) {
    return common::model::saturating_i64(std::round(static_cast<double>(value) * static_cast<double>(factor)));
}

// Anything with the card's five number fields (Card, CardState).
template <class C> void apply_change(C& card, const common::protocol::ChangeCard& change) {
    namespace ch = common::protocol::change;
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ch::ModifyAttack>) {
                card.attack_bonus = sat_add(card.attack_bonus, c.amount);
            } else if constexpr (std::is_same_v<T, ch::ModifyDeBuff>) {
                card.debuff_bonus = sat_add(card.debuff_bonus, c.amount);
            } else if constexpr (std::is_same_v<T, ch::SetAttack>) {
                card.attack = c.attack;
                card.attack_bonus = c.attack_bonus;
            } else if constexpr (std::is_same_v<T, ch::SetDeBuff>) {
                card.debuff = c.debuff;
                card.debuff_bonus = c.debuff_bonus;
            } else {
                card.rarity = c.rarity;
            }
        },
        change.base());
}

}  // namespace server::duel
