// The instances codec.h declares extern, made here once.
#include "protocol/compact/codec.h"

#include "model/collections.h"
#include "protocol/packet.h"

namespace common::protocol::compact {
BW_COMPACT_INSTANCES(, Packet)
BW_COMPACT_INSTANCES(, model::AssetsFile)
BW_COMPACT_INSTANCES(, model::PlayerInventory)
BW_COMPACT_INSTANCES(, std::vector<MarketLot>)
}  // namespace common::protocol::compact
