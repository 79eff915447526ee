#pragma once

// The inventory: one long page with the crafting items and the cards that
// can be crafted, then the deck with its buttons and, to its left, the
// backpack. Cards go between backpack and deck by drag and drop or the C key;
// the deck can be sorted and emptied, a deck card upgraded with gold, a card
// crafted from items. Every change is made to the local inventory at once and
// announced to the server with one packet. The three windows (upgrade,
// clear-deck confirmation, craft) are drawn by inventory_windows.cpp.
//
// Locks: each field has its own, held for one step. A scene lock may be
// held while the App's inventory lock is taken, never the other way round;
// the dispatch takes the upgrade panel lock, then the inventory lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/scene.h"
#include "card/render_card.h"
#include "model/card.h"
#include "render/geometry.h"
#include "service/service_container.h"

namespace client::app {
class App;
}
namespace client::network {
class NetworkManager;
}

namespace client::scene::inventory {

using app::AppState;
using app::AppStateKind;

class InventoryScene final : public app::Scene {
  public:
    static constexpr std::string_view service_name = "client::scene::inventory::InventoryScene";

    explicit InventoryScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    void update(float /*dt*/) override {}
    void render() override;
    bool is_applied(const AppState& state) const override { return state.kind == AppStateKind::Inventory; }

    // The upgrade panel's card; the upgrade window is open while there is one.
    // with_upgrade_card holds the panel lock for the whole of `fn`: take the
    // App's inventory lock inside it, never the other way round.
    void with_upgrade_card(const std::function<void(std::optional<card::RenderCard>&)>& fn) {
        std::lock_guard lock(panel_mutex_);
        fn(upgrade_card_);
    }
    std::optional<card::RenderCard> upgrade_card() const {
        std::lock_guard lock(panel_mutex_);
        return upgrade_card_;
    }
    void set_upgrade_card(std::optional<card::RenderCard> card) {
        std::lock_guard lock(panel_mutex_);
        upgrade_card_ = std::move(card);
    }

    // Gold placed on the upgrade.
    std::int64_t upgrade_amount() const {
        std::lock_guard lock(amount_mutex_);
        return upgrade_amount_;
    }
    void set_upgrade_amount(std::int64_t amount) {
        std::lock_guard lock(amount_mutex_);
        upgrade_amount_ = amount;
    }

    // The server's success chance for the placed amount, in percent.
    float upgrade_chance() const {
        std::lock_guard lock(chance_mutex_);
        return upgrade_chance_;
    }
    void set_upgrade_chance(float chance) {
        std::lock_guard lock(chance_mutex_);
        upgrade_chance_ = chance;
    }

    // The card chosen in the craft list; the craft window is open while there is one.
    std::optional<common::model::Card> craft_selection() const {
        std::lock_guard lock(craft_selection_mutex_);
        return craft_selection_;
    }
    // The deck card held by the mouse on its way to the backpack.
    std::optional<card::RenderCard> drag_slot() const {
        std::lock_guard lock(drag_mutex_);
        return drag_slot_;
    }
    // The confirmation for emptying the deck is open while this is set.
    bool clear_deck_requested() const {
        std::lock_guard lock(clear_deck_mutex_);
        return clear_deck_request_;
    }
    // Where backpack cards are dropped into the deck, as the last frame placed it.
    renderer::Rect deck_area() const {
        std::lock_guard lock(deck_area_mutex_);
        return deck_area_;
    }

  private:
    // What a frame's deck walk asks for, done once the inventory lock is let go.
    struct DeckIntents {
        std::optional<card::RenderCard> drag;
        std::optional<card::RenderCard> upgrade;
        std::optional<card::RenderCard> to_backpack;
    };

    // Returns the row cursor after the last card of the list.
    // `view` is the part of the page on screen.
    float render_craft_list(app::App& app, renderer::Point start, renderer::Rect view);
    void render_deck_buttons(app::App& app, float title_y);
    DeckIntents render_deck_cards(app::App& app, float top, renderer::Rect view);
    void apply_deck_intents(app::App& app, DeckIntents intents);
    void drop_on_backpack(app::App& app, float top);
    void render_held_cards(app::App& app, network::NetworkManager& network);

    // inventory_windows.cpp
    void render_upgrade_window(app::App& app, network::NetworkManager& network);
    void render_clear_deck_window(app::App& app, network::NetworkManager& network);
    void render_craft_window(app::App& app, network::NetworkManager& network);

    std::shared_ptr<common::ServiceContainer> container_;

    mutable std::mutex panel_mutex_;
    std::optional<card::RenderCard> upgrade_card_;
    mutable std::mutex amount_mutex_;
    std::int64_t upgrade_amount_ = 0;
    mutable std::mutex chance_mutex_;
    float upgrade_chance_ = 0.0f;

    mutable std::mutex drag_mutex_;
    std::optional<card::RenderCard> drag_slot_;
    mutable std::mutex craft_selection_mutex_;
    std::optional<common::model::Card> craft_selection_;
    mutable std::mutex craft_list_mutex_;
    std::vector<card::RenderCard> craft_list_;  // built once, from the first catalogue
    mutable std::mutex deck_area_mutex_;
    renderer::Rect deck_area_;
    mutable std::mutex clear_deck_mutex_;
    bool clear_deck_request_ = false;
};

}  // namespace client::scene::inventory
