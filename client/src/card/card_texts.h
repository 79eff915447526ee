#pragma once

// The words on and around a card: the fixed English description of each card
// effect printed on faces, and the translated title and description of a
// round ability with its numbers filled in.

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/card.h"

namespace client::renderer {
class RlBackend;
}

namespace client::card {

// The shortest decimal that reads back as the same float, never in exponent
// form, with no fractional part when integral: 2 -> "2", 2.8 -> "2.8".
std::string float_text(float value);

// What a face prints under the trigger caption, line breaks included. The
// numbers are the effect's own: pass the rarity-scaled effect
// (Card::effect_with_rarity).
std::string effect_description(const common::model::CardEffect& effect);

// ---- Round abilities -----------------------------------------------------------

// Placeholder name -> value, in the order the ability's description may use them.
using Placeholders = std::vector<std::pair<std::string_view, std::string>>;

Placeholders round_ability_placeholders(const common::model::RoundAbility& ability);

struct FillError {
    std::string message;  // e.g. "Invalid key: score"
};

// Replaces every "{name}" of `text` by its value. A name without a value, an
// empty name or a brace that does not open or close a name fails: the
// template names something the caller cannot supply.
std::variant<std::string, FillError> fill_placeholders(std::string_view text, const Placeholders& values);

struct RoundAbilityText {
    std::string title;
    std::string description;
};

// Title and description through the renderer's translations
// ("round_ability.<Variant>.title" and ".desc"). A description whose
// placeholders cannot be filled is a fault of the assets bundle: it is logged
// once and shown unfilled, so the match stays playable.
RoundAbilityText trans_round_ability(const renderer::RlBackend& rl, const common::model::RoundAbility& ability);

}  // namespace client::card
