// The inventory packets that move a market good in or out of a player's
// inventory as the client applies them: cards one packet each.
#pragma once

#include "model/collections.h"
#include "protocol/packet.h"

#include <cstdint>
#include <vector>

namespace server::game {

std::vector<common::protocol::Packet> goods_arriving(const common::model::MarketEntry& entry, uint64_t q);
std::vector<common::protocol::Packet> goods_leaving(const common::model::MarketEntry& entry, uint64_t q);

}  // namespace server::game
