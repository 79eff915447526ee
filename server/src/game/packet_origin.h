// Which side of the connection sends each packet of the catalogue.
#pragma once

#include "protocol/packet.h"

namespace server::game {

enum class Origin {
    Client, // the client sends it to the server
    Server, // only the server sends it
    Both,   // either side (chat)
    Nobody, // defined for numbering only
};

Origin packet_origin(const common::protocol::Packet& packet);

// A client that sends anything else is not a client of this game.
inline bool client_may_send(const common::protocol::Packet& p) {
    Origin o = packet_origin(p);
    return o == Origin::Client || o == Origin::Both;
}

} // namespace server::game
