#pragma once

// The inventory: deck, backpack, crafting and upgrades. For now the scene only claims its states; its
// screen comes later.

#include <memory>
#include <string_view>
#include <utility>

#include "app/scene.h"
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

private:
    std::shared_ptr<common::ServiceContainer> container_;
};

}  // namespace client::scene::inventory
