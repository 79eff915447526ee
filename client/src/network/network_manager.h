#pragma once

// The client's connection to the game server. For now it never connects: the
// application runs offline and every packet is dropped, as packets sent while
// disconnected always are. The listen thread brings the connection.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "protocol/packet.h"
#include "service/service_container.h"

namespace client::network {

class NetworkManager {
public:
    static constexpr std::string_view service_name = "client::network::NetworkManager";

    explicit NetworkManager(std::shared_ptr<common::ServiceContainer> container);

    // Sends `packet` to the server from any thread; dropped while not connected.
    void send(common::protocol::Packet packet);

    bool connected() const { return connected_.load(); }
    std::int64_t ping() const { return ping_.load(); }  // last round trip in ms

private:
    std::shared_ptr<common::ServiceContainer> container_;
    std::atomic<bool> connected_{false};
    std::atomic<std::int64_t> ping_{0};
};

}  // namespace client::network
