// The records a client receives about its player, built from the store's rows.
#pragma once

#include "content/catalogue.h"
#include "model/collections.h"
#include "store/player_store.h"

#include <string>
#include <vector>

namespace server::game {

// `key` is the one the client signed in with: the store only keeps its hash.
common::model::PlayerProfile make_profile(const store::ProfileRow& row, const std::string& key, bool fresh);

// Card and item types the catalogue no longer has are left out (and logged):
// the client can only show what its catalogue knows.
common::model::PlayerInventory make_inventory(const std::string& pid, const store::InventoryRows& rows,
                                              const content::Catalogue& catalogue, bool fresh);

// The inventory as InventoryOnUpdateCompressed carries it: a zlib stream of
// its compact encoding.
std::vector<uint8_t> compress_inventory(const common::model::PlayerInventory& inventory);

}  // namespace server::game
