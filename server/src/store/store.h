// The world's store: one SQLite file, brought up to date when opened, and
// the views every part of the server changes it through.
#pragma once

#include "store/database.h"
#include "store/inventory_store.h"
#include "store/market_store.h"
#include "store/match_store.h"
#include "store/player_store.h"

#include <filesystem>
#include <string>

namespace server::store {

class Store {
  public:
    // Opens or creates `file` and migrates its schema; `house_id` is the
    // market's seller without an account.
    Store(const std::filesystem::path& file, std::string house_id);

  private:
    Database db_;  // first: the views below are built over it

  public:
    PlayerStore players;
    InventoryStore inventories;
    MarketStore market;
    MatchStore matches;
};

}  // namespace server::store
