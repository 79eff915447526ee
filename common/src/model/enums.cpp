/*
 * Implements value helpers: conversions from float to integer that saturate, the two rarity
 * multipliers, and fixed texts or keys for enum values. Every switch ends in a fallback return for
 * values outside the enumerators.
 */
#include "model/enums.h"

#include <cmath>
#include <limits>

namespace common::model {

int64_t saturating_i64(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exact as a double. Anything at or above it clamps to the maximum, because the cast
    // would be undefined there.
    if (v >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (v < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

int32_t saturating_i32(double v) {
    if (std::isnan(v)) return 0;
    // Both bounds are exact doubles, and inputs equal to a bound map to that same limit.
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

std::string_view rarity_text(Rarity r) {
    switch (r) {
    case Rarity::Normal: return "normal";
    case Rarity::Rare: return "rare";
    case Rarity::Epic: return "epic";
    case Rarity::Legendary: return "legendary";
    }
    return "normal";
}

int64_t rarity_scale(Rarity r, int64_t value) {
    if (r == Rarity::Normal) return value;
    // Any value other than Normal, Rare or Epic gets ×4.
    double m = r == Rarity::Rare ? 2.0 : r == Rarity::Epic ? 3.0 : 4.0;
    // For example, Rare −3 gives −6 and Epic 7 gives 21; the result saturates instead of
    // overflowing.
    return saturating_i64(std::round(static_cast<double>(value) * m));
}

int64_t rarity_score_scale_soft(Rarity r, int64_t value) {
    if (r == Rarity::Normal) return value;
    float m = r == Rarity::Rare ? 1.5f : r == Rarity::Epic ? 2.0f : 3.0f;
    // Rounds half away from zero in float: Rare 3 gives 4.5, which becomes 5, and −3 gives −5.
    float scaled = std::round(static_cast<float>(value) * m);
    return saturating_i64(static_cast<double>(scaled));
}

std::string_view kind_text(CardKind k) { return reflect::enum_name(k); }

std::string_view trigger_caption(EffectTrigger t) {
    switch (t) {
    case EffectTrigger::OnPlay: return "On play";
    case EffectTrigger::OnEnemyPlay: return "On enemy play";
    case EffectTrigger::EachTurn: return "Each turn";
    case EffectTrigger::OnTouch: return "On touch";
    case EffectTrigger::OnRoundStart: return "On round start";
    case EffectTrigger::EachTurnCalculate: return "Each turn calculate";
    }
    // Returned only for a value outside the six triggers.
    return "No effect";
}

std::string_view market_error_key(MarketError e) {
    switch (e) {
    case MarketError::NoGold: return "market.no_gold";
    case MarketError::NoGood: return "market.no_good";
    case MarketError::NoBuyer: return "market.no_buyer";
    case MarketError::NoSeller: return "market.no_seller";
    case MarketError::GeneralError: return "market.general";
    }
    return "market.general";
}

std::string_view system_message_trans(ServerSystemMessageKind k) {
    switch (k) {
    case ServerSystemMessageKind::VersionMismatch: return "Invalid client version, please update";
    case ServerSystemMessageKind::DeckInvalid: return "error.deck_invalid";
    case ServerSystemMessageKind::NoGoldForPvp: return "error.no_gold_for_pvp";
    case ServerSystemMessageKind::NotEnoughGold: return "error.no_gold";
    case ServerSystemMessageKind::UnableToConnect: return "Unable to connect";
    }
    return "";
}

// Any id other than the winner's, including one that did not play, gets "Lose".
std::string_view game_result_text(const GameResult& r, const Id& my_id) {
    if (const auto* w = std::get_if<result::Winner>(&r.base())) {
        return w->winner == my_id ? "Win" : "Lose";
    }
    return "Draw";
}

}  // namespace common::model
