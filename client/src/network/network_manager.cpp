#include "network/network_manager.h"

#include <utility>

namespace client::network {

NetworkManager::NetworkManager(std::shared_ptr<common::ServiceContainer> container)
    : container_(std::move(container)) {}

void NetworkManager::send(common::protocol::Packet /*packet*/) {
    // Never connected yet, and a packet sent without a connection is dropped
    // silently rather than queued.
}

}  // namespace client::network
