// App::render_player_inventory_items and App::render_player_inventory_cards:
// the two panels the inventory and market screens share.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/inventory_panels.h"
#include "card/card_face.h"
#include "network/network_manager.h"
#include "raylib.h"
#include "render/color.h"
#include "render/gui.h"
#include "render/palette.h"
#include "render/renderer.h"

namespace client::app {

namespace {

using renderer::Point;
using renderer::Rect;

constexpr Color kPanelOutline = palette::kGrey;
constexpr Color kItemsGround{0x99, 0x67, 0x2c, 255};
constexpr Color kCardsGround = palette::kGold;
constexpr Color kLightText{0xc1, 0xd0, 0xe8, 255};
constexpr Color kTextShadow = palette::kShadow;
constexpr Color kInk = palette::kInk;
constexpr Color kSortFace = palette::kBlue;
constexpr Color kAttack = palette::kFeltGreen;
constexpr Color kDebuff = palette::kOrangeRed;
constexpr Color kRowFace = palette::kPaper;
constexpr Color kRowFaceHovered{0xf6, 0xf1, 0xe4, 255};
constexpr float kOutlineThickness = 4;
constexpr int kSegments = 5;
constexpr float kGoldAbove = 50;
constexpr float kSortAbove = 52;

Point mouse_position() {
    const Vector2 at = GetMousePosition();
    return {at.x, at.y};
}

void draw_panel_outline(Rect bounds) {
    // The roundness is divided by the shorter side, so the corner radius stays the same whatever
    // size the panel is.
    DrawRectangleRoundedLinesEx(bounds.to_rectangle(), 4.0f / std::min(bounds.w, bounds.h), kSegments,
                                kOutlineThickness, kPanelOutline);
}

// `text` centred on `centre`, over its shadow one pixel down and right.
void render_hint(renderer::RlBackend& rl, std::string_view text, Point centre) {
    // Example: text of 200×30 centred on (100, 50) starts at (0, 35); the shadow is drawn first so
    // the light text lies on top.
    const Point size = rl.get_text_size(text, "play-30");
    const Point at{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f};
    rl.render_text("play-30", text, kTextShadow, at + Point{1, 1});
    rl.render_text("play-30", text, kLightText, at);
}

void render_centred(renderer::RlBackend& rl, std::string_view text, Color color, Point centre) {
    const Point size = rl.get_text_size(text, "play-24");
    rl.render_text("play-24", text, color, {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f});
}

// One backpack group's row with its top at yr.
void render_backpack_row(renderer::RlBackend& rl, const CardGroup& group, Point origin, float yr, bool hovered) {
    const common::model::Card& card = group.first.card;
    const Color rarity = color::rarity_color(card.rarity);
    // The row's box begins 4 pixels below yr, so its outline does not touch the rows next to it;
    // hover only changes the fill, while the outline always shows the rarity.
    const Rect box{origin.x + 20, yr + 4, 292, 56};
    DrawRectangleRounded(box.to_rectangle(), 4.0f / 56.0f, kSegments, hovered ? kRowFaceHovered : kRowFace);
    DrawRectangleRoundedLinesEx(box.to_rectangle(), 4.0f / 56.0f, kSegments, kOutlineThickness, rarity);
    render_centred(rl, fmt::format("T{}", card.tier.value), kInk, {origin.x + 32, yr + 16});
    render_centred(rl, std::to_string(card.get_quality_attack()), kAttack, {origin.x + 64, yr + 16});
    render_centred(rl, std::to_string(card.get_quality_debuff()), kDebuff, {origin.x + 96, yr + 16});
    // Tier, attack and debuff are centred on the upper line at x+32, +64 and +96; the count sits
    // at the right end of the lower line.
    render_centred(rl, fmt::format("x{}", group.count), kInk, {origin.x + 284, yr + 32});
    const std::string name = card.get_name();
    const Point size = rl.get_text_size(name, "play-24");
    // The name starts at x+48 and is centred on yr+48, whatever the height of its text.
    rl.render_text("play-24", name, rarity, {origin.x + 48, yr + 48 - size.y * 0.5f});
}

}  // namespace

PanelSelection<card::RenderCraftItem> App::render_player_inventory_items(float x, float y, float height) {
    auto& rl = renderer::rl();
    // The lock is held for the whole panel, including the fly-in animation, because each of those
    // steps reads or changes the inventory.
    std::lock_guard lock(inventory_mutex_);
    if (!inventory_) return std::monostate{};
    PlayerLocalInventory& local = *inventory_;

    const Rect bounds{x, y, kPanelWidth, height};
    const renderer::ScrollPanelResult panel = renderer::gui_render_scroll_panel(
        kItemsPanel, {}, bounds, {0, 0, kPanelContentWidth, items_content_height(height, local.items.vec.size())});
    draw_panel_outline(bounds);
    rl.begin_scissor_mode(panel.view);
    ClearBackground(kItemsGround);
    // The origin moves with the scroll offset, so every cell and hint below scrolls with the
    // content.
    const Point origin = Point{x, y} + panel.scroll;

    const Point mouse = mouse_position();
    const bool pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    Point cell{origin.x + kItemMargin, origin.y + kItemMargin};
    for (const common::model::CraftItemStack& stack : local.items.vec) {
        // The stack carries the item's own record, so an item the catalogue
        // lacks still shows, and can still be sold.
        const card::RenderCraftItem item(get_item_by(stack.item.ty).value_or(stack.item), stack.num);
        // Each cell is drawn with this stack's own count.
        renderer::gui_render_entity(item_cell(item, stack.num), false, false, cell.x, cell.y, kItemCell);
        // Not limited to GUI layer 0: the market takes an item from under its windows.
        if (pressed && renderer::contains({cell.x, cell.y, kItemCell, kItemCell}, mouse)) {
            // A press over a cell replaces whatever item was selected before.
            local.item_selection = Held<card::RenderCraftItem>{item};
        }
        cell = next_item_cell(cell, origin.x);
    }
    if (local.items.vec.empty()) render_hint(rl, "Items will go here", {origin.x + 172, origin.y + 20});
    // Clipping ends here, so the fly-in below can be drawn outside the panel.
    rl.end_scissor_mode();

    // The selection passes through settle_selection every frame, along with whether the left
    // button was released in this frame.
    local.item_selection = settle_selection(std::move(local.item_selection), IsMouseButtonReleased(MOUSE_BUTTON_LEFT));

    if (local.new_item) {
        FlyIn<card::RenderCraftItem>& flying = *local.new_item;
        renderer::gui_render_entity(item_cell(flying.what, flying.what.count), false, false, flying.start.x,
                                    flying.start.y, kItemCell);
        float rotation = 0;
        float scale = 1;
        // Only the position is kept; the rotation and scale the animation computes are thrown away
        // for items.
        flying.animation.tick(flying.start, rotation, scale, GetFrameTime());
        // The item that flies in is dropped once its animation ends, so the next new item can take
        // its place.
        if (flying.animation.is_finished()) local.new_item.reset();
    }
    return local.item_selection;
}

std::optional<card::RenderCard> App::render_player_inventory_cards(float x, float y, float height) {
    auto& rl = renderer::rl();
    // The layer is read once and used for the gold row, the sort buttons and the hover check.
    const std::int32_t layer = rl.gui_layer;
    // The profile arrives with the sign-in, before any screen that shows the
    // gold can open; should it ever lag, the gold row waits for it.
    if (const auto known = profile()) {
        // The gold row starts at the panel's left edge, 50 pixels above its top, and is drawn
        // before the inventory lock is taken.
        renderer::gui_render_entities({renderer::gui::Image{"coin", 32, 32}, renderer::gui::Space{12},
                                       renderer::gui_text(layer, 30, std::to_string(known->gold), WHITE, 0)},
                                      false, false, x, y - kGoldAbove, 30);
    }

    std::lock_guard lock(inventory_mutex_);
    if (!inventory_) return std::nullopt;
    PlayerLocalInventory& local = *inventory_;

    const renderer::GuiRow sort_row =
        renderer::gui_render_entities({renderer::gui_smallest_button(layer, "Q", kSortFace), renderer::gui::Space{12},
                                       renderer::gui_smallest_button(layer, "T", kSortFace), renderer::gui::Space{12},
                                       renderer::gui_smallest_button(layer, "R", kSortFace), renderer::gui::Space{12},
                                       renderer::gui_smallest_button(layer, "N", kSortFace)},
                                      true, false, x + kPanelWidth, y - kSortAbove, 24);
    // The results sit at indices 0, 2, 4 and 6 because the gaps between the buttons take indices
    // 1, 3 and 5.
    if (const auto key = backpack_sort_clicked(sort_row.results[0].clicked(), sort_row.results[2].clicked(),
                                               sort_row.results[4].clicked(), sort_row.results[6].clicked())) {
        // Every sort click flips the first flag, including a click on the key already in use; the
        // third flag keeps the chosen key.
        local.view_flags[0] ^= 1;
        local.view_flags[2] = static_cast<std::uint8_t>(*key);
        local.regroup_cards();
    }
    // Sorted as the view flags say, so a fresh inventory lists its largest groups first.
    if (local.grouped.empty()) local.regroup_cards();

    const Rect bounds{x, y, kPanelWidth, height};
    const renderer::ScrollPanelResult panel = renderer::gui_render_scroll_panel(
        kCardsPanel, {}, bounds, {0, 0, kPanelContentWidth, backpack_content_height(height, local.grouped.size())});
    draw_panel_outline(bounds);
    rl.begin_scissor_mode(panel.view);
    ClearBackground(kCardsGround);
    const Point origin = Point{x, y} + panel.scroll;

    // Applied while the field holds text, also in the frame it is typed.
    const renderer::TextInputResult filter = renderer::gui_render_text_input(
        kCardFilter, {origin.x + kItemMargin, origin.y + kItemMargin, 300, 32}, std::nullopt);
    const bool filtering =
        (filter.state == renderer::gui_state::HoldsText || filter.state == renderer::gui_state::Edited) &&
        !filter.text.empty();

    const Point mouse = mouse_position();
    // Hovering needs the mouse inside the panel's bounds, so a row that extends past the visible
    // area cannot be hovered from outside the panel.
    const bool over_panel = renderer::contains(bounds, mouse);
    const bool pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    // A C typed into the filter, or into any focused field, does not also move a card.
    const bool key_c = IsKeyPressed(KEY_C) && !typing(rl.text_inputs);
    // At most one card moves to the deck per frame, even if the grouping changes during the loop.
    bool moved_to_deck = false;
    float yr = origin.y + kBackpackFirstRow;
    for (const CardGroup& group : local.grouped) {
        // Rows that do not match are skipped without moving yr, so the matching rows close up.
        if (filtering && !passes_card_filter(group.first.card, filter.text)) continue;
        // Only rows that overlap the visible area are drawn, but the hover and key handling below
        // runs for every row that passes the filter.
        const bool visible = yr + kBackpackRowStep >= panel.view.y && yr <= panel.view.y + panel.view.h;
        const bool hovered = over_panel && renderer::contains(backpack_row_hit(origin, yr), mouse);
        if (visible) render_backpack_row(rl, group, origin, yr, hovered);
        // Rows only react when no overlay layer is open.
        if (hovered && layer == 0) {
            rl.cursor_kind = 1;
            // A press starts a selection only when nothing is held, and it takes the group's last
            // id.
            if (pressed && !held(local.card_selection)) {
                const common::model::Id& last = group.ids.back();
                local.card_selection = Held<card::RenderCard>{
                    card::RenderCard(group.first.card, last.text, group.first.tex_name, group.first.name)};
            }
            // The deck gets the card and the server gets the request only if the backpack really
            // held one of that type and rarity.
            if (key_c && !moved_to_deck &&
                local.backpack.remove_by_type(group.first.card.ty, group.first.card.rarity)) {
                const common::model::Id id = common::model::Id::random();
                local.deck.add(id, card::RenderCard(group.first.card, id.text, group.first.tex_name, group.first.name));
                container_->get<network::NetworkManager>()->send(
                    common::protocol::packet::RequestInventoryCardToDeck{group.first.card.ty, group.first.card.rarity});
                moved_to_deck = true;
            }
        }
        yr += kBackpackRowStep;
    }
    if (local.grouped.empty()) render_hint(rl, "Cards will go here", {origin.x + 166, origin.y + 72});
    rl.end_scissor_mode();

    local.card_selection = settle_selection(std::move(local.card_selection), IsMouseButtonReleased(MOUSE_BUTTON_LEFT));
    // The regrouping waits until after the loop, because the loop is still iterating over grouped.
    if (moved_to_deck) local.regroup_cards();

    if (local.new_card) {
        FlyIn<card::RenderCard>& flying = *local.new_card;
        flying.what.position = flying.start;
        card::render_card(rl, flying.what);
        // The animation moves start and changes the card's rotation and scale, and the card is
        // drawn there on the next frame.
        flying.animation.tick(flying.start, flying.what.rotation, flying.what.scale, GetFrameTime());
        if (flying.animation.is_finished()) local.new_card.reset();
    }
    return selected(local.card_selection);
}

}  // namespace client::app
