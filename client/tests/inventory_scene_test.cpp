// The inventory page in a window with the real bundle art, driven by mouse
// and key input fed through the platform's input handlers, each press held
// over one frame and released over the next: cards dragged both ways between
// backpack and deck, the C key, the backpack's sort buttons, emptying the
// deck through its confirmation, crafting, and the upgrade window's buttons.
// What the screen sends is read back from the network manager's stream.
// Leaves inventory_top.png, inventory.png, inventory_upgrade.png, inventory_clear_deck.png and
// inventory_craft.png in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "app/inventory_panels.h"
#include "raylib.h"
#include "render/color.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "scene/inventory/inventory_layout.h"
#include "scene/inventory/inventory_scene.h"
#include "scene/inventory/upgrade_rules.h"
#include "scene/window_widgets.h"
#include "scene_window_env.h"

namespace inventory_scene_test {
namespace {

using namespace client::scene::inventory;
using client::app::PlayerLocalInventory;
using client::card::RenderCard;
using client::renderer::rl;
using common::model::Rarity;
using common::protocol::Packet;
namespace packet = common::protocol::packet;

// The catalogue's first 36 cards: 35 listed ones, so the craft list runs
// past the items panel's end, as the whole catalogue's does.
constexpr std::size_t kCatalogueCards = 36;
// Chosen below the sort buttons, which the sort test finds 52 pixels above this line.
constexpr float kCardsTop = 200;  // where the tests scroll the deck cards and the backpack to
// The felt colour handed to every Picture along with its draw call.
constexpr Color kFelt{0x59, 0x99, 0x6a, 255};

// Entries are keyed by type and rarity, so a repeated key keeps only its last count.
common::model::InventoryCardCollection
stock(std::initializer_list<std::tuple<std::string, Rarity, std::uint64_t>> entries) {
    common::model::InventoryCardCollection collection;
    for (const auto& [ty, rarity, count] : entries) collection.cards[{ty, rarity}] = count;
    return collection;
}

// rl() hands back one renderer shared by every test, so SetUp clears the windows, scroll panels
// and filter text an earlier test may have left, then fills the app with cards, items, a profile
// and an inventory before showing the page.
class WindowInventoryScene : public scene_test::WindowSceneTest {
  protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        // A skipped or failed base setup leaves no usable window, so nothing below may run.
        if (IsSkipped() || HasFatalFailure()) return;
        auto& r = rl();
        for (const std::string_view name : {kUpgradeWindow, kClearDeckWindow, kCraftWindow}) r.gui_remove_window(name);
        for (const std::string_view name : {kMainPanel, client::app::kCardsPanel, client::app::kItemsPanel}) {
            r.scroll_panels.erase(std::string(name));
        }
        r.text_inputs.erase(std::string(client::app::kCardFilter));

        std::vector<common::model::Card> catalogue = scene_test::load_catalogue();
        // Keeps the first 36 cards only; listed_ counts the listed ones among them for
        // unscrolled_cards_top.
        catalogue.resize(kCatalogueCards);
        for (const auto& card : catalogue) {
            if (card.listed) ++listed_;
            services_.app->store_card(card);
        }
        for (auto& item : scene_test::load_items()) services_.app->store_item(std::move(item));
        common::model::PlayerProfile profile;
        profile.gold = 1234;
        profile.public_.name = "Ada";
        services_.app->set_profile(profile);

        common::model::PlayerInventory inventory;
        inventory.deck = stock({{"Imp", Rarity::Normal, 2}, {"Hellhound", Rarity::Rare, 2}});
        inventory.cards = stock({{"Succubus", Rarity::Normal, 3}, {"Gargoyle", Rarity::Epic, 1}});
        // Enough for a Bear Trap, not for a War Banner.
        inventory.items.add({*services_.app->get_item_by("IronIngot"), 2});
        inventory.items.add({*services_.app->get_item_by("Leather"), 1});
        services_.app->set_inventory(inventory);
        // One frame after switching the state lets the scene draw and register its panels before a
        // test scrolls or clicks.
        services_.app->set_state(AppStateKind::Inventory);
        next_frame();
    }

    void draw() { scene_.render(); }
    void next_frame() {
        scene_test::frame([this] { draw(); });
    }
    void click(Point at) {
        scene_test::click(at, [this] { draw(); });
    }
    void press_key(int key) {
        scene_test::press_key(key, [this] { draw(); });
    }
    // Press at `from`, move to `to` over a frame, release there.
    void drag(Point from, Point to) {
        // Each step gets its own frame so the scene sees the press, then the pointer at the new
        // place, then the release there.
        scene_test::move_mouse(from);
        scene_test::left_button(true);
        next_frame();
        scene_test::move_mouse(to);
        next_frame();
        scene_test::left_button(false);
        next_frame();
    }

    // Where the deck cards start with the page at the top.
    float unscrolled_cards_top() const {
        // The same start as the craft list's, so the result matches what the page draws when
        // scroll is zero.
        const Point start{kPageMargin + kCraftListLeft, kPageMargin + 2 * kSectionStep};
        return craft_layout(listed_, start, rl().screen.x).last_row_y + kDeckTitleBelowCraft + kDeckCardsBelowTitle;
    }
    // Scrolls the page so the deck cards and the backpack panel start at kCardsTop.
    void scroll_to_deck() {
        // The scroll offset is added to the drawn positions, so setting it to kCardsTop minus the
        // unscrolled top puts the deck cards' top at kCardsTop; the frame after it applies the new
        // offset.
        rl().scroll_panels[std::string(kMainPanel)].scroll = {0, kCardsTop - unscrolled_cards_top()};
        next_frame();
    }

    // Where the craft list shows a card type, the page at the top.
    Point craft_centre(std::string_view ty) const {
        // The card's index in craft_list selects its centre; a type missing from the list gives
        // the list's size as the index, and .at then throws.
        const std::vector<RenderCard> list = craft_list(services_.app->cards());
        const auto at = std::find_if(list.begin(), list.end(), [&](const RenderCard& c) { return c.card.ty == ty; });
        const CraftLayout layout =
            craft_layout(list.size(), {kPageMargin + kCraftListLeft, kPageMargin + 2 * kSectionStep}, rl().screen.x);
        return layout.centres.at(static_cast<std::size_t>(at - list.begin()));
    }

    // The centre of backpack row `index` and of deck slot `index`, once scrolled to the deck.
    static Point backpack_row(std::size_t index) {
        return {kBackpackLeft + 16 + 150, kCardsTop + client::app::kBackpackFirstRow + 32 +
                                              client::app::kBackpackRowStep * static_cast<float>(index)};
    }
    // Lays out index + 1 slots at the current screen width and takes the last, which is where slot
    // `index` is drawn.
    static Point deck_slot(std::size_t index) { return deck_slots(index + 1, kCardsTop, rl().screen.x).back(); }

    // A widget's centre in a left-to-right row starting at `at`.
    static Point centre_in_row(const std::vector<client::renderer::GuiEntity>& row, std::size_t index, Point at,
                               float line_height) {
        // Only each widget's advance is used: the advances before `index` give its left edge, and
        // half of its own advance gives its centre.
        const auto measured = client::renderer::gui_render_entities(rl(), row, false, true, at.x, at.y, line_height);
        float x = at.x;
        for (std::size_t i = 0; i < index; ++i) x += measured.results[i].advance;
        return {x + measured.results[index].advance / 2, at.y + line_height / 2};
    }
    // The same for a row centred on centre_x.
    static Point centre_in_centred_row(const std::vector<client::renderer::GuiEntity>& row, std::size_t index,
                                       float centre_x, float y, float line_height) {
        // Starting half the row's width left of centre_x puts the row's middle on centre_x, as a
        // centred row is drawn.
        const float width = client::scene::row_width(row, line_height);
        return centre_in_row(row, index, {centre_x - width / 2, y}, line_height);
    }

    // Runs fn under the app's inventory access and returns its result; if the callback gets no
    // inventory, out stays empty and value() throws, failing the test.
    template <typename Fn> auto local(Fn fn) {
        std::optional<std::invoke_result_t<Fn, PlayerLocalInventory&>> out;
        services_.app->with_inventory([&](PlayerLocalInventory* inventory) {
            if (inventory) out = fn(*inventory);
        });
        return out.value();
    }
    std::uint64_t backpack_count(const std::string& ty, Rarity rarity) {
        return local([&](PlayerLocalInventory& inventory) {
            std::uint64_t n = 0;
            // Each backpack entry adds one for a match, so the count is the number of matching
            // entries, three for the Succubus x3 stocked in SetUp.
            for (const auto& [id, card] : inventory.backpack.map) n += card.card.ty == ty && card.card.rarity == rarity;
            return n;
        });
    }
    std::size_t deck_size() {
        return local([](PlayerLocalInventory& inventory) { return inventory.deck.map.size(); });
    }
    RenderCard deck_card(std::size_t index) {
        return local([&](PlayerLocalInventory& inventory) { return inventory.deck.vec.at(index); });
    }

    // Declared before scene_ so it is built first; scene_ is constructed from services_.container.
    scene_test::SceneServices services_;
    InventoryScene scene_{services_.container};
    std::size_t listed_ = 0;
};

// Each sent_packets() call returns only what was sent since the previous call: after the first
// drag sends a packet, the next drag's check finds none. The deck and backpack change locally at
// once, without a server answer.
TEST_F(WindowInventoryScene, CardsGoFromBackpackToDeckAndBackByDrag) {
    scroll_to_deck();
    ASSERT_EQ(backpack_count("Succubus", Rarity::Normal), 3u);

    // The first row is the largest group: Succubus x3.
    drag(backpack_row(0), {1000, 700});
    EXPECT_EQ(services_.sent_packets(),
              std::vector<Packet>{(packet::RequestInventoryCardToDeck{"Succubus", Rarity::Normal})});
    EXPECT_EQ(deck_size(), 5u);
    EXPECT_EQ(backpack_count("Succubus", Rarity::Normal), 2u);

    // Let go beside the deck (over the backpack itself): nothing moves.
    drag(backpack_row(0), {200, 700});
    // Let go over the backpack, so no move is requested and the deck keeps its five cards.
    EXPECT_TRUE(services_.sent_packets().empty());
    EXPECT_EQ(deck_size(), 5u);

    const RenderCard first = deck_card(0);
    // Dropped over the backpack panel, so the deck card goes back; drag_slot is empty again after
    // the release.
    drag(deck_slot(0), {150, 700});
    EXPECT_EQ(services_.sent_packets(),
              std::vector<Packet>{(packet::RequestInventoryCardToBackpack{first.card.ty, first.card.rarity})});
    EXPECT_EQ(deck_size(), 4u);
    EXPECT_FALSE(scene_.drag_slot());

    // A deck card let go elsewhere stays in the deck.
    drag(deck_slot(0), {1000, 900});
    EXPECT_TRUE(services_.sent_packets().empty());
    EXPECT_EQ(deck_size(), 4u);
    EXPECT_FALSE(scene_.drag_slot());
}

TEST_F(WindowInventoryScene, TheCKeyMovesOneCardAndIsTypingInTheFilter) {
    scroll_to_deck();
    scene_test::move_mouse(backpack_row(0));
    press_key(KEY_C);
    EXPECT_EQ(services_.sent_packets(),
              std::vector<Packet>{(packet::RequestInventoryCardToDeck{"Succubus", Rarity::Normal})});
    // The backpack's grouped rows after one Succubus went to the deck: still largest group first.
    const auto rows = local([](PlayerLocalInventory& inventory) {
        std::vector<std::pair<std::string, std::uint64_t>> out;
        for (const auto& group : inventory.grouped) out.emplace_back(group.first.card.ty, group.count);
        return out;
    });
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::uint64_t>>{{"Succubus", 2}, {"Gargoyle", 1}}));
    EXPECT_EQ(deck_size(), 5u);

    const RenderCard first = deck_card(0);
    scene_test::move_mouse(deck_slot(0));
    press_key(KEY_C);
    EXPECT_EQ(services_.sent_packets(),
              std::vector<Packet>{(packet::RequestInventoryCardToBackpack{first.card.ty, first.card.rarity})});
    EXPECT_EQ(deck_size(), 4u);

    // A "c" typed into the filter with the mouse resting on a row or a card moves nothing.
    click({kBackpackLeft + 100, kCardsTop + 32});
    for (const Point over : {backpack_row(0), deck_slot(0)}) {
        scene_test::move_mouse(over);
        press_key(KEY_C);
        // The key press and the typed character are fed separately; the C press must move nothing
        // while the character lands in the filter, which ends up "cc".
        scene_test::type_text("c", [this] { draw(); });
    }
    EXPECT_TRUE(services_.sent_packets().empty());
    EXPECT_EQ(rl().text_inputs.at(std::string(client::app::kCardFilter)).text, "cc");
    EXPECT_EQ(deck_size(), 4u);
}

TEST_F(WindowInventoryScene, BackpackSortButtonsFlipTheDirectionOnEveryClick) {
    scroll_to_deck();
    const int layer = 0;
    const Color face{0x1a, 0x54, 0xab, 255};
    // Drawn right to left from the panel's right edge: Q, T, R, N.
    const auto button_centre = [&](const char* label, float right) {
        // Only the button's advance is used; its centre lies half a width left of the right edge,
        // 12 pixels, half of the 24-pixel line, below the row's top.
        const float w = client::renderer::gui_render_entity(
                            rl(), client::renderer::gui_smallest_button(layer, label, face), false, true, 0, 0, 24)
                            .advance;
        return Point{right - w / 2, kCardsTop - 52 + 12};
    };
    const float right = kBackpackLeft + client::app::kPanelWidth;
    const Point q = button_centre("Q", right);
    const auto first_row = [&] {
        return local([](PlayerLocalInventory& inventory) { return inventory.grouped.front().first.card.ty; });
    };
    EXPECT_EQ(first_row(), "Succubus") << "a fresh inventory: quantity, largest first";
    // One click on Q turns quantity order around, so the single Gargoyle now comes first.
    click(q);
    EXPECT_EQ(first_row(), "Gargoyle");
    EXPECT_EQ(local([](PlayerLocalInventory& inventory) { return inventory.view_flags; }),
              (std::array<std::uint8_t, 4>{1, 0, 1, 1}));
    // A second click turns it back to largest first.
    click(q);
    EXPECT_EQ(first_row(), "Succubus");
    EXPECT_TRUE(services_.sent_packets().empty()) << "sorting is the screen's own business";
}

TEST_F(WindowInventoryScene, ClearingTheDeckWaitsForOk) {
    scroll_to_deck();
    const Point clear =
        centre_in_row({client::renderer::gui_smallest_button(0, rl().trans("clear_deck"), {0xe6, 0x9f, 0x12, 255})}, 0,
                      {kDeckLeft, kCardsTop - kDeckCardsBelowTitle + kDeckButtonsBelowTitle}, 24);
    const Rect window = clear_deck_window_rect(rl().screen);
    // The window's answer row, rebuilt to find where its buttons sit; the Space is entry 1, so NO
    // is entry 2.
    const std::vector<client::renderer::GuiEntity> answers{
        client::scene::window_button(1, "OK", client::scene::ButtonStyle::Green), client::renderer::gui::Space{12},
        client::scene::window_button(1, "NO", client::scene::ButtonStyle::Red)};
    const auto answer = [&](std::size_t index) {
        return centre_in_centred_row(answers, index, window.x + window.w / 2, window.y + 32, 64);
    };

    const struct {
        const char* name;
        std::optional<std::size_t> button;  // none: Escape
        bool empties;
    } cases[] = {{"NO", 2, false}, {"Escape", std::nullopt, false}, {"OK", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case opens the window anew; it raises gui_layer to 1 until answered.
        click(clear);
        ASSERT_TRUE(scene_.clear_deck_requested());
        ASSERT_TRUE(rl().windows.contains(kClearDeckWindow));
        EXPECT_EQ(rl().gui_layer, 1);
        scene_test::settle_window(kClearDeckWindow);
        if (c.button) {
            click(answer(*c.button));
        } else {
            press_key(KEY_ESCAPE);
        }
        EXPECT_FALSE(scene_.clear_deck_requested());
        EXPECT_FALSE(rl().windows.contains(kClearDeckWindow));
        EXPECT_EQ(rl().gui_layer, 0) << "the page answers again";
        // Only OK may send InventoryClearDeck; NO and Escape leave the deck at four cards and send
        // nothing.
        if (!c.empties) {
            EXPECT_TRUE(services_.sent_packets().empty());
            EXPECT_EQ(deck_size(), 4u);
        }
    }
    EXPECT_EQ(services_.sent_packets(), std::vector<Packet>{packet::InventoryClearDeck{}});
    EXPECT_EQ(deck_size(), 0u);
    const auto rows = local([](PlayerLocalInventory& inventory) {
        std::vector<std::pair<std::string, std::uint64_t>> out;
        for (const auto& group : inventory.grouped) out.emplace_back(group.first.card.ty, group.count);
        return out;
    });
    // All four deck cards return to the backpack and the groups stay largest first, so Hellhound
    // x2 and Imp x2 sit between Succubus and Gargoyle.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::uint64_t>>{
                        {"Succubus", 3}, {"Hellhound", 2}, {"Imp", 2}, {"Gargoyle", 1}}));
}

TEST_F(WindowInventoryScene, OnlyACraftableCardOpensTheCraftWindow) {
    // A Bear Trap needs two iron ingots (held), a War Banner leather and a plank.
    const Point bear_trap = craft_centre("BearTrap");
    const Point war_banner = craft_centre("WarBanner");

    // Cleared first so the check below can only see what this click set.
    rl().hovered_item.reset();
    click(war_banner);
    EXPECT_FALSE(scene_.craft_selection());
    EXPECT_FALSE(rl().windows.contains(kCraftWindow));
    ASSERT_TRUE(rl().hovered_item) << "its recipe shows as a tooltip instead";
    EXPECT_EQ(std::get<common::model::Card>(rl().hovered_item->what).ty, "WarBanner");

    click(bear_trap);
    ASSERT_TRUE(scene_.craft_selection());
    EXPECT_EQ(scene_.craft_selection()->ty, "BearTrap");
    ASSERT_TRUE(rl().windows.contains(kCraftWindow));
    scene_test::settle_window(kCraftWindow);
    const Rect window = craft_window_rect(rl().screen);
    // The window's single craft button, centred 552 below the window's top on a 64-pixel line.
    click(
        centre_in_centred_row({client::scene::window_button(1, rl().trans("craft"), client::scene::ButtonStyle::Green)},
                              0, window.x + window.w / 2, window.y + 552, 64));
    EXPECT_EQ(services_.sent_packets(), std::vector<Packet>{packet::RequestCardCraft{"BearTrap"}});
    EXPECT_FALSE(scene_.craft_selection());
    EXPECT_FALSE(rl().windows.contains(kCraftWindow));
    // Crafting only sends the request; no card is added to the backpack locally.
    EXPECT_EQ(backpack_count("BearTrap", Rarity::Normal), 0u) << "the server brings the card";
}

TEST_F(WindowInventoryScene, UpgradeAmountButtonsAskForTheChanceAndTrySendsTheAmount) {
    scroll_to_deck();
    const RenderCard upgraded = deck_card(0);
    const Rect card = deck_card_rect(deck_slot(0));
    // 12 pixels in from the corner lies inside the 32-pixel upgrade icon, so this click opens the
    // upgrade window rather than starting a drag.
    click({card.x + 12, card.y + 12});
    ASSERT_TRUE(scene_.upgrade_card());
    EXPECT_EQ(scene_.upgrade_card()->id, upgraded.id);
    ASSERT_TRUE(rl().windows.contains(kUpgradeWindow));
    scene_test::settle_window(kUpgradeWindow);

    const Rect window = upgrade_window_rect(rl().screen);
    const float mx = window.x + window.w / 2;
    std::vector<client::renderer::GuiEntity> steps;
    for (const AmountStep& step : kAmountSteps) {
        if (!steps.empty()) steps.emplace_back(client::renderer::gui::Space{12});
        steps.push_back(client::renderer::gui_big_button(1, std::string(step.label)));
    }
    const auto step = [&](std::size_t index) {
        // Spaces sit between the buttons, so amount step `index` is entry 2 * index of the row.
        return centre_in_centred_row(steps, 2 * index, mx, window.y + 520, 35);
    };
    const auto try_button = [&] {
        // The label carries the current chance, so the button's width and place are measured anew
        // each time the chance changes.
        const std::string label = rl().trans("try") + " " + chance_text(scene_.upgrade_chance()) + "%";
        return centre_in_centred_row({client::scene::window_button(1, label, client::scene::ButtonStyle::Green)}, 0, mx,
                                     window.y + 602, 70);
    };
    const std::string ty = upgraded.card.ty;
    const Rarity rarity = upgraded.card.rarity;

    // 30 minus 50 clamps to 0, and each amount change sends a chance request with the new amount.
    scene_.set_upgrade_amount(30);
    click(step(2));  // -50
    EXPECT_EQ(scene_.upgrade_amount(), 0);
    EXPECT_EQ(services_.sent_packets(), std::vector<Packet>{(packet::RequestUpgradeCardChance{ty, rarity, 0})});

    click(step(5));  // +1k
    EXPECT_EQ(scene_.upgrade_amount(), 1000);
    EXPECT_EQ(services_.sent_packets(), std::vector<Packet>{(packet::RequestUpgradeCardChance{ty, rarity, 1000})});

    // The window was opened with the chance 0: its button reads "Try 0%".
    click(try_button());
    EXPECT_EQ(services_.sent_packets(), std::vector<Packet>{(packet::RequestUpgradeCard{ty, rarity, 1000})});
    // The send is paired with a PlaySound event named gui_buy as the last pending event.
    const auto events = services_.app->pending_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(std::get<client::app::event::PlaySound>(events.back()).name, "gui_buy");
    EXPECT_TRUE(rl().windows.contains(kUpgradeWindow)) << "the window waits for the answer";

    scene_.set_upgrade_chance(42.5f);  // the server's answer
    click(try_button());
    // Found at its new width, the relabelled button still sends one upgrade request.
    EXPECT_EQ(services_.sent_packets().size(), 1u) << "the button now reads Try 42.5%";

    // Escape closes the window and resets the card, amount and chance, and returns the page to
    // layer 0.
    press_key(KEY_ESCAPE);
    EXPECT_FALSE(rl().windows.contains(kUpgradeWindow));
    EXPECT_FALSE(scene_.upgrade_card());
    EXPECT_EQ(scene_.upgrade_amount(), 0);
    EXPECT_EQ(scene_.upgrade_chance(), 0.0f);
    EXPECT_EQ(rl().gui_layer, 0);
}

// The page and its windows as a player sees them, checked where a player
// would look.
TEST_F(WindowInventoryScene, PicturesOfThePageAndItsWindows) {
    const Color row_face{0xf0, 0xe8, 0xd2, 255};
    const Color hovered_row_face{0xf6, 0xf1, 0xe4, 255};
    const Color green{0x0e, 0x96, 0x22, 255};
    const Color red{0xd4, 0x15, 0x3b, 255};
    // A 280 by 48 area around the centre of backpack row `index`.
    const auto row_area = [](std::size_t index) {
        const Point centre = backpack_row(index);
        return Rect{centre.x - 140, centre.y - 24, 280, 48};
    };

    scroll_to_deck();
    scene_test::move_mouse(backpack_row(1));
    {
        const scene_test::Picture page("inventory.png", kFelt, [this] { draw(); });
        const Rect title_band{0, kCardsTop - kDeckCardsBelowTitle, rl().screen.x, 70};
        // The title of a deck of 4 is drawn in deck_title(4)'s red within a 70-pixel band.
        EXPECT_GT(page.count(title_band, deck_title(4).color), 300) << "a deck of 4 has a red title";
        EXPECT_GT(page.count(row_area(1), hovered_row_face, 2), 2000) << "the row under the mouse lights up";
        // None of the hovered row's pixels keep the plain row colour.
        EXPECT_EQ(page.count(row_area(1), row_face, 2), 0);
        EXPECT_GT(page.count(row_area(0), row_face, 2), 2000);
    }

    // A Rare card: the preview beside it wears the Epic frame.
    std::size_t rare = 0;
    while (deck_card(rare).card.rarity != Rarity::Rare) ++rare;
    // The first Rare card in the deck is opened, so the preview shows the next rarity, Epic.
    const Rect card = deck_card_rect(deck_slot(rare));
    click({card.x + 12, card.y + 12});
    scene_test::settle_window(kUpgradeWindow);
    scene_.set_upgrade_amount(1500);
    scene_.set_upgrade_chance(37.5f);
    scene_test::move_mouse({4, rl().screen.y - 4});  // a hovered card is drawn lighter
    {
        const scene_test::Picture upgrade("inventory_upgrade.png", kFelt, [this] { draw(); });
        const Rect window = upgrade_window_rect(rl().screen);
        // The current card is drawn in the left half and the preview in the right, each in its
        // rarity's colour.
        const Rect left{window.x, window.y, window.w / 2, 460};
        const Rect right{window.x + window.w / 2, window.y, window.w / 2, 460};
        const Color rare_blue = client::color::rarity_color(Rarity::Rare);
        const Color epic_purple = client::color::rarity_color(Rarity::Epic);
        EXPECT_GT(upgrade.count(left, rare_blue), 1000);
        EXPECT_GT(upgrade.count(right, epic_purple), 1000);
        EXPECT_LT(upgrade.count(right, rare_blue), 100);
        // The try button's band: 602 below the window's top, 70 tall.
        EXPECT_GT(upgrade.count({window.x, window.y + 602, window.w, 70}, green, 12), 1000) << "the try button";
    }
    press_key(KEY_ESCAPE);

    const Point clear =
        centre_in_row({client::renderer::gui_smallest_button(0, rl().trans("clear_deck"), {0xe6, 0x9f, 0x12, 255})}, 0,
                      {kDeckLeft, kCardsTop - kDeckCardsBelowTitle + kDeckButtonsBelowTitle}, 24);
    click(clear);
    scene_test::settle_window(kClearDeckWindow);
    scene_test::move_mouse({4, rl().screen.y - 4});
    {
        const scene_test::Picture confirm("inventory_clear_deck.png", kFelt, [this] { draw(); });
        const Rect window = clear_deck_window_rect(rl().screen);
        EXPECT_GT(confirm.count(window, green, 12), 500) << "OK";
        EXPECT_GT(confirm.count(window, red, 12), 500) << "NO";
        // Plain row-colour pixels vanish from under the open confirmation.
        EXPECT_EQ(confirm.count(row_area(0), row_face, 2), 0) << "the page beneath is veiled";
    }
    press_key(KEY_ESCAPE);

    // At the top: a craftable card is drawn plain, the others faded.
    rl().scroll_panels[std::string(kMainPanel)].scroll = {0, 0};
    next_frame();
    // A 120 by 188 area around a craft card's centre.
    const auto card_area = [](Point centre) { return Rect{centre.x - 60, centre.y - 94, 120, 188}; };
    const Color parchment{0xf0, 0xe8, 0xd2, 255};
    {
        const scene_test::Picture top("inventory_top.png", kFelt, [this] { draw(); });
        // The Bear Trap, craftable, shows much parchment; the War Banner, not craftable, shows
        // almost none.
        EXPECT_GT(top.count(card_area(craft_centre("BearTrap")), parchment, 24), 300);
        EXPECT_LT(top.count(card_area(craft_centre("WarBanner")), parchment, 24), 30);
    }
    click(craft_centre("BearTrap"));
    scene_test::settle_window(kCraftWindow);
    scene_test::move_mouse({4, rl().screen.y - 4});
    {
        const scene_test::Picture craft("inventory_craft.png", kFelt, [this] { draw(); });
        const Rect window = craft_window_rect(rl().screen);
        EXPECT_GT(craft.count({window.x, window.y + 552, window.w, 64}, green, 12), 500) << "the craft button";
    }
    press_key(KEY_ESCAPE);
    // Every window here was left with Escape, and none of these clicks sent anything.
    EXPECT_TRUE(services_.sent_packets().empty());
}

}  // namespace
}  // namespace inventory_scene_test
