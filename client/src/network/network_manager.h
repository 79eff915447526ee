#pragma once

// The client's one TCP connection to the game server. A detached listen
// thread connects (3-second time-out, at most 15 attempts in a run, 5 seconds
// apart), sends the opening packets, starts a pinger, reads frames and hands
// every packet to on_server_message in arrival order. Any thread sends
// through send(), which never waits for the server: what the socket does not
// take at once is queued, and the listen thread writes it as the socket
// drains. A server that takes nothing for `send_timeout` (or lets the queue
// pass its limit) is treated as gone: the connection ends and the client
// reconnects as after a close. A packet sent while disconnected is dropped.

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
#include "network/outbox.h"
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
    // How long queued bytes may wait for the socket to take any before the
    // connection is given up: a ping's worth.
    std::chrono::milliseconds send_timeout{10000};
};

// What the listen thread is started with.
struct ListenParams {
    std::optional<std::string> player_id;
    std::optional<common::model::Secret> key;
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
    std::optional<common::model::Secret> key;
};
Credentials handshake_credentials(const common::ServiceContainer& container, std::optional<std::string> saved_pid,
                                  std::optional<common::model::Secret> saved_key);

class NetworkManager : public std::enable_shared_from_this<NetworkManager> {
  public:
    static constexpr std::string_view service_name = "client::network::NetworkManager";

    // Bytes a stuck server may leave queued before the connection is given up.
    static constexpr std::size_t kOutboxLimit = 4u << 20;

    explicit NetworkManager(std::shared_ptr<common::ServiceContainer> container);
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Sends `packet` to the server from any thread without waiting for it;
    // dropped while not connected.
    void send(common::protocol::Packet packet);
    // Bytes accepted by send() that the socket has not taken yet.
    std::size_t queued_bytes() const;

    // Ends the current connection from any thread; the listen thread sees it
    // closed and reconnects as after a close.
    void end_connection();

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
    // Reads until the server closes, the stream breaks or a frame cannot be
    // trusted, writing queued frames as the socket drains; ends too when the
    // socket takes no queued byte for `send_timeout`.
    void read_frames(int read_fd, std::chrono::milliseconds send_timeout);
    // Writes what the socket takes of the queue; false when the connection broke.
    bool flush_outbox();
    void spawn_pinger(std::uint64_t generation, std::chrono::milliseconds period);
    void run_pinger(std::uint64_t generation, std::chrono::milliseconds period);
    // send(), but only while the slot still holds the connection of `generation`:
    // a pinger must never write into a later connection.
    void send_on(std::uint64_t generation, common::protocol::Packet packet);
    void write_locked(common::protocol::Packet packet);
    void wake_listener();

    std::shared_ptr<common::ServiceContainer> container_;
    std::atomic<std::int32_t> attempts_{0};
    std::atomic<bool> reconnect_{true};
    std::atomic<bool> connected_{false};
    std::atomic<std::int64_t> ping_{0};
    std::atomic<bool> listening_{false};
    std::atomic<std::int32_t> pingers_{0};

    mutable std::mutex stream_mutex_;
    std::optional<int> stream_;  // write handle of the current connection
    Outbox outbox_;              // what the socket has not taken yet, guarded like stream_
    std::atomic<std::uint64_t> stream_generation_{0};
    int wake_fd_ = -1;  // eventfd: tells the listen thread that the queue wants writing

    // Wakes the pingers when their connection ends.
    std::mutex pinger_mutex_;
    std::condition_variable pinger_wake_;
};

}  // namespace client::network
