#pragma once

// The upgrade window's rules apart from drawing: the six amount buttons and
// what each does to the gold placed, the rarity the preview shows, and how
// the success chance reads on the try button.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/enums.h"

namespace client::scene::inventory {

struct AmountStep {
    std::string_view label;
    std::int64_t delta;
};

// Left to right, as the buttons stand.
inline constexpr std::array<AmountStep, 6> kAmountSteps{{
    {"-1k", -1000},
    {"-100", -100},
    {"-50", -50},
    {"+50", 50},
    {"+100", 100},
    {"+1k", 1000},
}};

// The amount after a button: never below 0, and held at the largest amount
// rather than wrapping round.
std::int64_t upgrade_amount_after(std::int64_t amount, std::int64_t delta);

// One rarity up; Legendary stays Legendary.
common::model::Rarity next_rarity(common::model::Rarity rarity);

// The chance in its shortest decimal form ("0", "42", "33.333332"), without an exponent.
std::string chance_text(float chance);

}  // namespace client::scene::inventory
