// The card types a match knows, prepared once from the catalogue: each type's
// fixed fields (everything but the five numbers a match changes), its families
// as a bit set, and its effect already scaled for each rarity by the shared
// Card::effect_with_rarity, so server and client read the same numbers.
//
// One book serves every match of a server (share it through a shared_ptr to
// const). A match whose cards differ from the catalogue in a fixed field (a
// simulation built from a position) gets its own extended copy.
#pragma once

#include "content/catalogue.h"
#include "model/card.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::duel {

using common::model::Card;
using common::model::CardEffect;
using common::model::CardKind;
using common::model::EffectTrigger;
using common::model::Rarity;
using common::model::RoundAbility;

using TypeIx = uint16_t;
inline constexpr TypeIx kNoType = UINT16_MAX;

inline constexpr uint16_t kind_bit(CardKind k) { return static_cast<uint16_t>(1u << static_cast<unsigned>(k)); }

struct CardType {
    Card proto;             // the fixed fields; numbers and rarity as the catalogue has them
    uint16_t kinds = 0;     // kind_bit of each family
    bool unscaled = false;  // Special or Hero: numbers and effects ignore rarity
    std::optional<EffectTrigger> trigger;
    std::array<std::optional<CardEffect>, 4> effect;  // by Rarity; none without a trigger

    bool has(CardKind k) const { return (kinds & kind_bit(k)) != 0; }
};

class CardBook {
  public:
    // Throws std::invalid_argument when the catalogue has no "Penalty" card
    // or no round ability: a match cannot run without them.
    static std::shared_ptr<const CardBook> from_catalogue(const content::Catalogue& catalogue);

    const CardType& type(TypeIx t) const { return types_[t]; }
    size_t type_count() const { return types_.size(); }
    // The catalogue type of that name, or kNoType.
    TypeIx find(std::string_view ty) const;
    // The type whose fixed fields equal the card's, or kNoType.
    TypeIx match(const Card& card) const;
    // match(), else appends the card as a new type (only on a private copy).
    TypeIx intern(const Card& card);

    TypeIx penalty() const { return penalty_; }
    const std::vector<RoundAbility>& round_abilities() const { return abilities_; }

    // The card as packets carry it: the type's fixed fields with these numbers.
    Card render(TypeIx t, Rarity rarity, int64_t attack, int64_t attack_bonus, int64_t debuff,
                int64_t debuff_bonus) const;

  private:
    std::vector<CardType> types_;
    size_t catalogue_types_ = 0;  // find() looks only at these
    std::map<std::string, TypeIx, std::less<>> by_name_;
    std::vector<RoundAbility> abilities_;
    TypeIx penalty_ = kNoType;

    TypeIx add(const Card& card);
};

}  // namespace server::duel
