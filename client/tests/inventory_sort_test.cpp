// The backpack's groups and the orders the inventory screens put cards in:
// grouping by type and rarity, the four sort keys in both directions with
// ties kept in grouping order, and the deck's sort buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/local_inventory.h"
#include "model/id.h"

namespace inventory_sort_test {
namespace {

using client::app::InventorySort;
using client::app::PlayerLocalInventory;
using client::card::RenderCard;
using common::model::Card;
using common::model::Rarity;

// Builds a Card from only the fields the sort keys read. Tier defaults to 0 and name to none, so
// the grouping test needs only type and rarity. The tier is brace-wrapped into its field type.
Card card(std::string ty, Rarity rarity, std::int16_t tier = 0, std::optional<std::string> name = std::nullopt) {
    Card c;
    c.ty = std::move(ty);
    c.rarity = rarity;
    c.tier = {tier};
    c.name = std::move(name);
    return c;
}

// A backpack of `copies` cards per entry, each under its own Id.
PlayerLocalInventory backpack_of(const std::vector<std::pair<Card, int>>& entries) {
    // Each copy of an entry is added separately, so a backpack entry of 3 copies becomes three map
    // members that the grouping must fold back into one group.
    PlayerLocalInventory local;
    // Serials start at 0, giving ids id100, id101 and so on. The text stays the same length up to
    // id999, so the ids sort as text in creation order for up to 900 cards.
    int serial = 0;
    for (const auto& [c, copies] : entries) {
        for (int i = 0; i < copies; ++i) {
            // Ids in entry order, so map order (and the grouping's order) is entry order.
            const common::model::Id id = common::model::Id::of("id" + std::to_string(100 + serial++));
            local.backpack.add(id, RenderCard::of(c, id.text));
        }
    }
    return local;
}

// Renders each group as type, rarity text, "x" and the count, for example "Wolf/rarex3". One
// string comparison then checks both the order and the size of every group.
std::vector<std::string> group_labels(const PlayerLocalInventory& local) {
    std::vector<std::string> labels;
    for (const auto& group : local.grouped) {
        labels.push_back(group.first.card.ty + "/" + std::string(common::model::rarity_text(group.first.card.rarity)) +
                         "x" + std::to_string(group.count));
    }
    return labels;
}

// Wolf appears at two rarities, so it must split into two groups. That gives three groups holding
// 3 + 1 + 2 = 6 members, and every id in a group must point at a card of that group's type and
// rarity.
TEST(BackpackGroups, OneGroupPerTypeAndRarityWithEveryMembersId) {
    PlayerLocalInventory local = backpack_of(
        {{card("Wolf", Rarity::Rare), 3}, {card("Wolf", Rarity::Epic), 1}, {card("Archer", Rarity::Normal), 2}});
    const std::vector<client::app::CardGroup> groups = client::app::group_cards(local.backpack);
    ASSERT_EQ(groups.size(), 3u);
    std::size_t members = 0;
    for (const auto& group : groups) {
        EXPECT_EQ(group.ids.size(), group.count);
        for (const auto& id : group.ids) {
            EXPECT_EQ(local.backpack.map.at(id).card.ty, group.first.card.ty);
            EXPECT_EQ(local.backpack.map.at(id).card.rarity, group.first.card.rarity);
        }
        members += group.count;
    }
    EXPECT_EQ(members, 6u);
}

// The cases read the byte at flag index 0 as 0 for largest first and 1 for smallest first. They
// read the byte at index 2 as 0 for rarity, 1 for quantity, 2 for tier and 3 for name.
struct SortCase {
    const char* name;
    std::uint8_t direction;  // view flag byte 0
    std::uint8_t key;        // view flag byte 2
    std::vector<std::string> expected;
};

TEST(BackpackGroups, RegroupSortsByTheViewFlagsKeepingTiesInGroupingOrder) {
    // Grouping order (by type, then rarity): Archer/normal, Bat/epic, Wolf/rare, Zed/normal.
    const std::vector<std::pair<Card, int>> entries{
        {card("Wolf", Rarity::Rare, 2, "wolf"), 3},
        {card("Archer", Rarity::Normal, 1), 1},
        {card("Zed", Rarity::Normal, 2, "Alpha"), 3},
        {card("Bat", Rarity::Epic, -1), 2},
    };
    // Ties stay in grouping order in both directions rather than being reversed. With quantity,
    // Wolf and Zed both have 3 and Wolf comes first either way. With rarity, normal Archer stays
    // ahead of normal Zed either way. Tier compares as signed, so Bat's -1 is the smallest. Cards
    // without a name compare by their type, which is why "Archer" and "Bat" appear in the name
    // order.
    const SortCase cases[] = {
        {"fresh inventory: quantity, largest first",
         0,
         1,
         {"Wolf/rarex3", "Zed/normalx3", "Bat/epicx2", "Archer/normalx1"}},
        {"quantity, smallest first", 1, 1, {"Archer/normalx1", "Bat/epicx2", "Wolf/rarex3", "Zed/normalx3"}},
        {"rarity, largest first", 0, 0, {"Bat/epicx2", "Wolf/rarex3", "Archer/normalx1", "Zed/normalx3"}},
        {"rarity, smallest first", 1, 0, {"Archer/normalx1", "Zed/normalx3", "Wolf/rarex3", "Bat/epicx2"}},
        {"tier, largest first (signed)", 0, 2, {"Wolf/rarex3", "Zed/normalx3", "Archer/normalx1", "Bat/epicx2"}},
        {"tier, smallest first", 1, 2, {"Bat/epicx2", "Archer/normalx1", "Wolf/rarex3", "Zed/normalx3"}},
        // Display names, byte order: "Alpha" < "Archer" < "Bat" < "wolf".
        {"name, largest first", 0, 3, {"Wolf/rarex3", "Bat/epicx2", "Archer/normalx1", "Zed/normalx3"}},
        {"name, smallest first", 1, 3, {"Zed/normalx3", "Archer/normalx1", "Bat/epicx2", "Wolf/rarex3"}},
        {"a key no button sets: grouping order",
         0,
         9,
         {"Archer/normalx1", "Bat/epicx2", "Wolf/rarex3", "Zed/normalx3"}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerLocalInventory local = backpack_of(entries);
        // Only the bytes at indices 0 and 2 vary between cases. A fresh backpack per case keeps
        // one case's regrouping from feeding the next.
        local.view_flags = {c.direction, 0, c.key, 1};
        local.regroup_cards();
        EXPECT_EQ(group_labels(local), c.expected);
    }
}

// Largest first, with ties kept in input order. Rarity gives epic b, then the rare a and c in
// input order, then normal d, so "bacd". Tier gives c at 3, then a and b at 1, then d at 0, so
// "cabd". Name compares types: Wolf b, then Bat a and d, then Archer c, so "badc". Quantity leaves
// these cards in input order.
TEST(DeckSort, LargestFirstAndStable) {
    std::vector<RenderCard> deck{
        RenderCard::of(card("Bat", Rarity::Rare, 1), "a"),
        RenderCard::of(card("Wolf", Rarity::Epic, 1), "b"),
        RenderCard::of(card("Archer", Rarity::Rare, 3), "c"),
        RenderCard::of(card("Bat", Rarity::Normal, 0), "d"),
    };
    const struct {
        InventorySort key;
        std::string expected;  // ids in order
    } cases[] = {
        {InventorySort::Rarity, "bacd"},
        {InventorySort::Tier, "cabd"},
        {InventorySort::Name, "badc"},
        {InventorySort::Quantity, "abcd"},
    };
    for (const auto& c : cases) {
        // Each key sorts its own copy so every case starts from the same input order.
        std::vector<RenderCard> sorted = deck;
        client::app::sort_deck_cards(sorted, c.key);
        std::string ids;
        for (const RenderCard& shown : sorted) ids += shown.id;
        // The key is printed as a number so a failure shows which sort key broke.
        EXPECT_EQ(ids, c.expected) << static_cast<int>(c.key);
    }
}

// Settling with false keeps the value held. The first true turns it into a release that still
// reports 7 as selected. A second true, one frame later, clears it to no selection.
TEST(PanelSelection, HeldIsReleasedByTheButtonAndLetGoOneFrameLater) {
    using Selection = client::app::PanelSelection<int>;
    Selection selection = client::app::Held<int>{7};
    selection = client::app::settle_selection(selection, false);
    ASSERT_NE(client::app::held(selection), nullptr);

    selection = client::app::settle_selection(selection, true);
    ASSERT_NE(client::app::released(selection), nullptr);
    EXPECT_EQ(*client::app::released(selection), 7);
    EXPECT_EQ(client::app::selected(selection), 7);

    selection = client::app::settle_selection(selection, true);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(selection));
    EXPECT_EQ(client::app::selected(selection), std::nullopt);
}

}  // namespace
}  // namespace inventory_sort_test
