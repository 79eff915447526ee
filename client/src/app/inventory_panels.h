#pragma once

// The player's crafting items and backpack as the inventory and market
// screens show them, side by side in two scroll panels 344 pixels wide: the
// items in cells four to a row, the backpack as one row per (type, rarity)
// group under a filter field, with the gold and the sort buttons above it.
// App::render_player_inventory_items and App::render_player_inventory_cards
// draw them (inventory_panels.cpp); here is where things go, apart from drawing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/inventory_sort.h"
#include "card/render_card.h"
#include "model/card.h"
#include "render/geometry.h"
#include "render/gui_entity.h"
#include "render/gui_state.h"
#include "render/renderer.h"

namespace client::app {

inline constexpr std::string_view kItemsPanel = "inventory_items";
inline constexpr std::string_view kCardsPanel = "inventory_cards";
inline constexpr std::string_view kCardFilter = "inventory_card_filter";

inline constexpr float kPanelWidth = 344;
inline constexpr float kPanelContentWidth = 332;  // leaves room for the scroll bar
inline constexpr float kItemCell = 72;
inline constexpr float kItemStep = 76;
inline constexpr float kItemMargin = 16;
inline constexpr float kBackpackRowStep = 76;
inline constexpr float kBackpackFirstRow = 64;  // below the panel's top, under the filter

// Height of the items panel's content for `stacks` stacks: at least the panel.
float items_content_height(float height, std::size_t stacks);
// Height of the backpack panel's content for `groups` groups: at least the panel.
float backpack_content_height(float height, std::size_t groups);

// The cell after `cell` in the items panel whose content starts at origin_x:
// 76 pixels right, or the next row's start once a fifth cell would pass the
// panel's usable width.
renderer::Point next_item_cell(renderer::Point cell, float origin_x);

// The sort key of the backpack button clicked this frame; "N" wins over the
// others, then "R", "T" and "Q".
std::optional<InventorySort> backpack_sort_clicked(bool q, bool t, bool r, bool n);

// Whether a group takes part under the filter text: its card's display name
// contains the text, both in lower case. An empty filter takes everything.
bool passes_card_filter(const common::model::Card& card, std::string_view filter);

// The part of a backpack row whose mouse hover picks the group, for the row at yr.
renderer::Rect backpack_row_hit(renderer::Point origin, float yr);

// Whether a text field has the keyboard: its keys are typing then, not
// commands such as C.
bool typing(const renderer::NameMap<renderer::TextInputState>& fields);

// A crafting item's slot of `size` showing `quantity`, not selected.
renderer::GuiEntity item_cell(const card::RenderCraftItem& item, std::uint64_t quantity, float size = kItemCell);

}  // namespace client::app
