/*
 * Computes the inventory page's geometry and the craft rule from counts, screen width and
 * catalogue data, with no state of their own. craft_layout and deck_slots place cards left to
 * right and start a new row near the screen edge. page_height runs both again with the scroll at
 * zero, so the scroll panel's height matches where the scene draws the craft list, the deck and
 * the backpack panel.
 */
#include "scene/inventory/inventory_layout.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/local_inventory.h"
#include "card/card_face.h"
#include "model/id.h"
#include "render/color.h"
#include "render/gui_layout.h"

namespace client::scene::inventory {

namespace {

constexpr float kCraftStep = 136;
constexpr float kCraftRowStep = 204;
constexpr float kCraftRightMargin = 200;
constexpr float kFirstSlotX = 518.4f;
constexpr float kSlotStep = 212.8f;
constexpr float kSlotRowStep = 329.6f;
constexpr float kFirstSlotBelowTop = 156.8f;
constexpr float kDeckAreaRightTrim = 400;
constexpr float kBackpackDropWidth = 352;

}  // namespace

// Edges count as inside: {0,0,10,10} and {10,0,5,5} only touch, yet they overlap, so a card whose
// edge meets the view's edge is still drawn.
bool overlaps(Rect a, Rect b) { return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h; }

std::vector<card::RenderCard> craft_list(const std::vector<common::model::Card>& catalogue) {
    std::vector<card::RenderCard> list;
    for (const common::model::Card& card : catalogue) {
        if (!card.listed || card.ty == common::model::kPenaltyCardType) continue;
        // The scene builds this list once and keeps it, so each entry keeps its random Id across
        // frames.
        list.push_back(card::RenderCard::of(card, common::model::Id::random().text));
    }
    return list;
}

bool is_craftable(const common::model::Card& card, const common::model::CraftItemCollection& items) {
    // A card with no recipe is never craftable, even though an empty ingredient list passes the
    // loop.
    if (!card.recipe) return false;
    for (const auto& [ty, needed] : card.recipe->ingredients) {
        if (items.quantity(ty) < needed) return false;
    }
    return true;
}

CraftLayout craft_layout(std::size_t count, Point start, float screen_w) {
    CraftLayout layout{{}, start.y};
    float x = start.x;
    for (std::size_t i = 0; i < count; ++i) {
        layout.centres.push_back({x, layout.last_row_y + kCraftCardScale * card::kFaceHeight * 0.5f});
        // The wrap test runs after the card is placed. From x 472 on a 1000-wide screen, cards sit
        // at 472, 608, 744 and 880, and since 880 + 200 ≥ 1000 the next card starts a new row.
        // When the last card itself wraps, last_row_y already points at an empty row below it.
        if (x + kCraftRightMargin >= screen_w) {
            x = start.x;
            layout.last_row_y += kCraftRowStep;
        } else {
            x += kCraftStep;
        }
    }
    return layout;
}

std::vector<Point> deck_slots(std::size_t count, float top, float screen_w) {
    std::vector<Point> slots;
    slots.reserve(count);
    Point centre{kFirstSlotX, top + kFirstSlotBelowTop};
    for (std::size_t i = 0; i < count; ++i) {
        slots.push_back(centre);
        // A new row starts when the next centre would land at or past the screen width. On 1280
        // pixels the centres are 518.4, 731.2, 944 and 1156.8, and 1369.6 ≥ 1280 then wraps.
        centre = screen_w <= centre.x + kSlotStep ? Point{kFirstSlotX, centre.y + kSlotRowStep}
                                                  : Point{centre.x + kSlotStep, centre.y};
    }
    return slots;
}

Rect deck_card_rect(Point centre) {
    const float w = card::kFaceWidth * kDeckCardScale;
    const float h = card::kFaceHeight * kDeckCardScale;
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

Rect upgrade_icon_rect(Rect card) { return {card.x, card.y, kUpgradeIcon, kUpgradeIcon}; }

bool in_upgrade_icon(Rect card, Point mouse) {
    // Only the upper bounds are tested, because the scene calls this only when the mouse is
    // already inside the card.
    return mouse.x <= card.x + kUpgradeIcon && mouse.y <= card.y + kUpgradeIcon;
}

Rect deck_area(float top, float screen_w) { return {kDeckLeft, top, screen_w - kDeckAreaRightTrim, kDropHeight}; }

Rect backpack_drop_area(float top) { return {kBackpackLeft, top, kBackpackDropWidth, kDropHeight}; }

DeckTitle deck_title(std::size_t cards) {
    const bool full = cards == app::PlayerLocalInventory::kDeckSize;
    return {fmt::format("Deck {}/{}", cards, app::PlayerLocalInventory::kDeckSize),
            color::from_hex(full ? "#393942" : "#c23f10")};
}

float page_height(std::size_t craft_cards, std::size_t deck_cards, float screen_w) {
    const Point craft_start{kPageMargin + kCraftListLeft, kPageMargin + 2 * kSectionStep};
    const float cards_top =
        craft_layout(craft_cards, craft_start, screen_w).last_row_y + kDeckTitleBelowCraft + kDeckCardsBelowTitle;
    // The backpack panel and the deck area both end kDropHeight below the cards' top, and a long
    // deck can reach lower still.
    float bottom = cards_top + kDropHeight;
    const std::vector<Point> slots = deck_slots(deck_cards, cards_top, screen_w);
    if (!slots.empty()) {
        const Rect last = deck_card_rect(slots.back());
        bottom = std::max(bottom, last.y + last.h);
    }
    return std::max(kPageHeight, bottom + kPageMargin);
}

Rect upgrade_window_rect(Point screen) { return {screen.x / 2 - 350, screen.y / 2 - 365, 700, 730}; }
Rect clear_deck_window_rect(Point screen) { return {screen.x / 2 - 150, screen.y / 2 - 60, 300, 120}; }
Rect craft_window_rect(Point screen) { return {screen.x / 2 - 300, screen.y / 2 - 350, 600, 700}; }

}  // namespace client::scene::inventory
