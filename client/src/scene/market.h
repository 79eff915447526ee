#pragma once

// The market of cards and items. For now the scene only claims its states; its
// screen comes later.

#include <memory>
#include <string_view>
#include <utility>

#include "app/scene.h"
#include "service/service_container.h"

namespace client::scene::market {

using app::AppState;
using app::AppStateKind;

class MarketScene final : public app::Scene {
public:
    static constexpr std::string_view service_name = "client::scene::market::MarketScene";

    explicit MarketScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    void update(float /*dt*/) override {}
    void render() override {}
    bool is_applied(const AppState& state) const override {
        return state.kind == AppStateKind::Market;
    }

private:
    std::shared_ptr<common::ServiceContainer> container_;
};

}  // namespace client::scene::market
