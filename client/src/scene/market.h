#pragma once

// The market: one page of other players' lots at a time, sortable by its
// column headers, searchable and paged; a lot is bought through its "$"
// button, and a card or an item stack dropped from the player's own panels on
// the list is offered for sale. The server owns the market: the screen asks
// for pages, buys and sells with one packet each, and shows what comes back.
// The buy, sell and error windows are drawn by market_windows.cpp; the rules
// apart from drawing are in market_layout.h.
//
// Locks: one per field. The frame holds the list lock over the whole list and
// takes the others one at a time inside it; the inventory lock is never taken
// while one of them is held.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/scene.h"
#include "card/render_card.h"
#include "model/enums.h"
#include "protocol/packet.h"
#include "render/geometry.h"
#include "service/service_container.h"

namespace client::app {
class App;
}
namespace client::network {
class NetworkManager;
}

namespace client::scene::market {

using app::AppState;
using app::AppStateKind;

class MarketScene final : public app::Scene {
  public:
    static constexpr std::string_view service_name = "client::scene::market::MarketScene";

    explicit MarketScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    void update(float /*dt*/) override {}
    void render() override;
    bool is_applied(const AppState& state) const override { return state.kind == AppStateKind::Market; }

    // (840, 0.2 H, 0.5 W, 0.7 H) of the renderer's screen.
    renderer::Rect get_market_bounds() const;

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

    // The last trade the server refused; cleared when its window closes.
    void set_error(std::optional<common::model::MarketError> error) {
        std::lock_guard lock(error_mutex_);
        error_ = error;
    }
    std::optional<common::model::MarketError> error() const {
        std::lock_guard lock(error_mutex_);
        return error_;
    }

    // Page, sort and direction of the list, kept across visits.
    common::protocol::MarketFilter filter() const {
        std::lock_guard lock(filter_mutex_);
        return filter_;
    }
    // The lot whose "$" was pressed; the buy window is open while there is one.
    std::optional<common::protocol::MarketLot> buy_candidate() const {
        std::lock_guard lock(buy_mutex_);
        return buy_candidate_;
    }
    // The good dropped on the list; the sell window is open while there is one
    // (and no buy candidate).
    std::optional<common::protocol::SellRequestMessage> pending_offer() const {
        std::lock_guard lock(offer_mutex_);
        return pending_offer_;
    }
    // Shown while the left button stays down after a press on a lot's good.
    std::optional<card::RenderCard> card_preview() const {
        std::lock_guard lock(card_preview_mutex_);
        return card_preview_;
    }
    std::optional<card::RenderCraftItem> item_preview() const {
        std::lock_guard lock(item_preview_mutex_);
        return item_preview_;
    }

  private:
    void clear_buy_candidate();
    // The list section, under the list lock; returns with it let go.
    void render_lot_list(app::App& app, network::NetworkManager& network, bool holding);
    void render_lot(app::App& app, const common::protocol::MarketLot& lot, float top, bool reacts,
                    renderer::Point mouse);
    void render_previews(renderer::Point mouse);
    void offer_dropped_good(app::App& app);

    // market_windows.cpp
    void render_buy_window(network::NetworkManager& network);
    void render_sell_window(network::NetworkManager& network);
    void render_error_window();

    std::shared_ptr<common::ServiceContainer> container_;

    mutable std::mutex lots_mutex_;
    std::vector<common::protocol::MarketLot> lots_;
    mutable std::mutex buy_mutex_;
    std::optional<common::protocol::MarketLot> buy_candidate_;
    mutable std::mutex card_preview_mutex_;
    std::optional<card::RenderCard> card_preview_;
    mutable std::mutex item_preview_mutex_;
    std::optional<card::RenderCraftItem> item_preview_;
    mutable std::mutex offer_mutex_;
    std::optional<common::protocol::SellRequestMessage> pending_offer_;
    mutable std::mutex filter_mutex_;
    common::protocol::MarketFilter filter_;  // page 0, no sort, descending, never a search text
    mutable std::mutex error_mutex_;
    std::optional<common::model::MarketError> error_;
};

}  // namespace client::scene::market
