/*
 * Exercises App's player data through the AppTest fixture: card collections built from stock
 * counts, inventory replacement, card and item moves, and state changes. Each case drives App
 * methods directly, inspects the local inventory inside with_inventory callbacks, reads back
 * packets written to the socket with sent(), and searches captured log records with logged(). The
 * catalogue must be stocked first, because a collection only builds cards whose type it knows.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "app_test_env.h"

namespace app_data_test {
namespace {

namespace packet = common::protocol::packet;
using app_test::AppTest;
using app_test::inventory;
using app_test::stock;
using client::app::AppStateKind;
using client::app::PlayerLocalInventory;
using common::model::Rarity;
using common::protocol::Packet;

class AppData : public AppTest {};

// Wolf Rare ×2 plus Archer Normal ×1 gives 3 cards. Ghost has no catalogue entry, so it is skipped
// with an ERROR, and a count of 0 adds nothing. The map and the vec hold the same cards, each
// under its own id.
TEST_F(AppData, CardCollectionHasOneFreshCardPerCountAndSkipsUnknownTypes) {
    stock_catalogue({"Wolf", "Archer"});
    const auto collection = app_->get_card_collection(stock({{"Wolf", Rarity::Rare, 2},
                                                             {"Archer", Rarity::Normal, 1},
                                                             {"Ghost", Rarity::Epic, 5},
                                                             {"Wolf", Rarity::Legendary, 0}}));

    ASSERT_EQ(collection.map.size(), 3u);
    EXPECT_EQ(collection.vec.size(), 3u);
    std::map<std::pair<std::string, Rarity>, int> seen;
    for (const auto& [id, card] : collection.map) {
        EXPECT_EQ(card.id, id.text);  // the map key and the card's own id agree
        EXPECT_EQ(card.tex_name, card.card.get_tex_name());
        EXPECT_EQ(card.name, card.card.get_name());
        seen[{card.card.ty, card.card.rarity}] += 1;
    }
    EXPECT_EQ(seen, (std::map<std::pair<std::string, Rarity>, int>{{{"Archer", Rarity::Normal}, 1},
                                                                   {{"Wolf", Rarity::Rare}, 2}}));
    EXPECT_TRUE(logged("ERROR client::app] Card type Ghost is not in the catalogue"));
    // The catalogue itself keeps its own rarity.
    EXPECT_EQ(app_->get_card("Wolf")->rarity, Rarity::Normal);
}

TEST_F(AppData, AbsurdStockCountsAreCut) {
    stock_catalogue({"Wolf"});
    const auto collection =
        app_->get_card_collection(stock({{"Wolf", Rarity::Rare, std::numeric_limits<std::uint64_t>::max()}}));
    // A count of 2^64 - 1 is cut to 10,000 cards, with a WARN record.
    EXPECT_EQ(collection.map.size(), 10'000u);
    EXPECT_TRUE(logged("WARN  client::app] Card stock Wolf Rare"));
}

TEST_F(AppData, NewInventoryReplacesTheWholeWorkingCopy) {
    stock_catalogue({"Wolf", "Archer"});
    common::model::PlayerProfile profile;
    profile.public_.name = "Ada";
    app_->set_profile(profile);

    app_->set_inventory(inventory(stock({{"Wolf", Rarity::Normal, 31}}), stock({{"Archer", Rarity::Epic, 2}})));
    app_->with_inventory([](PlayerLocalInventory* local) {
        ASSERT_NE(local, nullptr);
        // These writes dirty every piece of local screen state, so the second set_inventory can be
        // shown to reset each one.
        local->card_selection = client::app::Held<client::card::RenderCard>{local->deck.vec.front()};
        local->item_selection = client::app::Released<client::card::RenderCraftItem>{
            client::card::RenderCraftItem(app_test::catalogue_item("Oak"), 2)};
        local->regroup_cards();
        local->view_flags = {1, 1, 0, 0};
        local->new_card = client::app::FlyIn<client::card::RenderCard>{local->deck.vec.front(), {}, {}};
    });

    app_->set_inventory(inventory(stock({{"Wolf", Rarity::Normal, 32}}), stock({{"Archer", Rarity::Epic, 3}})));
    app_->with_inventory([](PlayerLocalInventory* local) {
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->name, "Ada");
        EXPECT_EQ(local->id.text, "p1");
        EXPECT_TRUE(local->is_fresh);
        EXPECT_EQ(local->updated, 99);
        // The deck of 32 and the backpack of 3 come from the new record, and Oak stays at the
        // record's 2. Selections, grouping and new arrivals are cleared, and view_flags go back to
        // {0, 0, 1, 1}.
        EXPECT_EQ(local->deck.map.size(), 32u);
        EXPECT_TRUE(local->deck_is_valid());
        EXPECT_EQ(local->backpack.map.size(), 3u);
        EXPECT_EQ(local->items.quantity("Oak"), 2u);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(local->card_selection));
        EXPECT_TRUE(std::holds_alternative<std::monostate>(local->item_selection));
        EXPECT_TRUE(local->grouped.empty()) << "grouped again by the screen's next frame";
        EXPECT_FALSE(local->new_card);
        EXPECT_FALSE(local->new_item);
        EXPECT_EQ(local->view_flags, (std::array<std::uint8_t, 4>{0, 0, 1, 1}));
    });
}

TEST_F(AppData, InventoryBeforeTheProfileGetsTheNameWhenItArrives) {
    app_->set_inventory(inventory({}, {}));
    app_->with_inventory([](PlayerLocalInventory* local) { EXPECT_EQ(local->name, ""); });

    common::model::PlayerProfile profile;
    profile.public_.name = "Ada";
    app_->set_profile(profile);
    // The profile's name is written into the inventory that already exists.
    app_->with_inventory([](PlayerLocalInventory* local) { EXPECT_EQ(local->name, "Ada"); });
}

TEST_F(AppData, MovingACardToTheBackpackTellsTheServer) {
    stock_catalogue({"Wolf"});
    // Without an inventory nothing moves and nothing is sent.
    app_->alter_inventory(client::card::RenderCard::of(app_test::catalogue_card("Wolf"), "nope"));
    EXPECT_TRUE(sent().empty());

    app_->set_inventory(inventory(stock({{"Wolf", Rarity::Rare, 2}}), {}));
    client::card::RenderCard moved = client::card::RenderCard::of(app_test::catalogue_card("Wolf"), "");
    app_->with_inventory([&](PlayerLocalInventory* local) { moved = local->deck.vec.front(); });

    // A card from before a newer inventory: not in the deck, so nothing moves.
    app_->alter_inventory(client::card::RenderCard::of(app_test::catalogue_card("Wolf"), "stale"));
    app_->with_inventory([&](PlayerLocalInventory* local) {
        EXPECT_EQ(local->deck.map.size(), 2u);
        EXPECT_TRUE(local->backpack.map.empty());
    });
    EXPECT_TRUE(sent().empty());

    app_->alter_inventory(moved);
    app_->with_inventory([&](PlayerLocalInventory* local) {
        EXPECT_EQ(local->deck.map.size(), 1u);
        EXPECT_EQ(local->deck.vec.size(), 1u);
        EXPECT_FALSE(local->deck.map.contains(common::model::Id::of(moved.id)));
        EXPECT_TRUE(local->backpack.map.contains(common::model::Id::of(moved.id)));
    });
    // A move sends only the card's type and rarity, not its id.
    EXPECT_EQ(sent(), std::vector<Packet>{(packet::RequestInventoryCardToBackpack{"Wolf", Rarity::Rare})});
}

TEST_F(AppData, RemovingItemsNeedsAnInventory) {
    app_->remove_items({{"Iron", 1}});  // nothing loaded: nothing happens
    app_->set_inventory(inventory({}, {}));
    // Iron drops from 5 to 3. Oak reaches 0 and is removed from the vec, leaving one entry. The
    // unknown type is ignored.
    app_->remove_items({{"Iron", 2}, {"Oak", 2}, {"Unknown", 1}});
    app_->with_inventory([](PlayerLocalInventory* local) {
        EXPECT_EQ(local->items.quantity("Iron"), 3u);
        EXPECT_EQ(local->items.quantity("Oak"), 0u);
        EXPECT_EQ(local->items.vec.size(), 1u);
    });
}

TEST_F(AppData, StateChangesAreLoggedOnlyWhenTheStateMoves) {
    app_->set_state(AppStateKind::MainMenu);
    // Changing only the online count does not log a state change, which is why exactly two records
    // are counted.
    app_->alter_state([](client::app::GlobalState& g) { g.online = 3; });
    app_->set_state(client::app::AppState(AppStateKind::SearchBotGame, Rarity::Epic));
    const std::string log = log_text();
    EXPECT_NE(log.find("DEBUG client::app] State MainLoading -> MainMenu\n"), std::string::npos);
    EXPECT_NE(log.find("DEBUG client::app] State MainMenu -> SearchBotGame(Epic)\n"), std::string::npos);
    std::size_t records = 0;
    for (std::size_t at = log.find("] State "); at != std::string::npos; at = log.find("] State ", at + 1)) ++records;
    EXPECT_EQ(records, 2u);
    EXPECT_EQ(sent(), std::vector<Packet>{(packet::GameBotRequest{Rarity::Epic})});
}

TEST_F(AppData, InvalidDeckTurnsPvpSelectBackWithTheFinalStateLogged) {
    stock_catalogue({"Wolf"});
    app_->set_state(AppStateKind::MainMenu);
    app_->set_inventory(inventory(stock({{"Wolf", Rarity::Rare, 31}}), {}));
    app_->set_state(AppStateKind::PvpSelect);
    // The state is turned back to MainMenu with a message before it is logged, so only the final
    // state appears in the log.
    EXPECT_EQ(state(), AppStateKind::MainMenu);
    EXPECT_EQ(app_->get_state().message, "error.deck_invalid");
    EXPECT_FALSE(logged("-> PvpSelect"));
}

}  // namespace
}  // namespace app_data_test
