/*
 * Defines Packet's out-of-line special members and the hand-written debug printers; direction and
 * packet_name read static constants of whichever alternative the packet holds.
 */
#include "protocol/packet.h"

#include "form/json_form.h"

namespace common::protocol {

// Expands to Packet's defaulted copy, move, destructor and ==, compiled in this file only.
BW_VARIANT_MEMBERS(Packet)

Direction direction(const Packet& p) {
    return std::visit([](const auto& alt) { return std::decay_t<decltype(alt)>::direction; }, p.base());
}

std::string_view packet_name(const Packet& p) {
    return std::visit([](const auto& alt) { return std::decay_t<decltype(alt)>::record_name; }, p.base());
}

void ServerSettingsMessage::debug(std::string& out) const { out += "(cards: " + std::to_string(cards.size()) + ")"; }

}  // namespace common::protocol

namespace common::model {

void PlayerInventory::debug(std::string& out) const { out += form::record_to_json(*this).dump(2); }

}  // namespace common::model
