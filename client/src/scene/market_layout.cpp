/*
 * Turns market state into the list's layout and cell texts, and turns header clicks, paging and
 * typed prices into edits of the MarketFilter or sell offer passed in by reference. Apart from the
 * column table built on first use, nothing is kept between calls.
 */
#include "scene/market_layout.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "app/overlays.h"
#include "model/words.h"
#include "render/color.h"

namespace client::scene::market {

namespace {

using common::model::MarketSort;
using common::model::SortDirection;
namespace entry = common::model::market_entry;

constexpr Color kPlain{0x39, 0x39, 0x42, 255};

}  // namespace

const std::array<MarketColumn, 5>& market_columns() {
    // Each x is the previous x plus its width, so the columns start at 840, 1040, 1190, 1490 and
    // 1640.
    static const std::array<MarketColumn, 5> columns{{
        {Column::Price, "Price", kListLeft, 200, MarketSort::Price},
        {Column::Quantity, "Quantity", kListLeft + 200, 150, MarketSort::NoSort},
        {Column::Good, "Good", kListLeft + 350, 300, MarketSort::Name},
        {Column::PerUnit, "Per unit", kListLeft + 650, 150, MarketSort::NoSort},
        {Column::Seller, "Seller", kListLeft + 800, 300, MarketSort::Seller},
    }};
    return columns;
}

Rect market_bounds(Point screen) { return {kListLeft, 0.2f * screen.y, 0.5f * screen.x, 0.7f * screen.y}; }

std::string per_unit_text(std::int64_t price, std::uint64_t q) {
    // Division is in float, so price 1000 with q 3 gives "333.33"; q 0 gives infinity, printed as
    // "inf", and 0 over 0 gives NaN, caught on the next line.
    const float each = static_cast<float>(price) / static_cast<float>(q);
    if (std::isnan(each)) return "NaN";
    return fmt::format("{:.2f}", each);
}

LotGood lot_good(const common::model::MarketEntry& good, const CardLookup& cards, const ItemLookup& items) {
    if (const auto* card = std::get_if<entry::Card>(&good)) {
        const std::string icon = fmt::format("card_icon_{}", common::model::rarity_text(card->rarity));
        auto found = cards(card->ty);
        if (!found) return {card->ty, kPlain, icon};
        // The lot's rarity is written onto the looked-up copy before its name is asked for.
        found->rarity = card->rarity;
        return {found->get_name(), color::rarity_color(card->rarity), icon};
    }
    const auto& item = std::get<entry::Item>(good);
    const auto found = items(item.ty);
    return {item.ty, found ? app::overlay::tier_quality_color(found->tier) : kPlain, std::nullopt};
}

void sort_by_column(common::protocol::MarketFilter& filter, MarketSort sort) {
    filter.sort = sort;
    // The direction flips on every click, even on a newly chosen column, and a NoSort column
    // writes NoSort into the filter; the page number is left as it was.
    filter.dir = filter.dir == SortDirection::Desc ? SortDirection::Asc : SortDirection::Desc;
}

bool next_page(common::protocol::MarketFilter& filter, std::size_t lots) {
    // Exactly 100 lots means another page may follow; 99 means this was the last one.
    if (lots != kPageSize) return false;
    filter.page += 1;
    return true;
}

bool previous_page(common::protocol::MarketFilter& filter) {
    if (filter.page == 0) return false;
    filter.page -= 1;
    return true;
}

std::int64_t parse_sell_price(std::string_view text) {
    // from_chars takes a leading '-' but not '+'; after a '+' only digits may follow.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check, "+-5" would reach from_chars and read as -5.
        if (!text.empty() && text.front() == '-') return 0;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // No digits, an int64 overflow or trailing text such as "12a" all give 0; "-7" passes here and
    // is stopped later by ready_to_sell.
    if (error != std::errc{} || end != text.data() + text.size()) return 0;
    return value;
}

bool ready_to_sell(const common::protocol::SellRequestMessage& offer) {
    // An interval of 0 means no duration has been chosen yet; a price that read as 0 also blocks
    // sending.
    return offer.interval_hours != 0 && offer.price >= kMinPrice && offer.price <= kMaxPrice;
}

std::string_view good_type(const common::model::MarketEntry& good) {
    if (const auto* card = std::get_if<entry::Card>(&good)) return card->ty;
    return std::get<entry::Item>(good).ty;
}

std::string buy_question(std::string_view confirm, const common::protocol::MarketLot& lot) {
    return fmt::format("{} {} x{}?", confirm, common::model::to_title_case(good_type(lot.entry)), lot.q);
}

std::string sell_title(const common::protocol::SellRequestMessage& offer) {
    if (std::holds_alternative<entry::Card>(offer.entry)) return fmt::format("Selling {}", good_type(offer.entry));
    return fmt::format("Selling {} x {}", good_type(offer.entry), offer.q);
}

}  // namespace client::scene::market
