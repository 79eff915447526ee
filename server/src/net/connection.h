// One client connection: the read side belongs to the network loop, the write
// side is shared by every thread that answers the client.
//
// Writes never block. A frame is written at once when the socket takes it;
// the rest waits in a queue that the loop flushes when the socket drains. A
// client that stops reading fills its own queue and is dropped at the limit,
// so it never holds up anyone else.
#pragma once

#include "net/limits.h"
#include "net/token_bucket.h"
#include "protocol/frame_reader.h"
#include "protocol/packet.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server::net {

class NetLoop;

// An encoded frame; shared, since some (the bundle) go to many clients.
using Frame = std::shared_ptr<const std::vector<uint8_t>>;

// What the loop tells the owner of a connection. Both run on the loop thread
// and must not block: hand the work to a worker.
class ConnectionHandler {
  public:
    virtual ~ConnectionHandler() = default;
    // Every decoded packet, in arrival order, until the connection closes.
    virtual void on_packet(common::protocol::Packet packet) = 0;
    // Once, after the socket is closed.
    virtual void on_closed() = 0;
};

class Connection {
  public:
    using Clock = std::chrono::steady_clock;

    Connection(uint64_t id, int fd, std::string peer, NetLoop& loop, const ConnectionLimits& limits);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    uint64_t id() const { return id_; }
    const std::string& peer() const { return peer_; }

    // Any thread. Frames sent after a close are dropped.
    void send(Frame frame);
    // Closes now; queued frames are dropped.
    void close(std::string_view reason);
    // Stops taking frames and closes once everything queued is written.
    void close_after_flush(std::string_view reason);
    bool is_open() const;

  private:
    friend class NetLoop;

    void flush_locked();
    void request_close_locked(std::string_view reason);
    void set_want_out_locked(bool on);

    const uint64_t id_;
    const std::string peer_;
    NetLoop& loop_;
    const ConnectionLimits& limits_;

    // Read side: loop thread only.
    common::protocol::FrameReader reader_;
    TokenBucket bucket_;
    Clock::time_point last_read_;
    std::shared_ptr<ConnectionHandler> handler_;

    // Write side, guarded by mu_.
    mutable std::mutex mu_;
    int fd_;
    std::deque<Frame> queue_;
    size_t head_offset_ = 0;  // bytes of queue_.front() already written
    size_t queued_bytes_ = 0;
    bool want_out_ = false;  // EPOLLOUT armed: the socket was full
    bool open_ = true;       // takes new frames
    bool flush_then_close_ = false;
    bool close_requested_ = false;
    std::string close_reason_;
    Clock::time_point last_write_progress_;
};

}  // namespace server::net
