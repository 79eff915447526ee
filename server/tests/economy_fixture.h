// What the inventory and market tests share: a server with the test assets
// and no house merchant (so pages hold only what a test lists), and ways to
// give players what the protocol cannot.
#pragma once

#include "server_fixture.h"

#include "model/collections.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <tuple>

namespace server::testing {

using common::model::InventoryCardCollection;
using common::model::Rarity;

// The economy's clock starts here and moves only when a test moves it.
inline constexpr int64_t kStartMs = 1'700'000'000'000;
inline constexpr int64_t kHourMs = 3'600'000;

class EconomyTest : public ServerTest {
  protected:
    void SetUp() override {
        config_.house_lots = house_lots_;
        config_.admins = {"rich"};
        config_.clock_ms = [now = now_] { return now->load(); };
        ServerTest::SetUp();
    }
    void advance(int64_t ms) { *now_ += ms; }
    int64_t now() const { return *now_; }
    // Items and gold straight into the store, as match rewards will bring them.
    void give_items(const std::string& pid, const std::string& ty, uint64_t n);
    void give_gold(const std::string& pid, int64_t n);
    std::filesystem::path db_file() const { return data_.path() / "server.db"; }

    uint64_t house_lots_ = 0;  // none, so pages hold only what a test lists
    std::shared_ptr<std::atomic<int64_t>> now_ = std::make_shared<std::atomic<int64_t>>(kStartMs);
};

InventoryCardCollection stock(std::initializer_list<std::tuple<const char*, Rarity, uint64_t>> cards);

// The starter kit of the test assets.
InventoryCardCollection starter_deck();
InventoryCardCollection starter_backpack();

}  // namespace server::testing
