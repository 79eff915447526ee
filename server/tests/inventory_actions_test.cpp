// Deck moves, crafting and upgrades as a player's client sends them: each
// request's answers (none for a move the server follows), each refusal, and
// what the store holds after a restart.
#include "economy_fixture.h"

#include "game/upgrade_rules.h"

#include <functional>
#include <map>

namespace server::testing {
namespace {

using common::model::Card;
using common::model::CardKind;
using common::model::ServerMessageType;
using common::model::ServerSystemMessageKind;
using Names = std::vector<std::string>;

// What a refused request gets back: the whole inventory, compressed, then a title message, so the
// client can replace whatever it assumed.
const Names kResync = {"InventoryOnUpdateCompressed", "ServerTitleMessage"};

class InventoryActionsTest : public EconomyTest {};

TEST_F(InventoryActionsTest, DeckMovesAreFollowedSilentlyAndRefusalsResynchronise) {
    auto c = connect();
    sign_in(*c, "mover", "mover-key", "Mover");
    // The test's model of the account, changed only by steps the server follows and compared with
    // the server's answer at each refusal.
    InventoryCardCollection deck = starter_deck(), backpack = starter_backpack();

    struct Step {
        const char* what;
        proto::Packet request;
        bool refused;
        std::function<void()> change;  // what a followed request does to the model
    };
    // The returned lambda captures the two collections by reference and the type and rarity by
    // value. Its ASSERT fails the test if the model holds no such card to move.
    auto move = [&](const char* ty, Rarity r, InventoryCardCollection& from, InventoryCardCollection& to) {
        return [&, ty, r] {
            ASSERT_EQ(from.remove(ty, r, 1), 1u);
            to.add(ty, r, 1);
        };
    };
    // Order matters. After the first two steps the deck again holds 32 cards (one Footman out, the
    // Warlord in), so the third is refused as full. The backpack then holds only the Footman, so
    // the Imp request is refused. The deck holds a Rare Warlord, not an Epic one.
    const Step steps[] = {
        {"deck to backpack", pkt::RequestInventoryCardToBackpack{"Footman", Rarity::Normal}, false,
         move("Footman", Rarity::Normal, deck, backpack)},
        {"backpack to deck", pkt::RequestInventoryCardToDeck{"Warlord", Rarity::Rare}, false,
         move("Warlord", Rarity::Rare, backpack, deck)},
        {"a full deck takes no 33rd card", pkt::RequestInventoryCardToDeck{"Footman", Rarity::Normal}, true, {}},
        {"a card the backpack does not hold", pkt::RequestInventoryCardToDeck{"Imp", Rarity::Normal}, true, {}},
        {"a rarity the deck does not hold", pkt::RequestInventoryCardToBackpack{"Warlord", Rarity::Epic}, true, {}},
        {"a type nobody has", pkt::RequestInventoryCardToBackpack{"Dragon", Rarity::Normal}, true, {}},
        {"clear the deck", pkt::InventoryClearDeck{}, false,
         [&] {
             // Every deck stack is added to the backpack before the deck is emptied, mirroring
             // what a cleared deck does on the server.
             for (const auto& [key, n] : deck.cards) backpack.add(key.first, key.second, n);
             deck.cards.clear();
         }},
        {"clear an empty deck", pkt::InventoryClearDeck{}, false, [] {}},
        {"one card back", pkt::RequestInventoryCardToDeck{"Imp", Rarity::Normal}, false,
         move("Imp", Rarity::Normal, backpack, deck)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        auto got = c->answers(s.request);
        if (!s.refused) {
            // A followed request gets no packets at all; the client is trusted to have made the
            // same change itself.
            EXPECT_EQ(packet_names(got), Names{});
            s.change();
            continue;
        }
        ASSERT_EQ(packet_names(got), kResync);
        // The resync inventory must equal the model, which shows the refused request changed
        // nothing.
        auto inv = inflate_inventory(std::get<pkt::InventoryOnUpdateCompressed>(got[0].base()));
        EXPECT_EQ(inv.deck, deck);
        EXPECT_EQ(inv.cards, backpack);
        EXPECT_EQ(std::get<pkt::ServerTitleMessage>(got[1].base()).kind, ServerMessageType::Danger);
    }

    restart();
    auto again = connect();
    SignedIn s = sign_in(*again, "mover", "mover-key");
    // After the clear and one move back, only the Imp is left in the deck; surviving a restart
    // shows each followed move reached the store.
    EXPECT_EQ(s.inventory.deck, stock({{"Imp", Rarity::Normal, 1}}));
    EXPECT_EQ(s.inventory.cards, backpack);
}

TEST_F(InventoryActionsTest, CraftingTakesTheRecipeAndGivesANormalCard) {
    auto c = connect();
    sign_in(*c, "crafter", "crafter-key", "Crafter");

    struct Refusal {
        const char* ty;
        const char* text;
    };
    // These refusals are checked before any ingots are given, and the later success needs only
    // IronIngot, so the new account already holds at least the Plank.
    const Refusal refusals[] = {
        {"Warlord", "Not enough materials"},  // needs IronIngot x2, Plank x1
        {"Footman", "cannot be crafted"},     // no recipe
        {"Penalty", "cannot be crafted"},
        {"Dragon", "cannot be crafted"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.ty);
        auto got = c->answers(pkt::RequestCardCraft{r.ty});
        ASSERT_EQ(packet_names(got), Names{"ServerTitleMessage"});
        const auto& title = std::get<pkt::ServerTitleMessage>(got[0].base());
        EXPECT_EQ(title.kind, ServerMessageType::Danger);
        EXPECT_NE(title.text.find(r.text), std::string::npos) << title.text;
    }

    // Written straight into the store while the player is signed in; the next craft request sees
    // the ingots.
    give_items("crafter", "IronIngot", 2);
    auto got = c->answers(pkt::RequestCardCraft{"Warlord"});
    // Materials removed, then the card added, in that order.
    ASSERT_EQ(packet_names(got), (Names{"InventoryOnRemoveItems", "InventoryOnAddCard"}));
    using Items = std::vector<std::pair<std::string, uint64_t>>;
    EXPECT_EQ(std::get<pkt::InventoryOnRemoveItems>(got[0].base()).items, (Items{{"IronIngot", 2}, {"Plank", 1}}));
    const auto& added = std::get<pkt::InventoryOnAddCard>(got[1].base());
    EXPECT_EQ(std::tie(added.ty, added.rarity, added.count), std::make_tuple("Warlord", Rarity::Normal, uint64_t{1}));
    // The ingots are spent: a second one is refused.
    EXPECT_EQ(packet_names(c->answers(pkt::RequestCardCraft{"Warlord"})), Names{"ServerTitleMessage"});

    restart();
    auto again = connect();
    SignedIn s = sign_in(*again, "crafter", "crafter-key");
    // The crafted Warlord is Normal and goes to the backpack next to the Rare starter one; the
    // deck stays the starter deck.
    EXPECT_EQ(s.inventory.cards, stock({{"Warlord", Rarity::Rare, 1}, {"Warlord", Rarity::Normal, 1}}));
    // Only the recipe's materials are spent: both ingots and one Plank, while the IronOre is
    // untouched.
    EXPECT_EQ(s.inventory.items.map, (std::map<std::string, uint64_t>{{"IronOre", 3}, {"Plank", 1}}));
    EXPECT_EQ(s.inventory.deck, starter_deck());
}

TEST(UpgradeChanceTest, FollowsTheFormulaAndItsLimits) {
    // Builds a card of one tier and the given kinds, Human unless stated; nothing else about the
    // card is set.
    auto card = [](int16_t tier, std::set<CardKind> kinds = {CardKind::Human}) {
        Card c;
        c.ty = "Test";
        c.tier = {tier};
        c.kinds = std::move(kinds);
        return c;
    };
    struct Case {
        const char* what;
        Card card;
        Rarity rarity;
        int64_t gold;
        float chance;
    };
    // Worked values from the table: gold equal to the cost gives 50 for Normal, 1000 gold gives 25
    // against Rare's 3000 and 10 against Epic's 9000, any amount is capped at 90, and no gold,
    // Legendary, hero or special cards give 0.
    const Case cases[] = {
        {"Normal, tier 0, gold = cost", card(0), Rarity::Normal, 400, 50.0f},
        {"Normal, tier 1: cost 500", card(1), Rarity::Normal, 500, 50.0f},
        {"Rare, tier 4: cost 3000", card(4), Rarity::Rare, 1000, 25.0f},
        {"Epic, tier 2: cost 9000", card(2), Rarity::Epic, 1000, 10.0f},
        {"one decimal", card(0), Rarity::Normal, 1, 0.2f},
        {"capped at 90", card(0), Rarity::Normal, 1'000'000'000, 90.0f},
        {"no gold", card(0), Rarity::Normal, 0, 0.0f},
        {"negative gold", card(0), Rarity::Normal, -500, 0.0f},
        {"Legendary cannot rise", card(0), Rarity::Legendary, 1000, 0.0f},
        {"rarity does not scale a hero", card(5, {CardKind::Hero}), Rarity::Normal, 1000, 0.0f},
        {"nor a special card", card(1, {CardKind::Special}), Rarity::Rare, 1000, 0.0f},
    };
    // EXPECT_FLOAT_EQ allows a few units in the last place, so 0.2f and the computed value need
    // not be bit-identical.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(game::upgrade_chance(c.card, c.rarity, c.gold), c.chance) << c.what;
}

TEST_F(InventoryActionsTest, UpgradeAnswersAndRefusals) {
    auto c = connect();
    // The fixture lists "rich" among the admins, which lets this player send AdminGenGold below.
    SignedIn s = sign_in(*c, "rich", "rich-key", "Rich");
    const int64_t gold = s.profile.gold;  // 300

    struct Chance {
        proto::Packet request;
        float chance;
    };
    const Chance chances[] = {
        {pkt::RequestUpgradeCardChance{"Footman", Rarity::Normal, 500}, 50.0f},
        {pkt::RequestUpgradeCardChance{"Footman", Rarity::Normal, 99'999'999}, 90.0f},
        {pkt::RequestUpgradeCardChance{"Warlord", Rarity::Rare, 500}, 0.0f},  // in the backpack, not the deck
        {pkt::RequestUpgradeCardChance{"Dragon", Rarity::Normal, 500}, 0.0f},
    };
    for (const Chance& ch : chances) {
        auto got = c->answers(ch.request);
        ASSERT_EQ(packet_names(got), Names{"ResponseUpgradeCardChance"});
        EXPECT_FLOAT_EQ(std::get<pkt::ResponseUpgradeCardChance>(got[0].base()).chance, ch.chance);
    }

    struct Refusal {
        const char* what;
        pkt::RequestUpgradeCard request;
        Names answers;
    };
    // Each kind of refusal has its own answer. Too little gold brings a system message, no gold
    // placed or a Legendary card brings a title message, and a card missing from the deck brings
    // the full resync.
    const Refusal refusals[] = {
        {"more gold than held", {"Footman", Rarity::Normal, gold + 1}, {"ServerSystemMessage"}},
        {"no gold placed", {"Footman", Rarity::Normal, 0}, {"ServerTitleMessage"}},
        {"a card not in the deck", {"Warlord", Rarity::Rare, 100}, kResync},
        {"a type nobody has", {"Dragon", Rarity::Normal, 100}, kResync},
        {"Legendary is the top", {"Footman", Rarity::Legendary, 100}, {"ServerTitleMessage"}},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        auto got = c->answers(r.request);
        EXPECT_EQ(packet_names(got), r.answers);
        if (r.answers[0] == "ServerSystemMessage") {
            EXPECT_EQ(std::get<pkt::ServerSystemMessage>(got[0].base()).kind, ServerSystemMessageKind::NotEnoughGold);
        }
    }

    // At 50 % both answers come soon; every try costs its gold, every success
    // raises exactly one deck card. Footman and Imp both cost 500 at tier 1,
    // so the tries go on with Imps once the ten Footmen are Rare.
    c->send(pkt::AdminGenGold{20'000});
    // The admin grant answers with the new profile, then a title message; the profile's gold
    // starts the running total.
    int64_t expected_gold = c->expect<pkt::OnUpdatePlayerProfile>().profile.gold;
    c->expect<pkt::ServerTitleMessage>();
    std::map<std::string, uint64_t> raised;
    uint64_t succeeded = 0, failed = 0;
    // The loop stops once both a success and a failure are seen. At most 40 tries cost 40 × 500 =
    // 20,000 gold, which the grant covers.
    for (int tries = 0; (succeeded == 0 || failed == 0) && tries < 40; ++tries) {
        // The starter deck holds ten Normal Footmen; after ten successes there is no Normal
        // Footman left to raise, so the tries move to Imps.
        std::string ty = raised["Footman"] < 10 ? "Footman" : "Imp";
        auto got = c->answers(pkt::RequestUpgradeCard{ty, Rarity::Normal, 500});
        // Every try brings exactly two packets: its result, then the updated profile.
        ASSERT_EQ(got.size(), 2u);
        if (auto* up = std::get_if<pkt::ResponseUpgradeCardSuccess>(&got[0].base())) {
            EXPECT_EQ(std::tie(up->ty, up->old_rarity, up->new_rarity),
                      std::make_tuple(ty, Rarity::Normal, Rarity::Rare));
            ++raised[ty];
            ++succeeded;
        } else {
            ASSERT_TRUE(std::holds_alternative<pkt::ResponseUpgradeCardFail>(got[0].base()))
                << TestClient::describe(got[0]);
            ++failed;
        }
        // The 500 is charged whether the try succeeds or fails.
        expected_gold -= 500;
        EXPECT_EQ(std::get<pkt::OnUpdatePlayerProfile>(got[1].base()).profile.gold, expected_gold);
    }
    EXPECT_GT(succeeded, 0u);
    EXPECT_GT(failed, 0u);

    restart();
    auto again = connect();
    SignedIn after = sign_in(*again, "rich", "rich-key");
    EXPECT_EQ(after.profile.gold, expected_gold);
    auto deck = starter_deck();
    // Rebuilds the expected deck by moving each raised count from Normal to Rare.
    for (const auto& [ty, n] : raised) {
        deck.remove(ty, Rarity::Normal, n);
        deck.add(ty, Rarity::Rare, n);
    }
    EXPECT_EQ(after.inventory.deck, deck);
    EXPECT_EQ(after.inventory.cards, starter_backpack());
}

}  // namespace
}  // namespace server::testing
