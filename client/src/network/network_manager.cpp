#include "network/network_manager.h"

#include <utility>

namespace client::network {

NetworkManager::NetworkManager(std::shared_ptr<common::ServiceContainer> container)
    : container_(std::move(container)) {}

void NetworkManager::send(common::protocol::Packet /*packet*/) {}

void NetworkManager::start_listening(ListenParams /*params*/) {}

}  // namespace client::network
