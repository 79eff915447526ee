/*
 * Turns the store's profile and inventory rows into the model records a client receives. It also
 * packs an inventory the way its compressed update carries it.
 */
#include "game/player_view.h"

#include "log/log.h"
#include "log_targets.h"
#include "protocol/compact/codec.h"
#include "protocol/zlib_body.h"

namespace server::game {

common::model::PlayerProfile make_profile(const store::ProfileRow& row, const std::string& key, bool fresh) {
    common::model::PlayerProfile p;
    p.id = common::model::Id::of(row.id);
    p.gold = row.gold;
    p.last_poor_bonus = row.last_poor_bonus;
    p.is_fresh = fresh;
    p.public_ = {p.id, row.name, row.rating, row.games, row.wins, row.loses};
    p.key = key;
    return p;
}

common::model::PlayerInventory make_inventory(const std::string& pid, const store::InventoryRows& rows,
                                              const content::Catalogue& catalogue, bool fresh) {
    common::model::PlayerInventory inv;
    inv.id = common::model::Id::of(pid);
    inv.is_fresh = fresh;
    inv.updated = rows.updated;
    // Deck and backpack cards share one filter. A card type the catalogue lacks is logged with its
    // count and skipped, so the client never gets a type it cannot show.
    auto fill = [&](const std::vector<store::CardStock>& stock, common::model::InventoryCardCollection& into) {
        for (const auto& c : stock) {
            if (!catalogue.card(c.ty)) {
                common::log::warn(kTarget, "Player {} owns {} cards of unknown type {}", pid, c.count, c.ty);
                continue;
            }
            into.add(c.ty, c.rarity, c.count);
        }
    };
    fill(rows.deck, inv.deck);
    fill(rows.backpack, inv.cards);
    for (const auto& item : rows.items) {
        const auto* known = catalogue.item(item.ty);
        if (!known) {
            common::log::warn(kTarget, "Player {} owns {} items of unknown type {}", pid, item.count, item.ty);
            continue;
        }
        // Each item carries the catalogue's record for its type, not just the type id, together
        // with the owned count.
        inv.items.add({*known, item.count});
    }
    return inv;
}

std::vector<uint8_t> compress_inventory(const common::model::PlayerInventory& inventory) {
    // The compact encoding comes first, then a zlib stream over it, the same packing the market
    // page uses.
    return common::protocol::deflate_zlib(common::protocol::compact::encode(inventory));
}

}  // namespace server::game
