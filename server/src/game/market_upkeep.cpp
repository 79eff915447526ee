/*
 * Runs market upkeep on a background thread. Each round asks the market for the lots that expired
 * and tells each seller who is online that their goods are back. The inventory packets carry the
 * store's stamp, so a session that has since sent a newer whole inventory skips them. start
 * launches the loop at most once, stop wakes it and joins it, and the destructor calls stop.
 */
#include "game/market_upkeep.h"

#include "game/goods_packets.h"
#include "log/log.h"
#include "log_targets.h"

#include <fmt/format.h>

namespace server::game {

MarketUpkeep::MarketUpkeep(market::Market& market, OnlineRegistry& online, std::chrono::milliseconds interval)
    : market_(market), online_(online), interval_(interval) {}

MarketUpkeep::~MarketUpkeep() { stop(); }

void MarketUpkeep::run_once() {
    try {
        auto done = market_.upkeep();
        for (const auto& lot : done.returned) {
            common::log::info(kMarketTarget, "Lot {} of {} expired: {} x{} went back", lot.id, lot.seller,
                              lot.good_name, lot.q);
            PlayerNotice notice;
            notice.inventory = goods_arriving(lot.entry, lot.q);
            notice.messages.push_back(common::protocol::packet::ServerTitleMessage{
                common::model::ServerMessageType::Info,
                fmt::format("Your {} x{} did not sell and is back in your inventory", lot.good_name, lot.q)});
            notice.changed_at = done.at;
            online_.notify(lot.seller, std::move(notice));
        }
    } catch (const std::exception& e) {
        // The next round tries again; what did not commit is still due.
        common::log::error(kMarketTarget, "Market upkeep failed: {}", e.what());
    }
}

void MarketUpkeep::start() {
    std::lock_guard lock(mu_);
    // Once stop has set stopping_, start never launches the thread again.
    if (thread_.joinable() || stopping_) return;
    thread_ = std::thread([this] { loop(); });
}

void MarketUpkeep::stop() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void MarketUpkeep::loop() {
    std::unique_lock lock(mu_);
    // wait_for returns true only when stopping_ is set, so each timeout without a stop runs one
    // round. The lock is released during the round so that stop can set the flag and notify
    // meanwhile.
    while (!cv_.wait_for(lock, interval_, [this] { return stopping_; })) {
        lock.unlock();
        run_once();
        lock.lock();
    }
}

}  // namespace server::game
