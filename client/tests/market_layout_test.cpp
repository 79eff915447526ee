// The market apart from drawing: its columns, what a lot's cells say, how a
// header click and the paging buttons change the filter, how a typed price is
// read and when an offer may go out, and the windows' texts.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "scene/market_layout.h"

namespace market_layout_test {
namespace {

using namespace client::scene::market;
using common::model::MarketSort;
using common::model::Rarity;
using common::model::SortDirection;
using common::protocol::MarketFilter;
using common::protocol::MarketLot;
using common::protocol::SellRequestMessage;
namespace entry = common::model::market_entry;

// Each column's x is the previous x plus its width: 840+200=1040, 1040+150=1190, 1190+300=1490,
// 1490+150=1640. Quantity and Per unit carry NoSort, so clicking their headers has no key of its
// own.
TEST(MarketColumns, LeftToRightFrom840WithTheirSortKeys) {
    const struct {
        Column column;
        const char* title;
        float x;
        float width;
        MarketSort sort;
    } expected[] = {
        {Column::Price, "Price", 840, 200, MarketSort::Price},
        {Column::Quantity, "Quantity", 1040, 150, MarketSort::NoSort},
        {Column::Good, "Good", 1190, 300, MarketSort::Name},
        {Column::PerUnit, "Per unit", 1490, 150, MarketSort::NoSort},
        {Column::Seller, "Seller", 1640, 300, MarketSort::Seller},
    };
    const auto& columns = market_columns();
    // The size is checked with ASSERT so the loop below can never index past the end of expected.
    ASSERT_EQ(columns.size(), std::size(expected));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].column, expected[i].column) << i;
        EXPECT_EQ(columns[i].title, expected[i].title) << i;
        EXPECT_EQ(columns[i].x, expected[i].x) << i;
        EXPECT_EQ(columns[i].width, expected[i].width) << i;
        EXPECT_EQ(columns[i].sort, expected[i].sort) << i;
    }
    // The list bounds are checked for one screen size; their left edge, 840, is where the first
    // column starts.
    EXPECT_EQ(market_bounds({1900, 1000}), (Rect{840, 200, 950, 700}));
}

// per_unit_text divides price by q in single precision and prints two decimals. 100/3 = 33.333…
// gives "33.33", and 200/3 rounds up to "66.67". 16777217 has no exact float, so it prints as
// 16777216. A zero quantity gives "inf", or "NaN" when the price is also 0. A negative price keeps
// its sign, so -3/2 gives "-1.50".
TEST(MarketColumns, PerUnitTextInSinglePrecisionWithTwoDecimals) {
    const struct {
        std::int64_t price;
        std::uint64_t q;
        const char* text;
    } cases[] = {
        {250, 1, "250.00"},
        {100, 3, "33.33"},
        {200, 3, "66.67"},
        {1, 7, "0.14"},
        {16777217, 1, "16777216.00"},  // beyond a float's 24 bits
        {7, 0, "inf"},
        {0, 0, "NaN"},
        {-3, 2, "-1.50"},
    };
    // A failing case names itself as price/q.
    for (const auto& c : cases) EXPECT_EQ(per_unit_text(c.price, c.q), c.text) << c.price << "/" << c.q;
}

// Each lookup answers for one type only and returns nullopt for any other, so the test covers
// found and missing goods of both kinds.
TEST(MarketColumns, GoodCellByCatalogueNameAndColour) {
    const CardLookup cards = [](std::string_view ty) -> std::optional<common::model::Card> {
        if (ty != "FireDragon") return std::nullopt;
        common::model::Card card;
        card.ty = "FireDragon";
        return card;
    };
    const ItemLookup items = [](std::string_view ty) -> std::optional<common::model::CraftItem> {
        if (ty != "SteelBar") return std::nullopt;
        common::model::CraftItem item;
        item.ty = "SteelBar";
        item.tier = {3};
        return item;
    };
    // A known card's stored type "FireDragon" comes back split into "Fire Dragon", with an icon
    // named after its Epic rarity.
    const LotGood dragon = lot_good(entry::Card{"FireDragon", Rarity::Epic}, cards, items);
    EXPECT_EQ(dragon.name, "Fire Dragon");
    EXPECT_EQ(dragon.icon, "card_icon_epic");
    EXPECT_EQ(dragon.color.r, 0xa3);

    const LotGood steel = lot_good(entry::Item{"SteelBar"}, cards, items);
    EXPECT_EQ(steel.name, "SteelBar") << "items show their type as stored";
    EXPECT_EQ(steel.icon, std::nullopt);
    EXPECT_EQ(steel.color.r, 0xa3) << "tier 3";

    // A card type the lookup lacks keeps its raw type as its name, and its Legendary rarity does
    // not change the colour.
    const LotGood ghost = lot_good(entry::Card{"Ghost", Rarity::Legendary}, cards, items);
    EXPECT_EQ(ghost.name, "Ghost");
    EXPECT_EQ(ghost.color.r, 0x39) << "a type the catalogue lacks, in the plain colour";
    EXPECT_EQ(lot_good(entry::Item{"Mystery"}, cards, items).color.r, 0x39);
}

// Each call flips the direction whatever the key. The first Price click turns the default Desc
// into Asc, a second turns it back to Desc, and switching to NoSort flips Desc to Asc again.
TEST(MarketFilterChanges, HeaderClicksSetTheKeyAndFlipTheDirection) {
    MarketFilter filter;  // page 0, NoSort, Desc
    filter.page = 3;
    sort_by_column(filter, MarketSort::Price);
    EXPECT_EQ(filter.sort, MarketSort::Price);
    EXPECT_EQ(filter.dir, SortDirection::Asc);
    sort_by_column(filter, MarketSort::Price);
    EXPECT_EQ(filter.dir, SortDirection::Desc);
    sort_by_column(filter, MarketSort::NoSort);  // "Quantity"
    EXPECT_EQ(filter.sort, MarketSort::NoSort);
    EXPECT_EQ(filter.dir, SortDirection::Asc);
    EXPECT_EQ(filter.page, 3u) << "the page stays";
}

// next_page moves on only when exactly 100 lots came back, so 99 and 101 both leave the page as it
// is. previous_page moves back only from a page above 0. Each returns whether it changed the
// filter.
TEST(MarketFilterChanges, NextOnlyAfterAFullPageBackOnlyAbovePageZero) {
    const struct {
        const char* name;
        std::uint64_t page;
        std::size_t lots;
        bool next_changes;
        bool back_changes;
    } cases[] = {
        {"100 lots on page 0", 0, 100, true, false},
        {"99 lots on page 0", 0, 99, false, false},
        {"none on page 2", 2, 0, false, true},
        {"101 lots (not a page)", 1, 101, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarketFilter forward;
        forward.page = c.page;
        EXPECT_EQ(next_page(forward, c.lots), c.next_changes);
        // The page should grow by one exactly when next_page reported a change, and shrink by one
        // when previous_page did.
        EXPECT_EQ(forward.page, c.page + (c.next_changes ? 1 : 0));
        MarketFilter backward;
        backward.page = c.page;
        EXPECT_EQ(previous_page(backward), c.back_changes);
        EXPECT_EQ(backward.page, c.page - (c.back_changes ? 1 : 0));
    }
}

// Only an optional single sign followed by decimal digits is read. Leading zeros are allowed
// ("007" is 7). Spaces, a second sign, a decimal point, an exponent or a value outside int64 all
// give 0. The int64 limits themselves read exactly, but one past either limit gives 0 rather than
// the limit.
TEST(Selling, PriceTextReadsAsASigned64BitNumberOrZero) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* text;
        std::int64_t price;
    } cases[] = {
        {"250", 250},
        {"+250", 250},
        {"-250", -250},
        {"007", 7},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"+-5", 0},
        {"--5", 0},
        {"12a", 0},
        {" 12", 0},
        {"12 ", 0},
        {"1.5", 0},
        {"1e3", 0},
        {"9223372036854775807", kMax},
        {"9223372036854775808", 0},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", 0},
        {"99999999999999999999999", 0},
    };
    // The text is quoted in the failure message so that the empty and space cases can be told
    // apart.
    for (const auto& c : cases) EXPECT_EQ(parse_sell_price(c.text), c.price) << '"' << c.text << '"';
}

// An offer is ready only with a nonzero duration and a price from 1 to 999999. A price of 0, -5 or
// 1000000 fails, and so do 0 hours.
TEST(Selling, AnOfferGoesOutWithADurationAndAPriceFrom1To999999) {
    const struct {
        std::int64_t price;
        std::uint64_t hours;
        bool ready;
    } cases[] = {
        {250, 12, true}, {250, 0, false},    {1, 6, true},         {0, 6, false},
        {-5, 6, false},  {999999, 24, true}, {1000000, 24, false},
    };
    for (const auto& c : cases) {
        // The fields are in order: entry, price, quantity, hours.
        const SellRequestMessage offer{entry::Card{"Wolf", Rarity::Normal}, c.price, 1, c.hours};
        EXPECT_EQ(ready_to_sell(offer), c.ready) << c.price << " " << c.hours;
    }
}

// buy_question puts the given verb before the spaced name and "x" with the count, for cards and
// items alike. sell_title keeps the stored type; the quantity-1 card gets no count, while the
// 7-ore item gets " x 7".
TEST(MarketTexts, BuyQuestionAndSellTitles) {
    MarketLot lot;
    lot.entry = entry::Card{"FireDragon", Rarity::Rare};
    lot.q = 1;
    EXPECT_EQ(buy_question("Buy", lot), "Buy Fire Dragon x1?");
    lot.entry = entry::Item{"IronOre"};
    lot.q = 7;
    EXPECT_EQ(buy_question("Buy", lot), "Buy Iron Ore x7?");

    EXPECT_EQ(sell_title({entry::Card{"FireDragon", Rarity::Rare}, 0, 1, 0}), "Selling FireDragon");
    EXPECT_EQ(sell_title({entry::Item{"IronOre"}, 0, 7, 0}), "Selling IronOre x 7");
}

}  // namespace
}  // namespace market_layout_test
