#pragma once

// Where the match windows open and the rows of buttons they hold, shared by
// the windows themselves (pvp_windows.cpp) and whoever needs to find a button
// on screen.

#include <cstdint>
#include <string>
#include <vector>

#include "render/geometry.h"
#include "render/gui_entity.h"

namespace client::scene::pvp {

using renderer::Point;
using renderer::Rect;

// The bid window: centred, 0.65 W x 0.55 H.
Rect bid_window_rect(Point screen);
// One button per amount the gold affords, each followed by a space of 5.
std::vector<renderer::GuiEntity> bid_buttons(std::int32_t layer, std::int64_t gold);
// Where the row of bid buttons starts, and its line height.
Point bid_buttons_origin(Rect window);
inline constexpr float kBidButtonLine = 40;

// The chat: folded to its tab at the right edge at first.
Rect chat_window_rect(Point screen);

// The final result window, and its row of buttons: retry, inventory, main menu.
Rect final_window_rect(Point screen);
std::vector<renderer::GuiEntity> final_buttons(std::int32_t layer, const std::string& retry,
                                               const std::string& inventory, const std::string& main_menu);
inline constexpr float kFinalButtonsTop = 480;
inline constexpr float kFinalButtonLine = 50;

}  // namespace client::scene::pvp
