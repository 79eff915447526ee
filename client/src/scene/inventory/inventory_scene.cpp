/*
 * Draws the inventory page each frame and turns mouse and key input into changes to the local
 * inventory. render measures the page first and opens a scroll panel clipped to its view. Inside
 * the clip it draws the back button, the craft list, the deck title, the deck buttons, the deck
 * cards and the backpack. It then draws the cards held by the mouse and the three windows on top.
 * Scene state sits in fields that each have their own lock. The inventory is reached only through
 * app->with_inventory, and each deck walk collects its intents, which are applied once that call
 * has returned.
 */
#include "scene/inventory/inventory_scene.h"

#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/inventory_panels.h"
#include "app/inventory_sort.h"
#include "card/card_face.h"
#include "network/network_manager.h"
#include "protocol/packet.h"
#include "raylib.h"
#include "render/gui.h"
#include "render/palette.h"
#include "render/renderer.h"
#include "scene/inventory/inventory_layout.h"
#include "table/wooden_table.h"

namespace client::scene::inventory {

namespace {

using app::PlayerLocalInventory;
using renderer::GuiEntity;

constexpr Color kFelt = palette::kFeltGreen;
constexpr Color kTitleInk = palette::kGrey;
constexpr Color kDropHighlight = palette::kHighlight;
constexpr Color kBlueFace = palette::kBlue;
constexpr Color kOrangeFace{0xe6, 0x9f, 0x12, 255};
constexpr float kBackLine = 70;
constexpr float kDeckButtonLine = 24;
// Written to rl.cursor_kind: this one over a target that acts on a click, kCursorPick over a deck
// card that can be picked up.
constexpr std::uint8_t kCursorActive = 1;
constexpr std::uint8_t kCursorPick = 2;

Point mouse_position() {
    const Vector2 at = GetMousePosition();
    return {at.x, at.y};
}

// The deck's button that was clicked: name before tier before rarity.
std::optional<app::InventorySort> deck_sort_clicked(const renderer::GuiRow& row) {
    // The results hold the Space entries too, so the buttons sit at 0 (clear), 2 (rarity), 4
    // (tier) and 6 (name).
    if (row.results[6].clicked()) return app::InventorySort::Name;
    if (row.results[4].clicked()) return app::InventorySort::Tier;
    if (row.results[2].clicked()) return app::InventorySort::Rarity;
    return std::nullopt;
}

// A backpack card dropped on the deck: it leaves the backpack under its Id
// and joins the deck under the same Id.
void move_to_deck(PlayerLocalInventory& local, const card::RenderCard& card, network::NetworkManager& network) {
    const common::model::Id id = common::model::Id::of(card.id);
    // The server may have taken that very card meanwhile (a sale); then there is nothing to move.
    if (local.backpack.map.erase(id) == 0) return;
    // Reached only when the erase removed the card; a card already gone changes nothing and sends
    // nothing.
    local.backpack.rebuild();
    local.deck.add(id, card);
    // The packet names the card's type and rarity, not its Id.
    network.send(common::protocol::packet::RequestInventoryCardToDeck{card.card.ty, card.card.rarity});
    local.regroup_cards();
}

}  // namespace

void InventoryScene::render() {
    auto app = container_->get<app::App>();
    auto network = container_->get<network::NetworkManager>();
    auto& rl = renderer::rl();
    const Point screen = rl.screen;

    std::size_t craft_cards = 0;
    {
        std::lock_guard lock(craft_list_mutex_);
        // The list is built here too, because page_height needs its count before render_craft_list
        // runs.
        if (craft_list_.empty()) craft_list_ = craft_list(app->cards());
        craft_cards = craft_list_.size();
    }
    std::size_t deck_cards = 0;
    app->with_inventory([&](PlayerLocalInventory* local) {
        // The slot count comes from deck.vec, the list that render_deck_cards lays out; the title
        // below counts deck.map.
        if (local) deck_cards = local->deck.vec.size();
    });
    const renderer::ScrollPanelResult page =
        renderer::gui_render_scroll_panel(kMainPanel, {app::kCardsPanel, app::kItemsPanel}, {0, 0, screen.x, screen.y},
                                          {0, 0, screen.x - 12, page_height(craft_cards, deck_cards, screen.x)});
    // Everything up to end_scissor_mode is clipped to the visible part of the page. The held cards
    // and windows after it are not clipped.
    rl.begin_scissor_mode(page.view);
    ClearBackground(kFelt);
    table::render_wooden_table(rl);
    // Adding the scroll offset here moves every page element with the scroll bar. page_height
    // assumes the same offsets with zero scroll.
    const Point top = page.scroll + Point{kPageMargin, kPageMargin};

    const GuiEntity back = renderer::gui_big_button_no_border(rl.gui_layer, "Back");
    if (renderer::gui_render_entity(back, false, false, top.x, top.y, kBackLine).clicked()) {
        app->alter_state([](app::GlobalState& global) { global.state = AppStateKind::MainMenu; });
    }

    const float craft_y = top.y + kSectionStep;
    rl.render_section_title("Craft", craft_y, kTitleInk);
    app->render_player_inventory_items(top.x, craft_y + kSectionStep, 0.7f * screen.y);
    const float last_craft_row = render_craft_list(*app, {top.x + kCraftListLeft, craft_y + kSectionStep}, page.view);

    // Uses the same offsets as page_height, so the measured height matches what is drawn.
    const float deck_y = last_craft_row + kDeckTitleBelowCraft;
    std::size_t deck_size = 0;
    app->with_inventory([&](PlayerLocalInventory* local) {
        if (local) deck_size = local->deck.map.size();
    });
    const DeckTitle title = deck_title(deck_size);
    rl.render_section_title(title.text, deck_y, title.color);
    render_deck_buttons(*app, deck_y);

    const float cards_top = deck_y + kDeckCardsBelowTitle;
    // The intents are applied after the with_inventory walk has returned, so no scene lock is
    // taken while the inventory lock is held.
    apply_deck_intents(*app, render_deck_cards(*app, cards_top, page.view));
    {
        std::lock_guard lock(deck_area_mutex_);
        // Stored before render_held_cards reads it through deck_area(), so drops in this frame
        // test this frame's position.
        deck_area_ = inventory::deck_area(cards_top, screen.x);
    }
    app->render_player_inventory_cards(kBackpackLeft, cards_top, kDropHeight);
    // Only at GUI layer 0, the same condition under which the cards react to the mouse. At another
    // layer a drag in progress stays held.
    if (rl.gui_layer == 0) drop_on_backpack(*app, cards_top);
    rl.end_scissor_mode();

    render_held_cards(*app, *network);

    render_upgrade_window(*app, *network);
    render_clear_deck_window(*app, *network);
    render_craft_window(*app, *network);
}

float InventoryScene::render_craft_list(app::App& app, Point start, Rect view) {
    auto& rl = renderer::rl();
    std::lock_guard lock(craft_list_mutex_);
    // The lock stays held for the whole walk because each entry's position, scale, fade and hover
    // are written in place.
    if (craft_list_.empty()) craft_list_ = craft_list(app.cards());

    const Point mouse = mouse_position();
    const bool pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    const bool reacts = rl.gui_layer == 0;
    const CraftLayout layout = craft_layout(craft_list_.size(), start, rl.screen.x);
    std::optional<common::model::Card> chosen;
    bool loaded = false;
    // Without a loaded inventory nothing is drawn, and the function returns start.y instead of the
    // layout's last row.
    app.with_inventory([&](PlayerLocalInventory* local) {
        if (!local) return;
        loaded = true;
        for (std::size_t i = 0; i < craft_list_.size(); ++i) {
            card::RenderCard& shown = craft_list_[i];
            shown.position = layout.centres[i];
            shown.scale = kCraftCardScale;
            const float w = card::kFaceWidth * kCraftCardScale;
            const float h = card::kFaceHeight * kCraftCardScale;
            const Rect rect{shown.position.x - w / 2, shown.position.y - h / 2, w, h};
            // Cards outside the view are skipped, so their faded and hovered flags keep the values
            // from the last frame they were drawn.
            if (!overlaps(rect, view)) continue;
            // Follows the items held, so a card the player can now craft lights up again.
            const bool craftable = is_craftable(shown.card, local->items);
            shown.faded = !craftable;
            shown.hovered = reacts && renderer::contains(rect, mouse);
            if (shown.hovered && craftable) {
                rl.cursor_kind = kCursorActive;
                if (pressed) chosen = shown.card;
            } else if (shown.hovered) {
                // A card that cannot be crafted reacts to hovering only with its details, shown 64
                // pixels to the right of the mouse.
                rl.hovered_item = renderer::HoveredItem{shown.card, {mouse.x + 64, mouse.y}};
            }
            card::render_card(rl, shown);
        }
    });
    if (chosen) {
        std::lock_guard selection(craft_selection_mutex_);
        // A selection made while another is still set is dropped, so the first choice stays until
        // craft_selection_ is cleared.
        if (!craft_selection_) craft_selection_ = std::move(chosen);
    }
    return loaded ? layout.last_row_y : start.y;
}

void InventoryScene::render_deck_buttons(app::App& app, float title_y) {
    auto& rl = renderer::rl();
    const std::int32_t layer = rl.gui_layer;
    const renderer::GuiRow row = renderer::gui_render_entities(
        {renderer::gui_smallest_button(layer, rl.trans("clear_deck"), kOrangeFace), renderer::gui::Space{12},
         renderer::gui_smallest_button(layer, rl.trans("sort.by_rarity"), kBlueFace), renderer::gui::Space{12},
         renderer::gui_smallest_button(layer, rl.trans("sort.by_tier"), kBlueFace), renderer::gui::Space{12},
         renderer::gui_smallest_button(layer, rl.trans("sort.by_name"), kBlueFace)},
        false, false, kDeckLeft, title_y + kDeckButtonsBelowTitle, kDeckButtonLine);
    // This only raises the flag. The deck is emptied only through the confirmation window it
    // opens.
    if (row.results[0].clicked()) {
        std::lock_guard lock(clear_deck_mutex_);
        clear_deck_request_ = true;
    }
    if (const auto key = deck_sort_clicked(row)) {
        app.with_inventory([&](PlayerLocalInventory* local) {
            if (!local) return;
            // The deck is rebuilt and then sorted in place, both under the inventory lock.
            local->deck.rebuild();
            app::sort_deck_cards(local->deck.vec, *key);
        });
    }
}

InventoryScene::DeckIntents InventoryScene::render_deck_cards(app::App& app, float top, Rect view) {
    auto& rl = renderer::rl();
    const Point mouse = mouse_position();
    const bool reacts = rl.gui_layer == 0;
    const bool pressed = IsMouseButtonPressed(MOUSE_BUTTON_LEFT);
    // C is ignored while a text input is being typed into.
    const bool key_c = IsKeyPressed(KEY_C) && !app::typing(rl.text_inputs);
    const renderer::TextureRef icon = rl.get_static_tex("upgrade");
    DeckIntents intents;
    app.with_inventory([&](PlayerLocalInventory* local) {
        if (!local) return;
        // The slots are counted from deck.vec itself, so every index i is valid in it.
        const std::vector<Point> slots = deck_slots(local->deck.vec.size(), top, rl.screen.x);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            card::RenderCard& shown = local->deck.vec[i];
            shown.scale = kDeckCardScale;
            shown.position = slots[i];
            // Hit where the card is drawn this frame, also right after a sort or a move.
            const Rect rect = deck_card_rect(slots[i]);
            if (!overlaps(rect, view)) continue;
            shown.hovered = reacts && renderer::contains(rect, mouse);
            // The icon test needs the hover first, because in_upgrade_icon checks only the icon's
            // right and bottom edges.
            const bool on_icon = shown.hovered && in_upgrade_icon(rect, mouse);
            if (on_icon) {
                rl.cursor_kind = kCursorActive;
                if (pressed) intents.upgrade = shown;
            } else if (shown.hovered) {
                rl.cursor_kind = kCursorPick;
                if (pressed) intents.drag = shown;
                // A press and C in the same frame set both drag and to_backpack for the same card.
                if (key_c) intents.to_backpack = shown;
            }
            card::render_card(rl, shown);
            if (on_icon) rl.use_shader("select");
            // Every visible deck card gets the icon; the select shader wraps only the icon under
            // the mouse.
            rl.render_tex(icon, upgrade_icon_rect(rect), {0, 0}, false, 0);
            if (on_icon) EndShaderMode();
        }
    });
    return intents;
}

void InventoryScene::apply_deck_intents(app::App& app, DeckIntents intents) {
    if (intents.upgrade) {
        // Copied while the mouse was on it: in the window it is no longer under the mouse.
        intents.upgrade->hovered = false;
        std::lock_guard lock(panel_mutex_);
        // Only when no card is in the upgrade panel; a click while the window is open leaves its
        // card in place.
        if (!upgrade_card_) upgrade_card_ = std::move(intents.upgrade);
    }
    if (intents.drag) {
        std::lock_guard lock(drag_mutex_);
        if (!drag_slot_) drag_slot_ = std::move(intents.drag);
    }
    // The same call a drop on the backpack makes with the dragged card.
    if (intents.to_backpack) app.alter_inventory(*intents.to_backpack);
}

void InventoryScene::drop_on_backpack(app::App& app, float top) {
    // The drag lock is held while alter_inventory runs; a scene lock held before the App's is the
    // allowed order.
    std::lock_guard lock(drag_mutex_);
    if (!drag_slot_) return;
    const Rect backpack = backpack_drop_area(top);
    DrawRectangleRec(backpack.to_rectangle(), kDropHighlight);
    // A release anywhere ends the drag. Outside the backpack area the card simply stays in the
    // deck.
    if (!IsMouseButtonReleased(MOUSE_BUTTON_LEFT)) return;
    if (renderer::contains(backpack, mouse_position())) app.alter_inventory(*drag_slot_);
    drag_slot_.reset();
}

void InventoryScene::render_held_cards(app::App& app, network::NetworkManager& network) {
    auto& rl = renderer::rl();
    const Point mouse = mouse_position();
    {
        std::lock_guard lock(drag_mutex_);
        if (drag_slot_) {
            // Drawn at full scale under the mouse, outside the scissor, so it stays visible
            // anywhere on screen.
            drag_slot_->scale = 1.0f;
            drag_slot_->position = mouse;
            card::render_card(rl, *drag_slot_);
        }
    }
    // Read before with_inventory, so the deck-area lock is never taken inside the inventory lock.
    const Rect area = deck_area();
    app.with_inventory([&](PlayerLocalInventory* local) {
        if (!local) return;
        if (auto* held = std::get_if<app::Held<card::RenderCard>>(&local->card_selection)) {
            DrawRectangleRec(area.to_rectangle(), kDropHighlight);
            held->what.scale = 1.0f;
            held->what.position = mouse;
            card::render_card(rl, held->what);
        } else if (const card::RenderCard* dropped = app::released(local->card_selection)) {
            // The card's position was last set to the mouse while it was held, so this tests where
            // it was let go.
            if (renderer::contains(area, dropped->position)) {
                // Copied first because move_to_deck changes the same inventory that `dropped`
                // points into.
                const card::RenderCard card = *dropped;
                move_to_deck(*local, card, network);
            }
        }
    });
}

}  // namespace client::scene::inventory
