// The inventory screen's three modal windows: the upgrade of a deck card with
// gold, the confirmation before the deck is emptied, and crafting a card from
// items. Each is drawn while its trigger field is set; closing it clears the field.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/inventory_panels.h"
#include "card/card_face.h"
#include "model/id.h"
#include "network/network_manager.h"
#include "protocol/packet.h"
#include "raylib.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "scene/inventory/inventory_layout.h"
#include "scene/inventory/inventory_scene.h"
#include "scene/inventory/upgrade_rules.h"
#include "scene/window_widgets.h"

namespace client::scene::inventory {

namespace {

namespace packet = common::protocol::packet;
using renderer::GuiEntity;

// Alpha 230 of 255 leaves the screen behind a modal window only faintly visible.
constexpr Color kVeil{0, 0, 0, 230};
constexpr Color kAmountColor{0xc0, 0x81, 0x37, 255};
// The offsets below are measured down from the top of a window's content area. The card row,
// amount, step buttons and try button sit at rising offsets in that order.
constexpr float kCardRowBelowTop = 228;
constexpr float kAmountBelowTop = 456;
constexpr float kStepsBelowTop = 520;
constexpr float kTryBelowTop = 602;
constexpr float kConfirmBelowTop = 32;
constexpr float kRecipeBelowTop = 456;
constexpr float kCraftButtonBelowTop = 552;
constexpr float kArrow = 64;

// The recipe's items as cells, side by side; an item the catalogue lacks
// still shows, by its type, with the unknown item's picture.
std::vector<GuiEntity> recipe_row(const app::App& app, const common::model::Recipe& recipe) {
    std::vector<GuiEntity> row;
    for (const auto& [ty, count] : recipe.ingredients) {
        // The fallback carries only the ingredient's type, so a missing catalogue entry still
        // yields a drawable cell.
        common::model::CraftItem fallback;
        fallback.ty = ty;
        const card::RenderCraftItem item(app.get_item_by(ty).value_or(fallback), count);
        // The spacer goes only between cells, so a recipe of three items gives cell, gap, cell,
        // gap, cell.
        if (!row.empty()) row.emplace_back(renderer::gui::Space{12});
        row.push_back(app::item_cell(item, count));
    }
    return row;
}

}  // namespace

// The panel lock is held for the whole call, so upgrade_card_ stays set from the check until the
// sends after the window closes its lambda.
void InventoryScene::render_upgrade_window(app::App& app, network::NetworkManager& network) {
    auto& rl = renderer::rl();
    std::lock_guard panel(panel_mutex_);
    if (!upgrade_card_) return;
    open_modal_window(kUpgradeWindow, upgrade_window_rect(rl.screen), "Upgrade");
    cover_screen(kVeil);

    const std::int32_t layer = rl.gui_layer;
    // The amount is read once, and each step button computes its result from this frame's value.
    const std::int64_t amount = upgrade_amount();
    std::optional<std::int64_t> new_amount;
    bool tried = false;
    const renderer::WindowResult shown = renderer::gui_render_window(kUpgradeWindow, [&](Rect content) {
        const float mx = content.x + content.w * 0.5f;
        card::RenderCard& current = *upgrade_card_;
        current.scale = 1.0f;
        current.position = {content.x + content.w * 0.25f, content.y + kCardRowBelowTop};
        // Only the current card's animation is ticked, so it keeps moving into its place at one
        // quarter of the width. The preview is rebuilt every frame and needs no tick.
        current.animation.tick(current.position, current.rotation, current.scale, GetFrameTime());
        card::render_card(rl, current);

        // The preview is a copy with the next rarity and a dummy id. For a Legendary card, both
        // sides show Legendary.
        common::model::Card raised = current.card;
        raised.rarity = next_rarity(raised.rarity);
        card::RenderCard preview = card::RenderCard::of(raised, std::string(card::RenderCard::kDummyId));
        preview.scale = 1.0f;
        preview.position = {content.x + content.w * 0.75f, content.y + kCardRowBelowTop};
        card::render_card(rl, preview);
        rl.render_tex(rl.get_static_tex("arrow"), {mx - kArrow / 2, content.y + kCardRowBelowTop, kArrow, kArrow},
                      {0, 0}, false, 0);

        render_row_centred({renderer::gui_text_bold(layer, 50, std::to_string(amount), kAmountColor, 0),
                            renderer::gui::Space{12}, renderer::gui::Image{"coin", 64, 64}},
                           mx, content.y + kAmountBelowTop, 50);

        std::vector<GuiEntity> steps;
        for (const AmountStep& step : kAmountSteps) {
            if (!steps.empty()) steps.emplace_back(renderer::gui::Space{12});
            steps.push_back(renderer::gui_big_button(layer, std::string(step.label)));
        }
        // Buttons and spacers alternate, so button i sits at result 2*i. For example, "+50", the
        // fourth step, is result 6.
        const renderer::GuiRow step_row = render_row_centred(steps, mx, content.y + kStepsBelowTop, 35);
        for (std::size_t i = 0; i < kAmountSteps.size(); ++i) {
            // If more than one step reports a click, the last one wins.
            if (step_row.results[2 * i].clicked()) new_amount = upgrade_amount_after(amount, kAmountSteps[i].delta);
        }

        // A chance of 42 gives the translated "try" followed by "42%".
        const std::string label = fmt::format("{} {}%", rl.trans("try"), chance_text(upgrade_chance()));
        tried = render_row_centred({window_button(layer, label, ButtonStyle::Green)}, mx, content.y + kTryBelowTop, 70)
                    .results[0]
                    .clicked();
    });

    const common::model::Card& card = upgrade_card_->card;
    if (new_amount) {
        // The new amount is kept locally at once, and the server is asked for the chance that goes
        // with it.
        set_upgrade_amount(*new_amount);
        network.send(packet::RequestUpgradeCardChance{card.ty, card.rarity, *new_amount});
    }
    if (tried) {
        app.push_event(app::event::PlaySound{"gui_buy", 1.0f});
        // This reads upgrade_amount() again rather than `amount`, so a step clicked in the same
        // frame is already included in the request.
        network.send(packet::RequestUpgradeCard{card.ty, card.rarity, upgrade_amount()});
    }
    // Closing forgets the card and resets amount and chance to zero, so the next card opens with
    // an empty stake.
    if (shown.removed) {
        upgrade_card_.reset();
        set_upgrade_amount(0);
        set_upgrade_chance(0.0f);
    }
}

void InventoryScene::render_clear_deck_window(app::App& app, network::NetworkManager& network) {
    auto& rl = renderer::rl();
    if (!clear_deck_requested()) return;
    open_modal_window(kClearDeckWindow, clear_deck_window_rect(rl.screen), "Confirm");
    cover_screen(kVeil);

    const std::int32_t layer = rl.gui_layer;
    bool ok = false;
    bool no = false;
    const renderer::WindowResult shown = renderer::gui_render_window(kClearDeckWindow, [&](Rect content) {
        const renderer::GuiRow row =
            render_row_centred({window_button(layer, "OK", ButtonStyle::Green), renderer::gui::Space{12},
                                window_button(layer, "NO", ButtonStyle::Red)},
                               content.x + content.w * 0.5f, content.y + kConfirmBelowTop, 64);
        // The NO button is result 2, because result 1 is the spacer between the two buttons.
        ok = row.results[0].clicked();
        no = row.results[2].clicked();
    });
    // While the window is open and untouched, there is nothing to apply or clear.
    if (!ok && !no && !shown.removed) return;

    // A window that reports `removed` is already gone; only the two buttons need to take it down
    // here.
    if (ok || no) rl.gui_remove_window(kClearDeckWindow);
    if (ok) {
        network.send(packet::InventoryClearDeck{});
        // The local inventory copies the clear: every deck card moves into the backpack, then both
        // of the deck's containers are emptied before regrouping. A null inventory is skipped.
        app.with_inventory([](app::PlayerLocalInventory* local) {
            if (!local) return;
            for (const auto& [id, card] : local->deck.map) local->backpack.add(id, card);
            local->deck.map.clear();
            local->deck.vec.clear();
            local->regroup_cards();
        });
    }
    // The request is dropped whether the player chose OK, chose NO or closed the window.
    std::lock_guard lock(clear_deck_mutex_);
    clear_deck_request_ = false;
}

void InventoryScene::render_craft_window(app::App& app, network::NetworkManager& network) {
    auto& rl = renderer::rl();
    // The selection is copied once, so the lambda and the craft request below see the same card.
    const std::optional<common::model::Card> selected = craft_selection();
    if (!selected) return;
    open_modal_window(kCraftWindow, craft_window_rect(rl.screen), "Craft");
    cover_screen(kVeil);

    const std::int32_t layer = rl.gui_layer;
    bool craft = false;
    const renderer::WindowResult shown = renderer::gui_render_window(kCraftWindow, [&](Rect content) {
        const float mx = content.x + content.w * 0.5f;
        card::RenderCard card = card::RenderCard::of(*selected, common::model::Id::random().text);
        card.scale = 1.0f;
        card.position = {mx, content.y + kCardRowBelowTop};
        card::render_card(rl, card);
        // A card without a recipe shows only its face and no button, so `craft` stays false.
        if (!selected->recipe) return;
        render_row_centred(recipe_row(app, *selected->recipe), mx, content.y + kRecipeBelowTop, app::kItemCell);
        craft = render_row_centred({window_button(layer, rl.trans("craft"), ButtonStyle::Green)}, mx,
                                   content.y + kCraftButtonBelowTop, 64)
                    .results[0]
                    .clicked();
    });
    if (craft) {
        rl.play_sound("gui_buy", 1.0f);
        network.send(packet::RequestCardCraft{selected->ty});
        // Crafting closes the window itself; the selection is then cleared below along with a
        // window closed by the player.
        rl.gui_remove_window(kCraftWindow);
    }
    if (craft || shown.removed) {
        std::lock_guard lock(craft_selection_mutex_);
        craft_selection_.reset();
    }
}

}  // namespace client::scene::inventory
