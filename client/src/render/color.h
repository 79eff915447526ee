#pragma once

// Colour texts of the form "#rrggbb" and the rarity colours.

#include <string_view>

#include "model/enums.h"
#include "raylib.h"

namespace client::color {

// "#" and six hexadecimal digits (either case) to an opaque colour. Anything
// but exactly one leading "#" is an error record "Incorrect input hex ..."
// and exit status 1; a pair that is not hexadecimal stops the program. Every
// colour text of the program is a constant, so neither happens at run time.
Color from_hex(std::string_view text);

// Frames, texts and highlights of each rarity: #393942, #0070dd, #a335ee, #ff8000.
Color rarity_color(common::model::Rarity rarity);

}  // namespace client::color
