#pragma once

// Scrollable areas. raygui's GuiScrollPanel draws the bars; the panel's
// offset and view live in the renderer under its name. A panel drawn over
// another names it as covered by the inner one, so the wheel scrolls only the
// panel the mouse is really over.
//
//   const ScrollPanelResult page = gui_render_scroll_panel("inventory_main",
//       {"inventory_cards", "inventory_items"}, {0, 0, W, H}, {0, 0, W - 12, 4500});
//   rl().begin_scissor_mode(page.view);   // then draw shifted by page.scroll
//
// Index
//   1. Drawing a panel
//   2. The wheel, without a window

#include <initializer_list>
#include <string_view>

#include "render/geometry.h"
#include "render/gui_state.h"
#include "render/renderer.h"

namespace client::renderer {

// ---- 1. Drawing a panel ------------------------------------------------------------

struct ScrollPanelResult {
    Point scroll;  // content offset
    Rect view;     // visible area; clip the content to it
};

// Scrolls and draws the named panel. The wheel moves it 80 pixels a notch
// while the mouse is inside `bounds` and not over the view of one of the
// `covering` panels; while it is over one, this panel keeps its offset for
// the frame. Naming the panel among its own covering panels stops the
// program with "duplicate keys found".
ScrollPanelResult gui_render_scroll_panel(std::string_view name, std::initializer_list<std::string_view> covering,
                                          Rect bounds, Rect content);

// ---- 2. The wheel -------------------------------------------------------------------------

inline constexpr float kWheelStep = 80;

// Whether the mouse is over the view of one of the covering panels that exist.
bool scroll_panel_covered(const NameMap<ScrollPanelState>& panels, std::initializer_list<std::string_view> covering,
                          Point mouse);
// The offset handed to raygui: moved by the wheel when the mouse is inside
// the bounds and the panel is not covered.
Point scroll_with_wheel(Point scroll, Rect bounds, Point mouse, float wheel, bool covered);

}  // namespace client::renderer
