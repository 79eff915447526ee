#pragma once

// The client's one TCP connection to the game server. A detached listen
// thread connects (3-second time-out, at most 15 attempts in a run, 5 seconds
// apart), sends the opening packets, starts a pinger, reads frames and hands
// every packet to on_server_message in arrival order. Any thread sends
// through send(); a packet sent while disconnected is dropped.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "network/ip_address.h"
#include "protocol/packet.h"
#include "service/service_container.h"

namespace client::network {

// What the listen thread is started with.
struct ListenParams {
    std::optional<std::string> player_id;
    std::optional<std::string> key;
    IpAddress server_ip;
    std::uint16_t port = kServerPort;
};

class NetworkManager {
public:
    static constexpr std::string_view service_name = "client::network::NetworkManager";
    static constexpr std::string_view kClientVersion = "0.4.3";

    explicit NetworkManager(std::shared_ptr<common::ServiceContainer> container);

    // Sends `packet` to the server from any thread; dropped while not connected.
    void send(common::protocol::Packet packet);

    // The write handle of the current connection: a duplicate the manager
    // owns from here on (the slot's earlier socket is closed). Detaching
    // closes it; later packets are dropped.
    void attach_stream(int fd);
    void detach_stream();

    // Starts the detached listen thread ("failed to spawn thread" stops the program).
    void start_listening(ListenParams params);

    // Takes effect of one server packet (the dispatch); listen thread only.
    void on_server_message(const common::protocol::Packet& packet);

    bool connected() const { return connected_.load(); }
    std::int64_t ping() const { return ping_.load(); }  // last round trip in ms
    bool reconnect() const { return reconnect_.load(); }
    std::int32_t attempts() const { return attempts_.load(); }

private:
    std::shared_ptr<common::ServiceContainer> container_;
    std::atomic<std::int32_t> attempts_{0};
    std::atomic<bool> reconnect_{true};
    std::atomic<bool> connected_{false};
    std::atomic<std::int64_t> ping_{0};

    std::mutex stream_mutex_;
    std::optional<int> stream_;  // write handle of the current connection
};

}  // namespace client::network
