#pragma once

// The inventory: deck, backpack, crafting and upgrades. For now the scene only
// claims its states and holds the upgrade panel the server's answers change:
// the card being upgraded, the gold placed on it and the success chance. Its
// screen comes later.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "app/scene.h"
#include "card/render_card.h"
#include "service/service_container.h"

namespace client::scene::inventory {

using app::AppState;
using app::AppStateKind;

class InventoryScene final : public app::Scene {
public:
    static constexpr std::string_view service_name = "client::scene::inventory::InventoryScene";

    explicit InventoryScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    void update(float /*dt*/) override {}
    void render() override {}
    bool is_applied(const AppState& state) const override {
        return state.kind == AppStateKind::Inventory;
    }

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

private:
    std::shared_ptr<common::ServiceContainer> container_;

    mutable std::mutex panel_mutex_;
    std::optional<card::RenderCard> upgrade_card_;
    mutable std::mutex amount_mutex_;
    std::int64_t upgrade_amount_ = 0;
    mutable std::mutex chance_mutex_;
    float upgrade_chance_ = 0.0f;
};

}  // namespace client::scene::inventory
