/*
 * Draws the three overlay windows: the leader board, the hover tooltip for a card or craft item,
 * and the modal warning. The board and warning windows are created centred on the first call, and
 * later frames only render them. Each render hands back the window's removed flag, so the caller
 * can drop the data behind it. The tooltip takes each ingredient row's width from a first
 * gui_render_entities call at the origin to size its box. It then draws the rows inside that box,
 * which tooltip_rect keeps on screen.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/overlays.h"
#include "card/render_card.h"
#include "log/log.h"
#include "log_targets.h"
#include "render/gui.h"
#include "render/renderer.h"

namespace client::app::overlay {

namespace {

// ---- Leader board
constexpr std::string_view kLeadersPanel = "app_leaders_panel";
constexpr float kLeadersWidth = 600;
constexpr float kLeadersHeight = 800;
constexpr float kLeaderRow = 50;
// The scroll content is this much narrower than the panel, which leaves room at its right side.
constexpr float kScrollBarRoom = 12;

// ---- Tooltip
constexpr std::string_view kTitleFont = "play-36";
constexpr float kIngredientRow = 48;
constexpr float kIngredientCell = 48;
constexpr float kIngredientGap = 12;
constexpr int kIngredientTextSize = 30;
constexpr float kTooltipPadding = 16;
constexpr float kTitleGap = 8;  // between the title and the first ingredient
constexpr int kTooltipSegments = 5;
constexpr float kTooltipRoundness = 8;
constexpr float kTooltipBorderWidth = 4;

// ---- Warning
constexpr std::string_view kWarningFont = "play-40";
constexpr float kWarningMargin = 64;

std::vector<renderer::GuiEntity> leader_row(std::int32_t layer, const common::protocol::LeaderBoardRow& row) {
    return {
        renderer::gui_text_bold(layer, 50, std::to_string(row.place + 1), kDarkText, 70),
        renderer::gui::Space{24},
        renderer::gui::Image{"medal", 32, 32, 0, 0},
        renderer::gui_text(layer, 30, std::to_string(row.rating), kDarkText, 100),
        renderer::gui::Space{24},
        renderer::gui_text(layer, 30, row.name, kDarkText, 0),
    };
}

void render_leader_rows(const std::vector<common::protocol::LeaderBoardRow>& rows, Rect area) {
    auto& rl = renderer::rl();
    // The content is never shorter than the view. For example, 10 rows need only 500 pixels, so a
    // taller area's height is used instead.
    const float content_height = std::max(static_cast<float>(rows.size()) * kLeaderRow, area.h);
    const renderer::ScrollPanelResult panel = renderer::gui_render_scroll_panel(
        kLeadersPanel, {}, area, {area.x, area.y, area.w - kScrollBarRoom, content_height});
    DrawRectangleRec(panel.view.to_rectangle(), kPaper);

    rl.begin_scissor_mode(panel.view);
    const std::int32_t layer = rl.gui_layer;
    // Rows start at the view's corner shifted by the panel's scroll offset, and the scissor clips
    // the rows scrolled out of view.
    Point at = Point{panel.view.x, panel.view.y} + panel.scroll;
    for (const auto& row : rows) {
        renderer::gui_render_entities(leader_row(layer, row), false, false, at.x, at.y, kLeaderRow);
        // The line marks the top edge of each row.
        DrawLineEx({panel.view.x, at.y}, {panel.view.x + panel.view.w, at.y}, 1.0f, kRowLine);
        at.y += kLeaderRow;
    }
    rl.end_scissor_mode();
}

// One ingredient row of a recipe, or nothing when the catalogue lacks the item.
struct IngredientRow {
    std::vector<renderer::GuiEntity> entities;
    float width = 0;
};

std::optional<IngredientRow>
ingredient_row(const std::pair<std::string, std::uint64_t>& ingredient,
               const std::function<std::optional<common::model::CraftItem>(std::string_view)>& find_item) {
    const auto& [ty, needed] = ingredient;
    const std::optional<common::model::CraftItem> found = find_item(ty);
    if (!found) {
        // The server named an item it never described; one record per type is enough.
        static std::set<std::string, std::less<>> reported;
        if (reported.insert(ty).second) {
            common::log::warn(kTarget, "Recipe ingredient {} is not in the item catalogue; its row is left out", ty);
        }
        return std::nullopt;
    }
    const card::RenderCraftItem item(*found, needed);
    auto& rl = renderer::rl();
    IngredientRow row;
    row.entities = {
        renderer::gui::Item{item.name, item.tex_name, std::nullopt, needed, false, kIngredientCell, item.item},
        renderer::gui::Space{kIngredientGap},
        renderer::gui_text(rl.gui_layer, kIngredientTextSize, fmt::format("{} x {}", needed, item.name),
                           tier_quality_color(item.item.tier), 0),
    };
    // The row's width is the sum of its entities' advances, and render_tooltip uses it to widen
    // the box.
    for (const auto& result : renderer::gui_render_entities(row.entities, false, true, 0, 0, kIngredientRow).results) {
        row.width += result.advance;
    }
    return row;
}

}  // namespace

bool render_leader_board(const std::vector<common::protocol::LeaderBoardRow>& rows) {
    auto& rl = renderer::rl();
    // The window is made only while absent, so its position and title stay as first made, even if
    // the screen size changes later.
    if (!rl.windows.contains(kLeadersWindow)) {
        rl.gui_create_window(
            kLeadersWindow, anim::Animation::default_bubble(),
            {rl.screen.x / 2 - kLeadersWidth / 2, rl.screen.y / 2 - kLeadersHeight / 2, kLeadersWidth, kLeadersHeight},
            true, false, true, rl.trans("main_menu.leaders.title"), false, true);
    }
    // The window's removed flag goes back to the caller, which then clears the board.
    return renderer::gui_render_window(kLeadersWindow, [&](Rect content) { render_leader_rows(rows, content); })
        .removed;
}

void render_tooltip(const std::function<std::optional<common::model::CraftItem>(std::string_view)>& find_item) {
    auto& rl = renderer::rl();
    if (!rl.hovered_item) return;
    const renderer::HoveredItem hovered = *rl.hovered_item;  // drawing an ingredient cell may replace it

    std::string title;
    Color title_color{};
    const std::optional<common::model::Recipe>* recipe = nullptr;
    // The hovered thing is either a card or a craft item. Its rarity or tier gives the title
    // colour, and recipe points into the local copy, which lives until the function ends.
    if (const auto* card = std::get_if<common::model::Card>(&hovered.what)) {
        title = card->get_name();
        title_color = card_quality_color(card->rarity);
        recipe = &card->recipe;
    } else {
        const auto& item = std::get<renderer::HoveredCraftItem>(hovered.what);
        title = fmt::format("{} x {}", item.quantity, item.name);
        title_color = tier_quality_color(item.item.tier);
        recipe = &item.item.recipe;
    }

    std::vector<IngredientRow> rows;
    // A card or item without a recipe gets a box with its title alone.
    if (*recipe) {
        for (const auto& ingredient : (*recipe)->ingredients) {
            if (auto row = ingredient_row(ingredient, find_item)) rows.push_back(std::move(*row));
        }
    }

    const Point title_size = rl.get_text_size(title, kTitleFont);
    float inner_width = title_size.x;
    for (const IngredientRow& row : rows) inner_width = std::max(inner_width, row.width);
    // The gap below the title counts only when there are rows.
    const float rows_height = rows.empty() ? 0 : kTitleGap + static_cast<float>(rows.size()) * kIngredientRow;
    // A title 200 wide and 40 high, with two rows 300 wide, gives a box of 332 by 40 + 8 + 96 + 32
    // = 176.
    const Point size{inner_width + 2 * kTooltipPadding, title_size.y + rows_height + 2 * kTooltipPadding};
    const Rect box = tooltip_rect(hovered.at, size, rl.screen.x);

    // raylib's roundness is relative to the shorter side, so dividing by that side keeps the
    // corners the same size in pixels on every box.
    const float roundness = kTooltipRoundness / std::min(box.w, box.h);
    DrawRectangleRounded(box.to_rectangle(), roundness, kTooltipSegments, kPaper);
    DrawRectangleRoundedLinesEx(box.to_rectangle(), roundness, kTooltipSegments, kTooltipBorderWidth, kTooltipBorder);
    rl.render_text(kTitleFont, title, title_color, {box.x + kTooltipPadding, box.y + kTooltipPadding});
    // The first row starts below the title and the gap, matching rows_height.
    float y = box.y + kTooltipPadding + title_size.y + kTitleGap;
    for (const IngredientRow& row : rows) {
        renderer::gui_render_entities(row.entities, false, false, box.x + kTooltipPadding, y, kIngredientRow);
        y += kIngredientRow;
    }
}

bool render_warning(std::string_view message) {
    auto& rl = renderer::rl();
    // The message is a translation key. The window is sized to the translated text plus
    // kWarningMargin on each axis, so a 500×40 text gives a 564×104 window.
    const std::string text = rl.trans(message);
    const Point text_size = rl.get_text_size(text, kWarningFont);
    // Size and position are set only when the window is made. A new message shown while the window
    // is open keeps the first message's box.
    if (!rl.windows.contains(kWarningWindow)) {
        const Point size = text_size + Point{kWarningMargin, kWarningMargin};
        const Point corner = rl.screen * 0.5f - size * 0.5f;
        rl.gui_create_window(kWarningWindow, anim::Animation::default_bubble(), {corner.x, corner.y, size.x, size.y},
                             true, false, false, std::nullopt, false, true);
    }
    // The veil covers the whole screen under the window on every frame the warning is up.
    DrawRectangleRec(Rect{0, 0, rl.screen.x, rl.screen.y}.to_rectangle(), kWarningVeil);
    return renderer::gui_render_window(kWarningWindow,
                                       [&](Rect content) {
                                           rl.render_text(kWarningFont, text, kDarkText,
                                                          rl.get_text_centered_position(text, kWarningFont, content));
                                       })
        .removed;
}

}  // namespace client::app::overlay
