#pragma once

// The client's one TCP connection to the game server. A detached listen
// thread connects (3-second time-out, at most 15 attempts in a run, 5 seconds
// apart), sends the opening packets, starts a pinger, reads frames and hands
// every packet to on_server_message in arrival order. Any thread sends
// through send(); a packet sent while disconnected is dropped.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "network/ip_address.h"
#include "protocol/packet.h"
#include "service/service_container.h"

namespace client::app {
class App;
}

namespace client::network {

// The pace of the listen thread and the pingers. The program always runs with
// these defaults; tests shorten them.
struct NetworkTiming {
    std::chrono::milliseconds connect_timeout{3000};
    std::chrono::milliseconds retry_pause{5000};
    std::chrono::milliseconds ping_period{10000};
    // Attempts in the whole run (a connection that later drops counts as one);
    // the thread gives up once an attempt ends with this many made.
    std::int32_t max_attempts = 15;
};

// What the listen thread is started with.
struct ListenParams {
    std::optional<std::string> player_id;
    std::optional<std::string> key;  // secret: never logged
    IpAddress server_ip = IpAddress::localhost_v4();
    std::uint16_t port = kServerPort;
    NetworkTiming timing{};
    // The application the thread reports to; looked up in the container when absent.
    std::shared_ptr<app::App> app;
};

// The credentials the handshake sends: the command-line options `pid` and
// `key` win over the saved configuration's; either may be absent.
struct Credentials {
    std::optional<std::string> player_id;
    std::optional<std::string> key;  // secret: never logged
};
Credentials handshake_credentials(const common::ServiceContainer& container, std::optional<std::string> saved_pid,
                                  std::optional<std::string> saved_key);

class NetworkManager : public std::enable_shared_from_this<NetworkManager> {
public:
    static constexpr std::string_view service_name = "client::network::NetworkManager";
    static constexpr std::string_view kClientVersion = "0.4.3";

    explicit NetworkManager(std::shared_ptr<common::ServiceContainer> container);

    // Sends `packet` to the server from any thread; dropped while not connected.
    void send(common::protocol::Packet packet);

    // The write handle of the current connection: the manager owns `fd` from
    // here on (the listen thread hands it a duplicate of its socket; the
    // slot's earlier socket is closed). Detaching
    // closes it; later packets are dropped. Both return the slot's new
    // generation, which changes with every attach and detach.
    std::uint64_t attach_stream(int fd);
    std::uint64_t detach_stream();

    // Starts the detached listen thread ("failed to spawn thread" stops the
    // program). The manager must be owned by a shared_ptr: the thread and its
    // pingers keep it alive.
    void start_listening(ListenParams params);

    // Takes effect of one server packet (the dispatch); listen thread only.
    void on_server_message(const common::protocol::Packet& packet);

    bool connected() const { return connected_.load(); }
    std::int64_t ping() const { return ping_.load(); }  // last round trip in ms
    bool reconnect() const { return reconnect_.load(); }
    std::int32_t attempts() const { return attempts_.load(); }
    // Whether the listen thread is still running, and how many pingers are.
    bool listening() const { return listening_.load(); }
    std::int32_t pingers() const { return pingers_.load(); }

private:
    void listen(ListenParams params);
    // One connection from the opening packets to its end.
    void serve_connection(int socket_fd, const ListenParams& params, app::App& app);
    // Reads until the server closes, the stream breaks or a frame cannot be trusted.
    void read_frames(int read_fd);
    void spawn_pinger(std::uint64_t generation, std::chrono::milliseconds period);
    void run_pinger(std::uint64_t generation, std::chrono::milliseconds period);
    // send(), but only while the slot still holds the connection of `generation`:
    // a pinger must never write into a later connection.
    void send_on(std::uint64_t generation, common::protocol::Packet packet);
    void write_locked(common::protocol::Packet packet);

    std::shared_ptr<common::ServiceContainer> container_;
    std::atomic<std::int32_t> attempts_{0};
    std::atomic<bool> reconnect_{true};
    std::atomic<bool> connected_{false};
    std::atomic<std::int64_t> ping_{0};
    std::atomic<bool> listening_{false};
    std::atomic<std::int32_t> pingers_{0};

    std::mutex stream_mutex_;
    std::optional<int> stream_;  // write handle of the current connection
    std::atomic<std::uint64_t> stream_generation_{0};

    // Wakes the pingers when their connection ends.
    std::mutex pinger_mutex_;
    std::condition_variable pinger_wake_;
};

}  // namespace client::network
