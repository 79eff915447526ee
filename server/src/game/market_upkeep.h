// The market's upkeep on a thread of its own: every interval it returns the
// goods of expired lots (telling sellers who are online) and restocks the
// house.
#pragma once

#include "game/online_registry.h"
#include "market/market.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace server::game {

class MarketUpkeep {
  public:
    MarketUpkeep(market::Market& market, OnlineRegistry& online, std::chrono::milliseconds interval);
    ~MarketUpkeep();
    MarketUpkeep(const MarketUpkeep&) = delete;
    MarketUpkeep& operator=(const MarketUpkeep&) = delete;

    // One round of upkeep on the calling thread.
    void run_once();
    // Starts the periodic rounds.
    void start();
    // Waits for a running round, then ends the thread. Idempotent.
    void stop();

  private:
    void loop();

    market::Market& market_;
    OnlineRegistry& online_;
    std::chrono::milliseconds interval_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace server::game
