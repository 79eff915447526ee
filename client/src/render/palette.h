#pragma once

// The colours the screens share: one value each, named by what it is; the
// screens give them the names of the roles they play there.

#include "raylib.h"

namespace client::palette {

inline constexpr Color kInk{43, 42, 40, 255};          // dark text on paper and wood
inline constexpr Color kGrey{57, 57, 66, 255};         // frames, outlines, titles
inline constexpr Color kPaper{240, 232, 210, 255};     // panels and rows to read on
inline constexpr Color kFeltGreen{89, 153, 106, 255};  // the felt, attack values
inline constexpr Color kOrangeRed{194, 63, 16, 255};   // debuff values, giving up, offline
inline constexpr Color kGold{192, 129, 55, 255};       // prices and gold
inline constexpr Color kGreen{14, 150, 34, 255};       // good news, going on
inline constexpr Color kRed{212, 21, 59, 255};         // bad news
inline constexpr Color kYellow{235, 213, 16, 255};     // pass and back buttons
inline constexpr Color kBlue{26, 84, 171, 255};        // action buttons
inline constexpr Color kHighlight{179, 59, 157, 100};  // where a dragged thing may drop
inline constexpr Color kShadow{0, 0, 0, 230};          // text shadows, veils, bands

}  // namespace client::palette
