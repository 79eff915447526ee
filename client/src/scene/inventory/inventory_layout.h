#pragma once

// Where the inventory page puts things, apart from drawing them: the craft
// list and the rule that makes a card craftable, the deck's card slots, the
// drop areas, the deck title, and the three windows' rectangles. Pure
// functions of the catalogue, the items held and the screen size.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "card/render_card.h"
#include "model/card.h"
#include "model/collections.h"
#include "raylib.h"
#include "render/geometry.h"

namespace client::scene::inventory {

using renderer::Point;
using renderer::Rect;

inline constexpr std::string_view kMainPanel = "inventory_main";
inline constexpr std::string_view kUpgradeWindow = "inventory_upgrade_card";
inline constexpr std::string_view kClearDeckWindow = "confirm_clear_deck";
inline constexpr std::string_view kCraftWindow = "craft_window";

inline constexpr float kPageHeight = 4500;
inline constexpr float kPageMargin = 32;      // the page's content starts this far in
inline constexpr float kSectionStep = 96;     // back button to "Craft", "Craft" to its panels
inline constexpr float kCraftListLeft = 440;  // from the page's left margin
inline constexpr float kDeckTitleBelowCraft = 270;
inline constexpr float kDeckButtonsBelowTitle = 98;
inline constexpr float kDeckCardsBelowTitle = 150;
inline constexpr float kDeckLeft = 416;
inline constexpr float kBackpackLeft = 32;
inline constexpr float kDropHeight = 1318.4f;  // of the deck area and the backpack panel
inline constexpr float kDeckCardScale = 0.8f;
inline constexpr float kCraftCardScale = 0.5f;
inline constexpr float kUpgradeIcon = 32;

// Whether two rectangles share any point: cards wholly outside the page's
// view are not drawn at all.
bool overlaps(Rect a, Rect b);

// ---- Craft list ------------------------------------------------------------------------

// Every listed card type but the penalty, in catalogue order, each as a new
// card on screen with a fresh random Id.
std::vector<card::RenderCard> craft_list(const std::vector<common::model::Card>& catalogue);

// A card can be crafted when it has a recipe and the player holds every item
// type the recipe lists in at least the listed quantity (an empty recipe needs nothing).
bool is_craftable(const common::model::Card& card, const common::model::CraftItemCollection& items);

struct CraftLayout {
    std::vector<Point> centres;  // of the cards, at scale 0.5, in list order
    float last_row_y = 0;        // the row cursor once every card is placed
};
// The craft list laid out from `start` (the left card centre's x, the top of
// the first row): 136 pixels apart, a new row 204 lower once a card reaches
// within 200 pixels of the screen's right edge.
CraftLayout craft_layout(std::size_t count, Point start, float screen_w);

// ---- Deck ----------------------------------------------------------------------------------

// Centres of `count` deck cards at scale 0.8 below `top`: 212.8 pixels apart
// from x 518.4, a new row 329.6 lower when the next would reach the screen's edge.
std::vector<Point> deck_slots(std::size_t count, float top, float screen_w);
// The rectangle a deck card covers at scale 0.8 around its slot centre.
Rect deck_card_rect(Point centre);
// Its top-left 32 x 32 corner, which opens the upgrade window.
Rect upgrade_icon_rect(Rect card);
bool in_upgrade_icon(Rect card, Point mouse);

// Where backpack cards are dropped into the deck, and deck cards into the backpack.
Rect deck_area(float top, float screen_w);
Rect backpack_drop_area(float top);

struct DeckTitle {
    std::string text;
    Color color;
};
// "Deck n/32", red unless the deck holds exactly 32 cards.
DeckTitle deck_title(std::size_t cards);

// ---- The page ------------------------------------------------------------------------

// How tall the scrolling page is: 4500 pixels, or more when a narrow screen
// stacks the craft list, the deck's rows or the backpack panel lower, so that
// every card stays within reach of the scroll bar.
float page_height(std::size_t craft_cards, std::size_t deck_cards, float screen_w);

// ---- Windows ---------------------------------------------------------------------------

Rect upgrade_window_rect(Point screen);
Rect clear_deck_window_rect(Point screen);
Rect craft_window_rect(Point screen);

}  // namespace client::scene::inventory
