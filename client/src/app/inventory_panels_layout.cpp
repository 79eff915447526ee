/*
 * Works out where things go in the two inventory panels, without drawing anything: content
 * heights, the wrap of item cells, the priority of the sort buttons, the name filter, the hit area
 * of a row and whether a text field is focused.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "app/inventory_panels.h"

namespace client::app {

namespace {

constexpr float kItemRowHeight = 84;
constexpr float kContentTail = 96;
constexpr float kItemRowEnd = 300;  // from the content's left edge; a cell starting past it wraps
constexpr float kRowHitWidth = 300;
constexpr float kRowHitHeight = 64;

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

float items_content_height(float height, std::size_t stacks) {
    // Example: 9 stacks make ceil(2.25) = 3 rows, so 3×84 + 96 = 348, unless the panel is taller.
    const float rows = std::ceil(static_cast<float>(stacks) / 4.0f);
    return std::max(height, rows * kItemRowHeight + kContentTail);
}

float backpack_content_height(float height, std::size_t groups) {
    // Example: 10 groups make 10×76 + 96 = 856, unless the panel is taller.
    return std::max(height, static_cast<float>(groups) * kBackpackRowStep + kContentTail);
}

renderer::Point next_item_cell(renderer::Point cell, float origin_x) {
    // With origin_x 0 the cells start at 16, 92, 168 and 244; from 244 the step would reach 320,
    // past 300, so the fifth stack wraps to x 16 and moves down 76.
    if (cell.x + kItemStep > origin_x + kItemRowEnd) return {origin_x + kItemMargin, cell.y + kItemStep};
    return {cell.x + kItemStep, cell.y};
}

std::optional<InventorySort> backpack_sort_clicked(bool q, bool t, bool r, bool n) {
    // The checks run from N down to Q, so when several buttons report a click in the same frame,
    // the first one checked wins.
    if (n) return InventorySort::Name;
    if (r) return InventorySort::Rarity;
    if (t) return InventorySort::Tier;
    if (q) return InventorySort::Quantity;
    return std::nullopt;
}

bool passes_card_filter(const common::model::Card& card, std::string_view filter) {
    // Lower case is applied byte by byte through unsigned char, so only ASCII letters change; an
    // empty filter is found at position 0 and so matches every card.
    return lower(card.get_name()).find(lower(filter)) != std::string::npos;
}

renderer::Rect backpack_row_hit(renderer::Point origin, float yr) {
    return {origin.x + kItemMargin, yr, kRowHitWidth, kRowHitHeight};
}

bool typing(const renderer::NameMap<renderer::TextInputState>& fields) {
    // Any single focused field is enough; an empty map means no typing.
    return std::any_of(fields.begin(), fields.end(), [](const auto& field) { return field.second.focused; });
}

renderer::GuiEntity item_cell(const card::RenderCraftItem& item, std::uint64_t quantity, float size) {
    return renderer::gui::Item{item.name, item.tex_name, std::nullopt, quantity, false, size, item.item};
}

}  // namespace client::app
