// The network loop: one thread, one epoll set, every client socket.
//
// It accepts, reads, cuts frames, checks each client's limits and hands
// decoded packets to the connection's handler; writes happen on whichever
// thread sends (see connection.h) and only fall back to the loop when a
// socket is full. Nothing here waits on a client.
#pragma once

#include "net/connection.h"
#include "net/limits.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace server::net {

using HandlerFactory = std::function<std::shared_ptr<ConnectionHandler>(const std::shared_ptr<Connection>&)>;

class NetLoop {
  public:
    // Takes ownership of the non-blocking listening socket.
    NetLoop(int listen_fd, ConnectionLimits limits, HandlerFactory factory);
    ~NetLoop();
    NetLoop(const NetLoop&) = delete;
    NetLoop& operator=(const NetLoop&) = delete;

    // Runs until stop(); then closes every connection.
    void run();
    // Any thread.
    void stop();
    size_t connection_count() const { return count_.load(std::memory_order_relaxed); }

  private:
    friend class Connection;
    using Clock = Connection::Clock;

    void request_close(uint64_t id);
    void watch_output(int fd, uint64_t id, bool on);

    void wake();
    void accept_clients();
    void on_readable(const std::shared_ptr<Connection>& c);
    bool drain_frames(Connection& c);
    void on_writable(Connection& c);
    // By value: the map entry it may come from is erased here.
    void close_now(std::shared_ptr<Connection> c, std::string_view reason);
    void close_requested();
    void sweep(Clock::time_point now);
    void set_accepting(bool on);

    int listen_fd_;
    int epoll_fd_;
    int wake_fd_;
    const ConnectionLimits limits_;
    HandlerFactory factory_;

    std::unordered_map<uint64_t, std::shared_ptr<Connection>> conns_;  // loop thread only
    uint64_t next_id_ = 16;
    std::atomic<size_t> count_{0};
    std::atomic<bool> stopping_{false};
    bool accepting_ = true;
    Clock::time_point resume_accept_{};

    std::mutex close_mu_;
    std::vector<uint64_t> close_queue_;
};

}  // namespace server::net
