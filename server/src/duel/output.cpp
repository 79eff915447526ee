/*
 * Scans the seat's packets from the newest back, fills the first GameFinished it meets with the
 * rating change and items, and adds no packet when none is found.
 */
#include "duel/output.h"

namespace server::duel {

bool fill_rewards(Output& out, Seat seat, int64_t rating_change, std::vector<common::model::CraftItemStack> items) {
    auto& packets = out.packets[seat];
    for (auto it = packets.rbegin(); it != packets.rend(); ++it) {
        if (auto* finished = std::get_if<common::protocol::packet::GameFinished>(&it->base())) {
            finished->msg.rating_change = rating_change;
            finished->msg.items = std::move(items);
            return true;
        }
    }
    return false;
}

}  // namespace server::duel
