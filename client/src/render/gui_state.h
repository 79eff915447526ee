#pragma once

// The GUI state the renderer keeps between frames under names the scenes
// choose ("pid_input", "market_goods", ...), and the hovered-item slot the
// overlays read for their tooltip. The toolkit that fills them is render/gui.h.

#include <cstdint>
#include <string>
#include <variant>

#include "model/card.h"
#include "render/geometry.h"

namespace client::renderer {

// A one-line text field.
struct TextInputState {
    std::string text;
    bool focused = false;
};

// A scrollable area as raygui left it on its last frame.
struct ScrollPanelState {
    Point scroll;  // offset of the content, (0, 0) at first; negative when scrolled down
    Rect view;     // the visible part of the content, in screen pixels
    Rect bounds;
    Rect content;
};

// A crafting item under the mouse, as its tooltip shows it.
struct HoveredCraftItem {
    common::model::CraftItem item;  // tier and recipe
    std::string name;               // display name
    std::uint64_t quantity = 0;
};

// What the overlays draw a tooltip for this frame, and where.
struct HoveredItem {
    std::variant<common::model::Card, HoveredCraftItem> what;
    Point at;
};

}  // namespace client::renderer
