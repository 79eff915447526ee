// The market in a window with the real bundle art, driven by mouse and key
// input fed through the platform's input handlers, each press held over one
// frame and released over the next: header clicks, paging and the search
// field ask for pages; a "$" opens the buy window whose OK buys the lot; a
// card or an item stack dropped on the list opens the sell window, which
// sends the offer once it has a duration and a valid price; a refused trade
// shows its window. Leaves market.png, market_buy.png, market_sell.png and
// market_error.png in the build tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/inventory_panels.h"
#include "raylib.h"
#include "render/color.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "scene/market.h"
#include "scene/market_layout.h"
#include "scene/window_widgets.h"
#include "scene_window_env.h"

namespace market_scene_test {
namespace {

using namespace client::scene::market;
using client::renderer::rl;
using common::model::MarketSort;
using common::model::Rarity;
using common::model::SortDirection;
using common::protocol::MarketFilter;
using common::protocol::MarketLot;
using common::protocol::Packet;
using common::protocol::SellRequestMessage;
namespace entry = common::model::market_entry;
namespace packet = common::protocol::packet;

// kBackground is what each Picture is drawn over, and kInk and kPaper are the message and list
// colours that the picture checks count.
constexpr Color kBackground{30, 34, 40, 255};
constexpr Color kInk{43, 42, 40, 255};
constexpr Color kPaper{240, 232, 210, 255};

// Lot i takes goods[i % 5], so lot0 is an Imp card, lot1 iron ore and lot2 a Legendary Gargoyle.
// Items get quantity 3+i (lot1 holds 4) and cards 1. The price is 100+25i, so lot1 costs 125.
// Seller ids alternate by parity, so lot1 belongs to seller1.
std::vector<MarketLot> lots(std::size_t count) {
    const common::protocol::MarketEntry goods[] = {entry::Card{"Imp", Rarity::Normal}, entry::Item{"IronOre"},
                                                   entry::Card{"Gargoyle", Rarity::Legendary}, entry::Item{"Crown"},
                                                   entry::Card{"Succubus", Rarity::Rare}};
    std::vector<MarketLot> out;
    for (std::size_t i = 0; i < count; ++i) {
        MarketLot lot;
        lot.id = common::model::Id::of("lot" + std::to_string(i));
        lot.entry = goods[i % std::size(goods)];
        lot.q = std::holds_alternative<entry::Item>(lot.entry) ? 3 + i : 1;
        lot.price = 100 + 25 * static_cast<std::int64_t>(i);
        lot.seller = i % 2 ? "Guild Merchant" : "Ada";
        lot.seller_id = common::model::Id::of("seller" + std::to_string(i % 2));
        out.push_back(std::move(lot));
    }
    return out;
}

class WindowMarketScene : public scene_test::WindowSceneTest {
  protected:
    // Windows, scroll panels and text inputs are removed by name from the renderer state. This way
    // each test starts with no window open, no scroll offset and no typed text left by an earlier
    // test.
    void SetUp() override {
        WindowSceneTest::SetUp();
        // Nothing more is set up when the base fixture skipped or failed.
        if (IsSkipped() || HasFatalFailure()) return;
        auto& r = rl();
        for (const std::string_view name : {kBuyWindow, kSellWindow, kErrorWindow}) r.gui_remove_window(name);
        for (const std::string_view name : {kGoodsPanel, client::app::kCardsPanel, client::app::kItemsPanel}) {
            r.scroll_panels.erase(std::string(name));
        }
        for (const std::string_view name : {kSearchField, kPriceField, client::app::kCardFilter}) {
            r.text_inputs.erase(std::string(name));
        }

        std::vector<common::model::Card> catalogue = scene_test::load_catalogue();
        catalogue.resize(24);
        for (const auto& card : catalogue) services_.app->store_card(card);
        for (auto& item : scene_test::load_items()) services_.app->store_item(std::move(item));
        common::model::PlayerProfile profile;
        profile.gold = 1234;
        services_.app->set_profile(profile);

        common::model::PlayerInventory inventory;
        // The sell tests drag from this inventory: backpack row 0 holds the two Normal Succubus
        // cards, and the first item cell holds the 7 iron ores.
        inventory.cards.cards[{"Succubus", Rarity::Normal}] = 2;
        inventory.cards.cards[{"Gargoyle", Rarity::Epic}] = 1;
        inventory.items.add({*services_.app->get_item_by("IronOre"), 7});
        services_.app->set_inventory(inventory);
        services_.app->set_state(AppStateKind::Market);
        // Twelve lots are fewer than a full page of 100, so "next" does nothing until a test sets
        // 100 lots.
        scene_.set_lots(lots(12));
        next_frame();
        // Entering the market sends the first page request on the first frame. Taking it here
        // leaves each test seeing only the packets it causes itself.
        services_.sent_packets();  // the request for the first page, sent on entering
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
    void type(const std::string& text) {
        scene_test::type_text(text, [this] { draw(); });
    }
    // Press, move and release each get their own frame, so the scene sees a press at `from`, a
    // held move to `to` and a release there.
    void drag(Point from, Point to) {
        scene_test::move_mouse(from);
        scene_test::left_button(true);
        next_frame();
        scene_test::move_mouse(to);
        next_frame();
        scene_test::left_button(false);
        next_frame();
    }

    // A widget's width is the advance gui_render_entity reports for it at the origin with the
    // given line height. The positions below add these advances the way the rows are laid out.
    static float width_of(const client::renderer::GuiEntity& entity, float line_height) {
        return client::renderer::gui_render_entity(rl(), entity, false, true, 0, 0, line_height).advance;
    }
    Rect bounds() const { return scene_.get_market_bounds(); }
    // The point is 10 px into the column and 11 px down from the top of the header strip, which
    // lies kHeaderHeight above the list.
    Point header(std::size_t column) const {
        return {market_columns()[column].x + 10, bounds().y - kHeaderHeight + 11};
    }
    // The paging buttons, right to left from the panel's right edge: "next", then "back".
    Point paging(bool next) const {
        // "next" is centred half its width left of the panel's right edge, and "back" sits 12 px
        // further left. Both are 48 px below the list's bottom.
        const float right = kListLeft + bounds().w;
        const float next_w =
            width_of(client::renderer::gui_small_button(0, rl().trans("next"), {14, 150, 34, 255}), 32);
        if (next) return {right - next_w / 2, bounds().y + bounds().h + 48};
        const float back_w =
            width_of(client::renderer::gui_small_button(0, rl().trans("back"), {235, 213, 16, 255}), 32);
        return {right - next_w - 12 - back_w / 2, bounds().y + bounds().h + 48};
    }
    Point buy_button(std::size_t row) const {
        // The "$" button starts at the list's left edge, so its centre is half its width in, and
        // 16 px down into the row.
        const float w = width_of(client::renderer::gui_small_button(0, "$", {26, 84, 171, 255}), kRowHeight);
        return {kListLeft + w / 2, bounds().y + kRowHeight * static_cast<float>(row) + 16};
    }
    // The search field is on the same line as the paging buttons, 100 px right of the list's left
    // edge.
    Point search_field() const { return {kListLeft + 100, bounds().y + bounds().h + 48}; }
    // These points fall inside the inventory's first card row and first item cell, where the drag
    // tests start.
    static Point backpack_row(std::size_t index) {
        return {100 + 16 + 150, rl().screen.y * 0.2f + client::app::kBackpackFirstRow + 32 +
                                    client::app::kBackpackRowStep * static_cast<float>(index)};
    }
    static Point first_item_cell() { return {470 + 16 + 36, rl().screen.y * 0.2f + 16 + 36}; }

    // A widget's centre in a row centred on centre_x.
    static Point in_centred_row(const std::vector<client::renderer::GuiEntity>& row, std::size_t index, float centre_x,
                                float y, float line_height) {
        // The whole row is measured, its start is set at centre_x minus half the total width, and
        // the advances before `index` are added. For widths 100, 12 and 100 centred on 500, the
        // total is 212, so the start is 394. Index 2 then gives 394+112+50 = 556.
        const auto measured = client::renderer::gui_render_entities(rl(), row, false, true, 0, 0, line_height);
        float width = 0;
        for (const auto& result : measured.results) width += result.advance;
        float x = centre_x - width / 2;
        for (std::size_t i = 0; i < index; ++i) x += measured.results[i].advance;
        return {x + measured.results[index].advance / 2, y + line_height / 2};
    }
    // The sell window is 600×420, centred on the screen.
    Rect sell_window() const { return {rl().screen.x / 2 - 300, rl().screen.y / 2 - 210, 600, 420}; }
    Point sell_button(std::size_t index) const {
        // Space entries sit between the three buttons, so button k is entry 2k of the row, and
        // index 1 is "Sell (12H)".
        std::vector<client::renderer::GuiEntity> row;
        for (const char* label : {"Sell (6H)", "Sell (12H)", "Sell (24H)"}) {
            if (!row.empty()) row.emplace_back(client::renderer::gui::Space{12});
            row.push_back(client::scene::window_button(1, label, client::scene::ButtonStyle::Green));
        }
        const Rect window = sell_window();
        return in_centred_row(row, 2 * index, window.x + window.w / 2, window.y + 280, 64);
    }
    Point price_field() const {
        const Rect window = sell_window();
        // The price field is at the window's horizontal centre, 216 px below its top.
        return {window.x + window.w / 2, window.y + 216};
    }
    // Types the price into the sell window's field and presses Enter.
    void enter_price(const std::string& text) {
        click(price_field());
        type(text);
        press_key(KEY_ENTER);
    }

    static MarketFilter filter_of(std::uint64_t page, MarketSort sort, SortDirection dir) {
        // The last field of each filter built here is left empty.
        return MarketFilter{page, sort, dir, std::nullopt};
    }

    scene_test::SceneServices services_;
    // scene_ is built from services_.container, so services_ has to be declared first; member
    // order makes sure it is constructed first.
    MarketScene scene_{services_.container};
};

// Each click sends exactly one MarketRequest for page 0 with the new key. Because the direction
// flips on every click, "Good" after the Asc "Quantity" click comes out Desc.
TEST_F(WindowMarketScene, HeaderClicksFlipTheSortAndAskForThatPage) {
    const struct {
        std::size_t column;
        MarketFilter sent;
    } clicks[] = {
        {0, filter_of(0, MarketSort::Price, SortDirection::Asc)},   // on the arrow
        {0, filter_of(0, MarketSort::Price, SortDirection::Desc)},  // twice: flipped back
        {1, filter_of(0, MarketSort::NoSort, SortDirection::Asc)},  // "Quantity" has no key
        {2, filter_of(0, MarketSort::Name, SortDirection::Desc)},   // "Good"
    };
    for (const auto& c : clicks) {
        click(header(c.column));
        EXPECT_EQ(services_.sent_packets(), std::vector<Packet>{packet::MarketRequest{c.sent}}) << c.column;
    }
    // The filter from the last click stays in the scene.
    EXPECT_EQ(scene_.filter(), clicks[3].sent) << "kept for the next visit";
}

// With SetUp's 12 lots on page 0, neither button sends anything. Only a full 100-lot page lets
// "next" ask for page 1, and "back" then asks for page 0 again.
TEST_F(WindowMarketScene, NextTurnsThePageOnlyAfterAFullPageAndBackStopsAtZero) {
    click(paging(false));
    EXPECT_TRUE(services_.sent_packets().empty()) << "back on page 0";

    scene_.set_lots(lots(99));
    click(paging(true));
    EXPECT_TRUE(services_.sent_packets().empty()) << "99 lots: the last page";

    scene_.set_lots(lots(100));
    click(paging(true));
    EXPECT_EQ(services_.sent_packets(),
              std::vector<Packet>{packet::MarketRequest{filter_of(1, MarketSort::NoSort, SortDirection::Desc)}});
    click(paging(false));
    EXPECT_EQ(services_.sent_packets(),
              std::vector<Packet>{packet::MarketRequest{filter_of(0, MarketSort::NoSort, SortDirection::Desc)}});
}

TEST_F(WindowMarketScene, SearchSendsTheTextAndAnEmptySearchTheFilter) {
    click(search_field());
    type("dragon");
    press_key(KEY_ENTER);
    // The search sends only the typed text, not the filter.
    EXPECT_EQ(services_.sent_packets(), std::vector<Packet>{packet::MarketSearchRequest{"dragon"}});
    EXPECT_EQ(scene_.filter(), MarketFilter{}) << "the search leaves the filter alone";

    press_key(KEY_ENTER);  // the field is empty again: back to the plain list
    EXPECT_EQ(services_.sent_packets(), std::vector<Packet>{packet::MarketRequest{MarketFilter{}}});
}

// After sorting by price, the "$" on row 1 picks lot1: price 125, seller1. That is why the OK
// button below reads "125 OK".
TEST_F(WindowMarketScene, BuyingSendsTheFilterTheSellerAndTheLot) {
    click(header(0));  // the filter now sorts by price
    services_.sent_packets();
    click(buy_button(1));
    ASSERT_TRUE(scene_.buy_candidate());
    EXPECT_EQ(scene_.buy_candidate()->id.text, "lot1");
    ASSERT_TRUE(rl().windows.contains(kBuyWindow));
    scene_test::settle_window(kBuyWindow);

    // The buy window is 600×250, centred on the screen. Its button row is 90 px above the bottom,
    // with OK as entry 0 and cancel as entry 2, a Space between them.
    const Rect window{rl().screen.x / 2 - 300, rl().screen.y / 2 - 125, 600, 250};
    const std::vector<client::renderer::GuiEntity> row{
        client::scene::window_button(1, "125 OK", client::scene::ButtonStyle::Green,
                                     client::renderer::gui::Image{"coin", 32, 32}),
        client::renderer::gui::Space{32},
        client::scene::window_button(1, rl().trans("cancel"), client::scene::ButtonStyle::Red)};
    click(in_centred_row(row, 0, window.x + window.w / 2, window.y + window.h - 90, 64));
    // The buy packet carries the filter in force, the lot's seller id and the lot id.
    EXPECT_EQ(
        services_.sent_packets(),
        std::vector<Packet>{(packet::MarketBuy{filter_of(0, MarketSort::Price, SortDirection::Asc),
                                               common::model::Id::of("seller1"), common::model::Id::of("lot1")})});
    EXPECT_FALSE(scene_.buy_candidate());
    EXPECT_FALSE(rl().windows.contains(kBuyWindow));

    click(buy_button(2));
    scene_test::settle_window(kBuyWindow);
    click(in_centred_row(row, 2, window.x + window.w / 2, window.y + window.h - 90, 64));
    EXPECT_TRUE(services_.sent_packets().empty()) << "cancelled";
    EXPECT_FALSE(scene_.buy_candidate());
    // Layer 0 means no window is left over the list, so it takes clicks again.
    EXPECT_EQ(rl().gui_layer, 0);
}

// Holding the button on lot0's Good cell previews the Imp card, and releasing it ends the preview.
TEST_F(WindowMarketScene, PressingAGoodPreviewsItUntilTheButtonGoesUp) {
    const Point good{market_columns()[2].x + 40, bounds().y + 16};  // lot0: a card
    scene_test::move_mouse(good);
    scene_test::left_button(true);
    next_frame();
    ASSERT_TRUE(scene_.card_preview());
    EXPECT_EQ(scene_.card_preview()->card.ty, "Imp");
    scene_test::left_button(false);
    next_frame();
    EXPECT_FALSE(scene_.card_preview());

    // hovered_item is cleared so that the assertion below can only see what this press sets.
    rl().hovered_item.reset();
    // A whole click, released in the same sequence, leaves no item preview. The preview shows only
    // while the button is held, with lot1's count of 4.
    click({good.x, good.y + kRowHeight});  // lot1: three iron ores
    EXPECT_FALSE(scene_.item_preview());
    scene_test::left_button(true);
    next_frame();
    ASSERT_TRUE(scene_.item_preview());
    EXPECT_EQ(scene_.item_preview()->count, 4u);
    ASSERT_TRUE(rl().hovered_item) << "an item shows as its tooltip";
    scene_test::left_button(false);
    next_frame();
    // Previewing sends nothing.
    EXPECT_TRUE(services_.sent_packets().empty());
}

// A card dropped on the list becomes a pending offer of quantity 1, with price and hours still 0.
// Picking 12H sets the hours, but a price of 0 is not ready, so nothing goes out until "250" is
// entered.
TEST_F(WindowMarketScene, ADroppedCardIsOfferedOnceItHasADurationAndAPrice) {
    drag(backpack_row(0), {1200, 600});
    ASSERT_EQ(scene_.pending_offer(), (SellRequestMessage{entry::Card{"Succubus", Rarity::Normal}, 0, 1, 0}));
    ASSERT_TRUE(rl().windows.contains(kSellWindow));
    scene_test::settle_window(kSellWindow);

    click(sell_button(1));
    EXPECT_EQ(scene_.pending_offer()->interval_hours, 12u);
    EXPECT_TRUE(services_.sent_packets().empty()) << "no price yet";

    enter_price("250");
    EXPECT_EQ(services_.sent_packets(),
              std::vector<Packet>{(packet::MarketSell{{entry::Card{"Succubus", Rarity::Normal}, 250, 1, 12}})});
    EXPECT_FALSE(scene_.pending_offer());
    EXPECT_FALSE(rl().windows.contains(kSellWindow));
    EXPECT_EQ(rl().gui_layer, 0);
}

// The whole stack of 7 is offered. 1000000 is above the limit, so the offer stays open and nothing
// is sent; 999999 is sent with 24 hours.
TEST_F(WindowMarketScene, AnItemStackIsOfferedWholeAndOnlyAtAValidPrice) {
    drag(first_item_cell(), {1200, 600});
    ASSERT_EQ(scene_.pending_offer(), (SellRequestMessage{entry::Item{"IronOre"}, 0, 7, 0}));
    scene_test::settle_window(kSellWindow);

    click(sell_button(2));
    enter_price("1000000");
    EXPECT_TRUE(services_.sent_packets().empty());
    EXPECT_TRUE(scene_.pending_offer());
    enter_price("999999");
    EXPECT_EQ(services_.sent_packets(),
              std::vector<Packet>{(packet::MarketSell{{entry::Item{"IronOre"}, 999999, 7, 24}})});

    // A good let go outside the list offers nothing.
    drag(first_item_cell(), {700, 600});
    // The pending offer was cleared by the sale above, and a drop outside the list does not create
    // a new one.
    EXPECT_FALSE(scene_.pending_offer());
}

// The error window is as wide as its translated message plus 32. It raises gui_layer to 1, which
// stops the list from taking clicks, and Escape clears the error and closes the window.
TEST_F(WindowMarketScene, ARefusedTradeShowsItsMessageUntilClosed) {
    scene_.set_error(common::model::MarketError::NoGold);
    next_frame();
    ASSERT_TRUE(rl().windows.contains(kErrorWindow));
    const Point text = rl().get_text_size(rl().trans("market.no_gold"), "play-30");
    EXPECT_EQ(rl().windows.at(std::string(kErrorWindow)).rect.w, text.x + 32);
    EXPECT_EQ(rl().gui_layer, 1);

    click(buy_button(0));
    EXPECT_FALSE(scene_.buy_candidate()) << "the list beneath does not answer";

    press_key(KEY_ESCAPE);
    EXPECT_FALSE(scene_.error());
    EXPECT_FALSE(rl().windows.contains(kErrorWindow));
    EXPECT_EQ(rl().gui_layer, 0);
}

TEST_F(WindowMarketScene, TheLeaveButtonGoesBackToTheMenu) {
    // The leave button is the one at (60, 60).
    click({60, 60});
    EXPECT_EQ(services_.app->get_state().state.kind, AppStateKind::MainMenu);
}

// The market and its windows as a player sees them, checked where a player
// would look.
TEST_F(WindowMarketScene, PicturesOfTheListAndItsWindows) {
    const Color green{14, 150, 34, 255};
    const Color red{212, 21, 59, 255};
    const Color row_hover{219, 217, 206, 255};  // the paper under a blue tint of 25/255
    const auto row_area = [&](std::size_t row) {
        return Rect{kListLeft + 200, bounds().y + kRowHeight * static_cast<float>(row) + 2, 600, kRowHeight - 4};
    };
    // The mouse sits in row 3's Per unit cell, so row 3 draws the hover tint and row 4 does not.
    scene_test::move_mouse({market_columns()[3].x + 100, bounds().y + 3 * kRowHeight + 16});
    {
        const scene_test::Picture list("market.png", kBackground, [this] { draw(); });
        EXPECT_GT(list.count(row_area(3), row_hover, 3), 5000) << "the row under the mouse";
        EXPECT_LT(list.count(row_area(4), row_hover, 3), 100);
        const Rect good{market_columns()[2].x, bounds().y + 2 * kRowHeight, 300, kRowHeight};
        EXPECT_GT(list.count(good, client::color::rarity_color(Rarity::Legendary), 24), 30)
            << "a Legendary card's name";
        // The 30 px strip at the list's left edge spans all 12 rows from SetUp, so blue must show
        // on each of them.
        EXPECT_GT(list.count({kListLeft, bounds().y, 30, 12 * kRowHeight}, {26, 84, 171, 255}, 12), 1000)
            << "a $ button on every row";
    }

    click(buy_button(2));
    scene_test::settle_window(kBuyWindow);
    {
        const scene_test::Picture buy("market_buy.png", kBackground, [this] { draw(); });
        const Rect window = rl().windows.at(std::string(kBuyWindow)).rect;
        EXPECT_GT(buy.count(window, green, 12), 1000) << "the price and OK";
        EXPECT_GT(buy.count(window, red, 12), 1000) << "cancel";
    }
    press_key(KEY_ESCAPE);

    drag(first_item_cell(), {1200, 600});
    scene_test::settle_window(kSellWindow);
    // The mouse is parked in the bottom-left corner so that no button draws a hover colour in the
    // picture.
    scene_test::move_mouse({4, rl().screen.y - 4});
    {
        const scene_test::Picture sell("market_sell.png", kBackground, [this] { draw(); });
        const Rect window = sell_window();
        EXPECT_GT(sell.count({window.x, window.y + 280, window.w, 64}, green, 12), 3000) << "three Sell buttons";
        // Not one paper pixel in row 0 shows that the sell window's veil covers the list.
        EXPECT_EQ(sell.count(row_area(0), kPaper, 8), 0) << "the list beneath is veiled";
    }
    press_key(KEY_ESCAPE);

    scene_.set_error(common::model::MarketError::NoGood);
    next_frame();
    scene_test::settle_window(kErrorWindow);
    {
        const scene_test::Picture error("market_error.png", kBackground, [this] { draw(); });
        EXPECT_GT(error.count(rl().windows.at(std::string(kErrorWindow)).rect, kInk, 16), 100) << "the message";
    }
    press_key(KEY_ESCAPE);
    // Escape closed the buy and sell windows without sending anything, and the pictures themselves
    // send nothing.
    EXPECT_TRUE(services_.sent_packets().empty());
}

}  // namespace
}  // namespace market_scene_test
