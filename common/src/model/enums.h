// Small value types shared by every record and screen. Variant order is the
// wire tag order.
#pragma once

#include "model/id.h"
#include "reflect/reflect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace common::model {

BW_ENUM(Rarity, Normal, Rare, Epic, Legendary)
BW_ENUM(CardKind, Special, Demon, Human, Orc, Dragon, Magical, Peasant, Royal, Dead, Elf, Hero)
BW_ENUM(EffectTrigger, OnPlay, OnEnemyPlay, EachTurn, OnTouch, OnRoundStart, EachTurnCalculate)
BW_ENUM(GuiLang, EN, RU, ES, EL)
BW_ENUM(SortDirection, Desc, Asc)
BW_ENUM(MarketSort, NoSort, Price, Name, Seller)
BW_ENUM(MarketError, NoGold, NoGood, NoBuyer, NoSeller, GeneralError)
BW_ENUM(ServerMessageType, Danger, Info)
BW_ENUM(ServerSystemMessageKind, VersionMismatch, DeckInvalid, NoGoldForPvp, NotEnoughGold, UnableToConnect)

inline constexpr Rarity kAllRarities[] = {Rarity::Normal, Rarity::Rare, Rarity::Epic, Rarity::Legendary};

// Upgrade level of a card.
struct Tier {
    int16_t value = 0;
    BW_TUPLE(Tier, value)
    auto operator<=>(const Tier&) const = default;
};

// Where a card lies.
namespace location {
struct Deck {
    Id player;
    BW_TUPLE(Deck, player)
};
struct Hand {
    Id player;
    BW_TUPLE(Hand, player)
};
struct Row {
    Id player;
    BW_TUPLE(Row, player)
};
struct Void {
    BW_UNIT(Void)
};
struct Mouse {
    BW_UNIT(Mouse)
};
}  // namespace location
BW_VARIANT(Location, location::Deck, location::Hand, location::Row, location::Void, location::Mouse);

// Outcome of a round or a match.
namespace result {
struct Draw {
    BW_UNIT(Draw)
};
struct Winner {
    Id winner;
    int64_t winner_score = 0;
    int64_t other_score = 0;
    BW_TUPLE(Winner, winner, winner_score, other_score)
};
}  // namespace result
BW_VARIANT(GameResult, result::Draw, result::Winner);

// Lower-case display text, used in texture and translation keys.
std::string_view rarity_text(Rarity r);
// Multiplies a base attack or debuff: x1, x2, x3, x4 in 64-bit float, rounded half
// away from zero, saturated.
int64_t rarity_scale(Rarity r, int64_t value);
// The softer score multiplier: x1, x1.5, x2, x3 in 32-bit float.
int64_t rarity_score_scale_soft(Rarity r, int64_t value);

// Display of a card family: its name in title case.
std::string_view kind_text(CardKind k);
std::string_view trigger_caption(EffectTrigger t);
std::string_view market_error_key(MarketError e);
std::string_view system_message_trans(ServerSystemMessageKind k);

// "Draw", or "Win"/"Lose" from `my_id`'s point of view.
std::string_view game_result_text(const GameResult& r, const Id& my_id);

// Saturating float to integer conversions: NaN gives 0, out-of-range values clamp.
int64_t saturating_i64(double v);
int32_t saturating_i32(double v);

}  // namespace common::model
