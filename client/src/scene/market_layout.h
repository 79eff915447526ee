#pragma once

// The market screen's rules apart from drawing: the columns of the lot list,
// what each cell of a lot says, how a header click, paging and a typed price
// change the filter or the offer, and the texts of the windows. Pure
// functions, tested without a window.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "model/card.h"
#include "model/enums.h"
#include "protocol/packet.h"
#include "raylib.h"
#include "render/geometry.h"

namespace client::scene::market {

using renderer::Point;
using renderer::Rect;

inline constexpr std::string_view kGoodsPanel = "market_goods";
inline constexpr std::string_view kSearchField = "market_filter";
inline constexpr std::string_view kPriceField = "sell_price";
inline constexpr std::string_view kBuyWindow = "market_confirm";
inline constexpr std::string_view kSellWindow = "market_confirm_sell";
inline constexpr std::string_view kErrorWindow = "market_error";

inline constexpr std::size_t kPageSize = 100;  // a full page: there may be another
inline constexpr float kListLeft = 840;
inline constexpr float kRowHeight = 32;
inline constexpr float kHeaderHeight = 32;
inline constexpr std::int64_t kMinPrice = 1;
inline constexpr std::int64_t kMaxPrice = 999999;

// ---- The list ------------------------------------------------------------------------------

enum class Column : std::uint8_t { Price, Quantity, Good, PerUnit, Seller };

struct MarketColumn {
    Column column;
    std::string_view title;
    float x = 0;
    float width = 0;
    common::model::MarketSort sort;  // NoSort: a click only flips the direction
};

// Left to right from x = 840.
const std::array<MarketColumn, 5>& market_columns();

// (840, 0.2 H, 0.5 W, 0.7 H): the lot list, and where goods are dropped for sale.
Rect market_bounds(Point screen);

// The whole lot's price per unit, divided in single precision, with two
// decimals ("inf" or "NaN" for a lot of nothing).
std::string per_unit_text(std::int64_t price, std::uint64_t q);

// What the "Good" cell shows for a lot.
struct LotGood {
    std::string name;
    Color color;
    std::optional<std::string> icon;  // "card_icon_<rarity>" for a card
};
using CardLookup = std::function<std::optional<common::model::Card>(std::string_view)>;
using ItemLookup = std::function<std::optional<common::model::CraftItem>(std::string_view)>;
// A card by its catalogue card's display name at the lot's rarity, in the
// rarity's colour; an item by its type as stored, in its tier's colour. A
// type the catalogue lacks shows as stored, in the plain colour.
LotGood lot_good(const common::model::MarketEntry& entry, const CardLookup& cards, const ItemLookup& items);

// ---- The filter ------------------------------------------------------------------------------

// A header click: sort by that column's key, the direction flipped.
void sort_by_column(common::protocol::MarketFilter& filter, common::model::MarketSort sort);
// "next" turns the page only after a full page; "back" only above page 0.
// Each says whether the filter changed.
bool next_page(common::protocol::MarketFilter& filter, std::size_t lots);
bool previous_page(common::protocol::MarketFilter& filter);

// ---- Selling ---------------------------------------------------------------------------------

// A typed price: an optional sign and decimal digits that fit in 64 bits;
// anything else, a lone sign or nothing at all reads as 0.
std::int64_t parse_sell_price(std::string_view text);
// An offer goes out once its duration is chosen and its price is in 1..999999.
bool ready_to_sell(const common::protocol::SellRequestMessage& offer);

// ---- Window texts ----------------------------------------------------------------------------

// "{buy_confirm} Fire Dragon x3?", `confirm` being the translated question.
std::string buy_question(std::string_view confirm, const common::protocol::MarketLot& lot);
// "Selling FireDragon", or "Selling IronOre x 7" for items.
std::string sell_title(const common::protocol::SellRequestMessage& offer);
// The good's type as stored.
std::string_view good_type(const common::model::MarketEntry& entry);

}  // namespace client::scene::market
