#include "network/network_manager.h"

namespace client::network {

void NetworkManager::on_server_message(const common::protocol::Packet& /*packet*/) {}

}  // namespace client::network
