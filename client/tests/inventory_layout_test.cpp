// The inventory page apart from drawing: which cards the craft list offers
// and which of them can be crafted, where the craft list and the deck's cards
// go at different screen widths, the deck title, the upgrade window's amount
// buttons and chance text, and the backpack panel's sort buttons and filter.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/inventory_panels.h"
#include "scene/inventory/inventory_layout.h"
#include "scene/inventory/upgrade_rules.h"

namespace inventory_layout_test {
namespace {

using namespace client::scene::inventory;
using common::model::Card;
using common::model::CraftItem;
using common::model::CraftItemCollection;
using common::model::Rarity;
using common::model::Recipe;

// Only type, listed flag and recipe are set; name stays default, which the filter test relies on
// until it sets a name.
Card card_of(std::string ty, bool listed = true, std::optional<Recipe> recipe = std::nullopt) {
    Card card;
    card.ty = std::move(ty);
    card.listed = listed;
    card.recipe = std::move(recipe);
    return card;
}

// Each pair is added as its own stack, so a type can appear twice; the craftable cases show that
// is_craftable sums such stacks.
CraftItemCollection holding(std::initializer_list<std::pair<const char*, std::uint64_t>> stacks) {
    CraftItemCollection items;
    for (const auto& [ty, count] : stacks) {
        CraftItem item;
        item.ty = ty;
        items.add({item, count});
    }
    return items;
}

// Drops the unlisted card and the one typed Penalty, keeps the rest in their given order, and the
// set of ids has 3 members, so no two shown cards share an id.
TEST(CraftList, ListedCardsButThePenaltyInCatalogueOrderEachWithItsOwnId) {
    const std::vector<client::card::RenderCard> list =
        craft_list({card_of("Wolf"), card_of("Penalty"), card_of("Hidden", false), card_of("Archer"), card_of("Bat")});
    std::vector<std::string> types;
    std::set<std::string> ids;
    for (const auto& shown : list) {
        types.push_back(shown.card.ty);
        ids.insert(shown.id);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"Wolf", "Archer", "Bat"}));
    EXPECT_EQ(ids.size(), 3u);
}

// A card without a recipe is never craftable, even with items held, while an empty recipe is
// craftable with nothing held at all.
TEST(CraftList, CraftableWhenEveryListedItemIsHeldInQuantity) {
    const Recipe iron_and_wood{{{"Iron", 3}, {"Wood", 1}}};
    const struct {
        const char* name;
        std::optional<Recipe> recipe;
        CraftItemCollection items;
        bool craftable;
    } cases[] = {
        {"no recipe", std::nullopt, holding({{"Iron", 9}}), false},
        {"empty recipe, no items at all", Recipe{}, {}, true},
        {"recipe, no items at all", iron_and_wood, {}, false},
        {"exactly enough", iron_and_wood, holding({{"Iron", 3}, {"Wood", 1}}), true},
        {"more than enough", iron_and_wood, holding({{"Wood", 5}, {"Iron", 7}, {"Gold", 1}}), true},
        {"one short of one item", iron_and_wood, holding({{"Iron", 2}, {"Wood", 1}}), false},
        {"one item missing", iron_and_wood, holding({{"Iron", 3}}), false},
        {"two stacks of one type count as one", iron_and_wood, holding({{"Iron", 2}, {"Wood", 1}, {"Iron", 1}}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_craftable(card_of("Knight", true, c.recipe), c.items), c.craftable) << c.name;
    }
}

// Rows are 204 pixels apart (354 to 558) and each centre sits 98 below its row's top. With 12
// cards the twelfth starts a row at 460 and last_row_y is that row's top; with 11 the wrap after
// the eleventh also lands the cursor at 460; with none it stays at the start, 256.
TEST(CraftList, RowsOf136PixelStepsWrapNearTheRightEdge) {
    // From x = 472, a card reaching within 200 px of the edge ends its row.
    const CraftLayout wide = craft_layout(12, {472, 256}, 1900);
    ASSERT_EQ(wide.centres.size(), 12u);
    EXPECT_EQ(wide.centres[0], (Point{472, 354}));  // 98 below the row's top: a 196-tall card
    EXPECT_EQ(wide.centres[9], (Point{472 + 9 * 136, 354}));
    EXPECT_EQ(wide.centres[10], (Point{472 + 10 * 136, 354}));  // its right edge at 1896
    EXPECT_EQ(wide.centres[11], (Point{472, 558}));             // x + 200 >= 1900 after the eleventh
    EXPECT_EQ(wide.last_row_y, 460);

    const CraftLayout exact = craft_layout(11, {472, 256}, 1900);
    EXPECT_EQ(exact.last_row_y, 460) << "a full last row moves the cursor to an empty one";

    const CraftLayout none = craft_layout(0, {472, 256}, 1900);
    EXPECT_TRUE(none.centres.empty());
    EXPECT_EQ(none.last_row_y, 256);
}

// The first slot is the same at every width: with the top at 1000 it lies 156.8 below, half of a
// 313.6-tall card, and columns step 212.8 and rows 329.6, so only the number per row depends on
// the width.
TEST(DeckSlots, RowsFromTheDecksLeftEdgeWrappingAtTheScreenWidth) {
    const struct {
        float width;
        std::size_t per_row;
    } cases[] = {{1336, 4}, {1900, 7}, {2560, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<Point> slots = deck_slots(32, 1000, c.width);
        ASSERT_EQ(slots.size(), 32u);
        EXPECT_FLOAT_EQ(slots[0].x, 518.4f);
        EXPECT_FLOAT_EQ(slots[0].y, 1156.8f);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::size_t row = i / c.per_row;
            const std::size_t column = i % c.per_row;
            EXPECT_NEAR(slots[i].x, 518.4f + 212.8f * static_cast<float>(column), 0.01f) << i;
            EXPECT_NEAR(slots[i].y, 1156.8f + 329.6f * static_cast<float>(row), 0.01f) << i;
            // Every card lies inside the screen and the deck area.
            const Rect rect = deck_card_rect(slots[i]);
            EXPECT_LT(rect.x + rect.w, c.width) << i;
            EXPECT_GE(rect.x, deck_area(1000, c.width).x) << i;
        }
    }
}

// The rect is centred on the slot: 518.4 minus half of 204.8 gives 416, and 1156.8 minus half of
// 313.6 gives 1000. The upgrade icon covers 32 pixels from the top-left corner inclusive, so 33 on
// either axis is outside.
TEST(DeckSlots, CardRectAndUpgradeCorner) {
    const Rect rect = deck_card_rect({518.4f, 1156.8f});
    EXPECT_NEAR(rect.x, 416, 1e-3);
    EXPECT_NEAR(rect.y, 1000, 1e-3);
    EXPECT_NEAR(rect.w, 204.8, 1e-3);
    EXPECT_NEAR(rect.h, 313.6, 1e-3);
    EXPECT_TRUE(in_upgrade_icon(rect, {rect.x + 32, rect.y + 32}));
    EXPECT_FALSE(in_upgrade_icon(rect, {rect.x + 33, rect.y + 10}));
    EXPECT_FALSE(in_upgrade_icon(rect, {rect.x + 10, rect.y + 33}));
}

// The whole catalogue's 96 craft cards on the default 1336-pixel screen put the
// deck's cards at 3908, and its 8 rows of 4 end near 6545: a fixed 4500-pixel
// page would leave 24 of a full deck's cards beyond the scroll bar.
TEST(InventoryPage, TallEnoughForTheLastDeckRowAndTheBackpack) {
    // The cases expect 4500 where everything fits, and otherwise the bottom of the lower of the
    // backpack panel (1318.4 below the deck cards' top) and the last deck row (156.8 to the first
    // centre, 329.6 a row, 156.8 half a card), plus 32.
    const struct {
        std::size_t craft_cards, deck_cards;
        float width;
        float height;
    } cases[] = {
        {36, 4, 1920, 4500},                                       // everything fits the usual page
        {96, 0, 1336, 3908 + 1318.4f + 32},                        // an empty deck: the backpack panel's end
        {96, 32, 1336, 3908 + 156.8f + 7 * 329.6f + 156.8f + 32},  // the last of 8 rows
        {96, 32, 2560, 4500},                                      // 15 craft and 10 deck cards a row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.craft_cards << " craft cards, " << c.deck_cards << " in the deck, " << c.width << " wide");
        // Besides the formula, each deck card's bottom is checked against the page, with the
        // cards' top worked out the way the scene test's unscrolled_cards_top does it.
        EXPECT_NEAR(page_height(c.craft_cards, c.deck_cards, c.width), c.height, 0.01f);
        // The last deck card's bottom is on the page.
        const Point start{kPageMargin + kCraftListLeft, kPageMargin + 2 * kSectionStep};
        const float top =
            craft_layout(c.craft_cards, start, c.width).last_row_y + kDeckTitleBelowCraft + kDeckCardsBelowTitle;
        for (const Point slot : deck_slots(c.deck_cards, top, c.width)) {
            const Rect card = deck_card_rect(slot);
            EXPECT_LE(card.y + card.h, page_height(c.craft_cards, c.deck_cards, c.width));
        }
    }
}

// The text always reads "Deck n/32"; the red channel is 0x39 only for exactly 32 cards, so a deck
// over 32, like one under, gets the 0xc2 title.
TEST(DeckTitle, RedUnlessTheDeckIsFull) {
    const DeckTitle full = deck_title(32);
    EXPECT_EQ(full.text, "Deck 32/32");
    EXPECT_EQ(full.color.r, 0x39);
    for (const std::size_t n : {0, 31, 33}) {
        const DeckTitle short_of = deck_title(n);
        EXPECT_EQ(short_of.text, "Deck " + std::to_string(n) + "/32");
        EXPECT_EQ(short_of.color.r, 0xc2) << n;
    }
}

// upgrade_amount_after clamps at 0 below and at the int64 maximum above: kMax - 10 plus 1000 gives
// kMax rather than wrapping to a negative amount.
TEST(UpgradeRules, AmountStepsNeverGoBelowZeroNorWrap) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t amount;
        std::int64_t delta;
        std::int64_t after;
    } cases[] = {
        {30, -50, 0},    {1000, -1000, 0}, {0, 1000, 1000},         {0, -1000, 0},
        {120, -100, 20}, {70, 50, 120},    {kMax - 10, 1000, kMax},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upgrade_amount_after(c.amount, c.delta), c.after) << c.amount << " " << c.delta;
    }
    // The scene test picks amount buttons by this order, so index 2 is -50 and index 5 is +1k.
    std::vector<std::string> labels;
    for (const AmountStep& step : kAmountSteps) labels.emplace_back(step.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"-1k", "-100", "-50", "+50", "+100", "+1k"}));
}

// next_rarity stays at Legendary; chance_text drops trailing zeros, keeps the float's full digits
// for 100/3, and writes 1e-5 as a plain decimal, not in exponent form.
TEST(UpgradeRules, PreviewRarityAndChanceText) {
    EXPECT_EQ(next_rarity(Rarity::Normal), Rarity::Rare);
    EXPECT_EQ(next_rarity(Rarity::Rare), Rarity::Epic);
    EXPECT_EQ(next_rarity(Rarity::Epic), Rarity::Legendary);
    EXPECT_EQ(next_rarity(Rarity::Legendary), Rarity::Legendary);

    EXPECT_EQ(chance_text(0.0f), "0");
    EXPECT_EQ(chance_text(42.0f), "42");
    EXPECT_EQ(chance_text(12.5f), "12.5");
    EXPECT_EQ(chance_text(100.0f / 3.0f), "33.333332");
    EXPECT_EQ(chance_text(1e-5f), "0.00001");
}

// Each argument flags one sort button as clicked; when several are set, the later argument wins,
// so Name beats Rarity, Rarity beats Tier and Tier beats Quantity, and none set gives nullopt.
TEST(BackpackPanel, NamePrecedesRarityTierAndQuantity) {
    using client::app::backpack_sort_clicked;
    using client::app::InventorySort;
    EXPECT_EQ(backpack_sort_clicked(false, false, false, false), std::nullopt);
    EXPECT_EQ(backpack_sort_clicked(true, false, false, false), InventorySort::Quantity);
    EXPECT_EQ(backpack_sort_clicked(true, true, false, false), InventorySort::Tier);
    EXPECT_EQ(backpack_sort_clicked(true, true, true, false), InventorySort::Rarity);
    EXPECT_EQ(backpack_sort_clicked(true, true, true, true), InventorySort::Name);
}

// Matching ignores case and searches the display name. With no name set, "K KN" matches and
// "blackknight" does not, so the displayed form of "BlackKnight" has a space; once a name is set,
// the type is no longer searched.
TEST(BackpackPanel, FilterMatchesTheDisplayNameInAnyCase) {
    Card knight = card_of("BlackKnight");
    EXPECT_TRUE(client::app::passes_card_filter(knight, "knight"));
    EXPECT_TRUE(client::app::passes_card_filter(knight, "K KN"));
    EXPECT_FALSE(client::app::passes_card_filter(knight, "blackknight")) << "the name has a space";
    knight.name = "Sir Lancel";
    EXPECT_FALSE(client::app::passes_card_filter(knight, "black"));
    EXPECT_TRUE(client::app::passes_card_filter(knight, "LANCE"));
}

// Cells step 76 across and wrap to x 116 after four, 76 lower. 20 items need 5 rows, 5 * 84 + 96 =
// 516, so the 600-pixel panel height wins; 21 items need 6 rows, 6 * 84 + 96 = 600, above the
// 400-pixel panel; 60 backpack rows need 60 * 76 + 96 = 4656.
TEST(ItemsPanel, FourCellsARowAndContentAtLeastThePanel) {
    using client::app::next_item_cell;
    Point cell{116, 216};  // origin (100, 200) + 16
    std::vector<Point> cells{cell};
    for (int i = 0; i < 5; ++i) cells.push_back(cell = next_item_cell(cell, 100));
    EXPECT_EQ(cells, (std::vector<Point>{{116, 216}, {192, 216}, {268, 216}, {344, 216}, {116, 292}, {192, 292}}));

    EXPECT_EQ(client::app::items_content_height(600, 20), 600);
    EXPECT_EQ(client::app::items_content_height(400, 21), 6 * 84 + 96);
    EXPECT_EQ(client::app::backpack_content_height(1318.4f, 60), 60 * 76 + 96);
}

}  // namespace
}  // namespace inventory_layout_test
