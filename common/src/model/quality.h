// The one rule for a card's attack or debuff as every screen and score shows
// it. Card::get_quality_attack/debuff use it, and so does the server's rules
// engine, which keeps card numbers without whole Card records.
#pragma once

#include "model/enums.h"

#include <cstdint>

namespace common::model {

// The base scaled by rarity (never for Special or Hero cards), plus the bonus,
// which is never scaled.
int64_t quality_value(int64_t base, int64_t bonus, Rarity rarity, bool unscaled);

}  // namespace common::model
