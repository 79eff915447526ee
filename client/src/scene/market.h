#pragma once

// The market of cards and items. For now the scene only claims its states and
// keeps what the server sends for it: the current page of lots and the last
// refused trade. Its screen comes later.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/scene.h"
#include "model/enums.h"
#include "protocol/packet.h"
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

    // The page of lots, replaced whole by the network thread.
    void set_lots(std::vector<common::protocol::MarketLot> lots) {
        std::lock_guard lock(lots_mutex_);
        lots_ = std::move(lots);
    }
    std::vector<common::protocol::MarketLot> lots() const {
        std::lock_guard lock(lots_mutex_);
        return lots_;
    }
    // Runs `fn` with the list lock held, so a new page cannot replace the list
    // halfway through a frame.
    void with_lots(const std::function<void(std::vector<common::protocol::MarketLot>&)>& fn) {
        std::lock_guard lock(lots_mutex_);
        fn(lots_);
    }

    // The last trade the server refused; cleared by the screen once shown.
    void set_error(std::optional<common::model::MarketError> error) {
        std::lock_guard lock(error_mutex_);
        error_ = error;
    }
    std::optional<common::model::MarketError> error() const {
        std::lock_guard lock(error_mutex_);
        return error_;
    }

private:
    std::shared_ptr<common::ServiceContainer> container_;

    mutable std::mutex lots_mutex_;
    std::vector<common::protocol::MarketLot> lots_;
    mutable std::mutex error_mutex_;
    std::optional<common::model::MarketError> error_;
};

}  // namespace client::scene::market
