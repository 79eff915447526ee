/*
 * Draws the market screen over a wooden table. It shows the lot list with sortable headers, a
 * search field and paging, the player's inventory panels, card and item previews, drag-and-drop
 * selling, and the buy, sell and error windows. lots_, filter_, buy_candidate_, the two previews
 * and pending_offer_ are shared, each guarded by its own mutex. Header clicks, paging and an
 * emptied search only mark the filter as changed, and one MarketRequest with the filter goes out
 * at the end of the list's frame. A price click picks a lot to buy; dropping a held card or item
 * on the list prepares an offer to sell.
 */
#include "scene/market.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/inventory_panels.h"
#include "card/card_face.h"
#include "model/id.h"
#include "network/network_manager.h"
#include "raylib.h"
#include "render/gui.h"
#include "render/palette.h"
#include "render/renderer.h"
#include "scene/market_layout.h"
#include "table/wooden_table.h"

namespace client::scene::market {

namespace {

namespace packet = common::protocol::packet;
namespace entry = common::model::market_entry;
using renderer::GuiEntity;

using palette::kInk;
constexpr Color kFrame = palette::kGrey;
constexpr Color kPaper = palette::kPaper;
// Alpha 25 only tints a hovered row.
constexpr Color kRowHover{26, 84, 171, 25};
constexpr Color kBuyFace = palette::kBlue;
constexpr Color kPriceColor = palette::kGold;
constexpr Color kNextFace = palette::kGreen;
constexpr Color kBackFace = palette::kYellow;
constexpr Color kDropHighlight = palette::kHighlight;
constexpr float kHeaderLine = 22;
constexpr float kHeaderArrow = 24;
// A dragged item is drawn as a 144-pixel cell centred on the mouse.
constexpr float kBigItemCell = 144;
// The item tooltip sits 50 pixels right of the mouse.
constexpr Point kItemTooltipOffset{50, 0};

Point mouse_position() {
    const Vector2 at = GetMousePosition();
    return {at.x, at.y};
}

std::vector<GuiEntity> header_entities(std::int32_t layer, const MarketColumn& column,
                                       common::model::SortDirection dir) {
    std::vector<GuiEntity> row;
    // Only sortable columns get an arrow, and each shows the filter's current direction.
    if (column.sort != common::model::MarketSort::NoSort) {
        const char* arrow = dir == common::model::SortDirection::Asc ? "sort_up" : "sort_down";
        row.emplace_back(renderer::gui::Image{arrow, kHeaderArrow, kHeaderArrow});
        row.emplace_back(renderer::gui::Space{12});
    }
    row.push_back(renderer::gui_text_bold(layer, 24, std::string(column.title), kInk, 0));
    return row;
}

// Text of a plain cell: at the cell's left edge, centred in the row.
void render_cell_text(renderer::RlBackend& rl, std::string_view text, float x, float top) {
    // The text is centred vertically by half its measured height against half the row height.
    const Point size = rl.get_text_size(text, "play-24");
    rl.render_text("play-24", text, kInk, {x, top + kRowHeight * 0.5f - size.y * 0.5f});
}

}  // namespace

renderer::Rect MarketScene::get_market_bounds() const { return market_bounds(renderer::rl().screen); }

void MarketScene::clear_buy_candidate() {
    std::lock_guard lock(buy_mutex_);
    buy_candidate_.reset();
}

void MarketScene::render() {
    auto app = container_->get<app::App>();
    auto network = container_->get<network::NetworkManager>();
    auto& rl = renderer::rl();
    const Point screen = rl.screen;

    table::render_wooden_table(rl);
    const GuiEntity leave = renderer::gui_big_button_no_border(rl.gui_layer, rl.trans("back"));
    // Leaving drops any chosen lot, removes the buy window and returns to the main menu before
    // anything else of the screen is drawn.
    if (renderer::gui_render_entity(leave, false, false, 32, 32, 70).clicked()) {
        clear_buy_candidate();
        rl.gui_remove_window(kBuyWindow);
        app->alter_state([](app::GlobalState& global) { global.state = AppStateKind::MainMenu; });
        return;
    }

    // Read before the list lock is taken: no lock is held while the inventory's is.
    bool holding = false;
    app->with_inventory([&](app::PlayerLocalInventory* local) {
        holding = local && (app::held(local->card_selection) || app::held(local->item_selection));
    });
    // While a card or item is held, rows neither highlight nor open previews.
    render_lot_list(*app, *network, holding);

    app->render_player_inventory_cards(100, 0.2f * screen.y, 0.7f * screen.y);
    app->render_player_inventory_items(470, 0.2f * screen.y, 0.7f * screen.y);
    {
        std::lock_guard lock(card_preview_mutex_);
        // The card preview follows the mouse at full scale until the button is released.
        if (card_preview_) {
            card_preview_->position = mouse_position();
            card_preview_->scale = 1.0f;
            card::render_card(rl, *card_preview_);
        }
    }
    // Drops are checked after the inventory panels are drawn, so an offer made here opens the sell
    // window in this same frame.
    offer_dropped_good(*app);

    // A chosen lot to buy takes precedence over a pending sale; the sell window waits until the
    // buy window is gone.
    if (buy_candidate()) {
        render_buy_window(*network);
    } else if (pending_offer()) {
        render_sell_window(*network);
    }
    // The error window is drawn last, over the other windows.
    render_error_window();
}

void MarketScene::render_lot_list(app::App& app, network::NetworkManager& network, bool holding) {
    auto& rl = renderer::rl();
    const Point screen = rl.screen;
    const std::int32_t layer = rl.gui_layer;
    const Point mouse = mouse_position();
    const bool pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    const Rect bounds = market_bounds(screen);
    bool changed = false;

    // The lot list stays locked for the rest of this call, including render_lot and
    // render_previews. The filter, buy and preview locks are taken inside it.
    std::lock_guard list(lots_mutex_);
    // Dividing by the shorter side keeps the corners the same size, however large the bounds are.
    DrawRectangleRoundedLinesEx(bounds.to_rectangle(), 4.0f / std::min(bounds.w, bounds.h), 5, 4.0f, kFrame);

    {
        std::lock_guard lock(filter_mutex_);
        const float header_y = bounds.y - kHeaderHeight;
        for (const MarketColumn& column : market_columns()) {
            const renderer::GuiRow drawn = renderer::gui_render_entities(header_entities(layer, column, filter_.dir),
                                                                         false, false, column.x, header_y, kHeaderLine);
            // Any part of the header answers, the space beside its arrow too.
            const Rect header{column.x, header_y, drawn.cursor.x - column.x, kHeaderHeight};
            // Headers react only on gui layer 0, the same test the rows use for `reacts`.
            if (pressed && layer == 0 && renderer::contains(header, mouse)) {
                sort_by_column(filter_, column.sort);
                changed = true;
            }
        }
    }

    const float bottom_y = bounds.y + bounds.h + 32;
    const renderer::TextInputResult search =
        renderer::gui_render_text_input(kSearchField, {kListLeft, bottom_y, 400, 32}, "Search");
    // A submitted search is sent on its own request and does not touch the filter.
    if (search.state == renderer::gui_state::Submitted) {
        network.send(packet::MarketSearchRequest{search.text});
    } else if (search.text.empty() && rl.text_inputs[std::string(kSearchField)].focused &&
               (IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER))) {
        // Enter in the empty field goes back from a search to the plain list.
        changed = true;
    }

    const renderer::GuiRow paging = renderer::gui_render_entities(
        {renderer::gui_small_button(layer, rl.trans("next"), kNextFace), renderer::gui::Space{12},
         renderer::gui_small_button(layer, rl.trans("back"), kBackFace), renderer::gui::Space{12},
         renderer::gui_text(layer, 24, std::to_string(lots_.size()), kInk, 0)},
        true, false, kListLeft + 0.5f * screen.x, bottom_y, 32);
    {
        std::lock_guard lock(filter_mutex_);
        // Result 0 is "next" and result 2 is "back". A request is marked only when the paging call
        // reports a change.
        if (paging.results[0].clicked()) changed = next_page(filter_, lots_.size()) || changed;
        if (paging.results[2].clicked()) changed = previous_page(filter_) || changed;
    }

    const renderer::ScrollPanelResult panel = renderer::gui_render_scroll_panel(
        kGoodsPanel, {}, bounds, {0, 0, 0.5f * screen.x - 12, kRowHeight * static_cast<float>(lots_.size())});
    rl.begin_scissor_mode(panel.view);
    DrawRectangleRec(panel.view.to_rectangle(), kPaper);
    const bool reacts = layer == 0 && !holding && renderer::contains(panel.view, mouse);
    for (std::size_t i = 0; i < lots_.size(); ++i) {
        const float top = bounds.y + panel.scroll.y + kRowHeight * static_cast<float>(i);
        // Rows wholly above or below the view are skipped.
        if (top + kRowHeight < panel.view.y || top > panel.view.y + panel.view.h) continue;
        render_lot(app, lots_[i], top, reacts, mouse);
    }
    rl.end_scissor_mode();

    render_previews(mouse);

    // At most one MarketRequest per frame, with the filter read under its lock.
    if (changed) {
        std::lock_guard lock(filter_mutex_);
        network.send(packet::MarketRequest{filter_});
    }
}

void MarketScene::render_lot(app::App& app, const common::protocol::MarketLot& lot, float top, bool reacts,
                             Point mouse) {
    auto& rl = renderer::rl();
    const std::int32_t layer = rl.gui_layer;
    const auto& columns = market_columns();
    const Rect row{kListLeft, top, 0.5f * rl.screen.x, kRowHeight};
    if (reacts && renderer::contains(row, mouse)) {
        DrawRectangleRec(row.to_rectangle(), kRowHover);
        rl.hover = true;
    }

    const renderer::GuiRow price =
        renderer::gui_render_entities({renderer::gui_small_button(layer, "$", kBuyFace), renderer::gui::Space{8},
                                       renderer::gui::Image{"coin", 16, 16}, renderer::gui::Space{8},
                                       renderer::gui_text(layer, 24, std::to_string(lot.price), kPriceColor, 0)},
                                      false, false, columns[0].x, top, kRowHeight);
    // A copy of the lot becomes the buy candidate, and render opens the buy window later in this
    // frame.
    if (price.results[0].clicked()) {
        std::lock_guard lock(buy_mutex_);
        buy_candidate_ = lot;
    }

    render_cell_text(rl, std::to_string(lot.q), columns[1].x, top);

    // Both catalogue lookups go to lot_good, which picks the name, colour and icon.
    const LotGood good = lot_good(
        lot.entry, [&app](std::string_view ty) { return app.get_card(ty); },
        [&app](std::string_view ty) { return app.get_item_by(ty); });
    std::vector<GuiEntity> good_row;
    if (good.icon) good_row.emplace_back(renderer::gui::Image{*good.icon, 16, 16});
    good_row.push_back(renderer::gui_text(layer, 24, good.name, good.color, 0));
    renderer::gui_render_entities(good_row, false, false, columns[2].x, top, kRowHeight);

    render_cell_text(rl, per_unit_text(lot.price, lot.q), columns[3].x, top);
    render_cell_text(rl, lot.seller, columns[4].x, top);

    const Rect good_cell{columns[2].x, top, columns[2].width, kRowHeight};
    // Previews open only on a left press inside the good's cell, while rows react.
    if (!reacts || !IsMouseButtonPressed(MOUSE_BUTTON_LEFT) || !renderer::contains(good_cell, mouse)) return;
    if (const auto* card = std::get_if<entry::Card>(&lot.entry)) {
        // A type the catalogue lacks has no face to show.
        if (auto found = app.get_card(card->ty)) {
            // The lot's rarity replaces the catalogue card's own rarity.
            found->rarity = card->rarity;
            std::lock_guard lock(card_preview_mutex_);
            card_preview_ = card::RenderCard::of(*found, common::model::Id::random().text);
        }
    } else if (const auto found = app.get_item_by(std::get<entry::Item>(lot.entry).ty)) {
        std::lock_guard lock(item_preview_mutex_);
        // The item preview carries the lot's quantity.
        item_preview_ = card::RenderCraftItem(*found, lot.q);
    }
}

void MarketScene::render_previews(Point mouse) {
    const bool released = IsMouseButtonReleased(MOUSE_BUTTON_LEFT);
    // A release clears both previews, so a preview lasts only while the button is held.
    if (released) {
        std::lock_guard lock(card_preview_mutex_);
        card_preview_.reset();
    }
    std::lock_guard lock(item_preview_mutex_);
    if (released) item_preview_.reset();
    if (item_preview_) {
        // The tooltip is set each frame the item preview exists.
        renderer::rl().hovered_item = renderer::HoveredItem{
            renderer::HoveredCraftItem{item_preview_->item, item_preview_->name, item_preview_->count},
            mouse + kItemTooltipOffset};
    }
}

void MarketScene::offer_dropped_good(app::App& app) {
    auto& rl = renderer::rl();
    const Point mouse = mouse_position();
    const Rect bounds = market_bounds(rl.screen);
    std::optional<common::protocol::SellRequestMessage> offer;
    app.with_inventory([&](app::PlayerLocalInventory* local) {
        if (!local) return;
        if (const card::RenderCraftItem* item = app::held(local->item_selection)) {
            // While an item is held, the list lights up as a drop target, and the item is drawn
            // under the mouse.
            DrawRectangleRec(bounds.to_rectangle(), kDropHighlight);
            renderer::gui_render_entity(app::item_cell(*item, item->count, kBigItemCell), false, false,
                                        mouse.x - kBigItemCell / 2, mouse.y - kBigItemCell / 2, kBigItemCell);
        } else if (const card::RenderCraftItem* dropped = app::released(local->item_selection)) {
            if (renderer::contains(bounds, mouse)) {
                // A dropped item offers its whole stack count.
                offer = common::protocol::SellRequestMessage{entry::Item{dropped->item.ty}, 0, dropped->count, 0};
            }
        }
        if (const card::RenderCard* card = app::held(local->card_selection)) {
            DrawRectangleRec(bounds.to_rectangle(), kDropHighlight);
            card::RenderCard shown = *card;
            shown.position = mouse;
            shown.scale = 1.0f;
            card::render_card(rl, shown);
        } else if (const card::RenderCard* dropped = app::released(local->card_selection)) {
            if (renderer::contains(bounds, mouse)) {
                // A dropped card is offered as a single card of its type and rarity.
                offer =
                    common::protocol::SellRequestMessage{entry::Card{dropped->card.ty, dropped->card.rarity}, 0, 1, 0};
            }
        }
    });
    // A drop outside the list makes no offer and leaves any pending offer as it was.
    if (offer) {
        std::lock_guard lock(offer_mutex_);
        pending_offer_ = std::move(offer);
    }
}

}  // namespace client::scene::market
