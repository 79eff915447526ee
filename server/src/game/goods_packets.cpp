/*
 * Turns a quantity of one market good into the inventory packets the client applies. A card entry
 * gives q packets of one card each, and any other entry is read as an item and gives a single
 * packet carrying q. goods_arriving adds and goods_leaving removes; with q of 0 there are no card
 * packets, but an item still gets its one packet.
 */
#include "game/goods_packets.h"

namespace server::game {

namespace {
namespace entry = common::model::market_entry;
namespace packet = common::protocol::packet;
}  // namespace

std::vector<common::protocol::Packet> goods_arriving(const common::model::MarketEntry& e, uint64_t q) {
    std::vector<common::protocol::Packet> out;
    if (const auto* card = std::get_if<entry::Card>(&e.base()))
        for (uint64_t i = 0; i < q; ++i) out.push_back(packet::InventoryOnAddCard{card->ty, card->rarity, 1});
    else
        out.push_back(packet::InventoryOnAddItem{std::get<entry::Item>(e.base()).ty, q});
    return out;
}

std::vector<common::protocol::Packet> goods_leaving(const common::model::MarketEntry& e, uint64_t q) {
    std::vector<common::protocol::Packet> out;
    if (const auto* card = std::get_if<entry::Card>(&e.base()))
        for (uint64_t i = 0; i < q; ++i) out.push_back(packet::InventoryOnRemoveCard{card->ty, card->rarity, 1});
    else
        out.push_back(packet::InventoryOnRemoveItem{std::get<entry::Item>(e.base()).ty, q});
    return out;
}

}  // namespace server::game
