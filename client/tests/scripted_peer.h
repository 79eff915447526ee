#pragma once

// A stand-in game server for tests: a TCP listener on 127.0.0.1 with an
// ephemeral port, whose accepted connections the test drives by hand: read
// the client's packets in order, write frames (whole, split or glued
// together) and close when the script says so. Every wait has a time-out, so
// a client that never does what the test expects fails the test instead of
// hanging it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "protocol/frame_reader.h"
#include "protocol/packet.h"

namespace client::testing {

using namespace std::chrono_literals;

// One accepted connection. Move-only; closes its socket when it goes.
class PeerConnection {
  public:
    explicit PeerConnection(int fd) : fd_(fd) {}
    PeerConnection(PeerConnection&& other) noexcept;
    PeerConnection& operator=(PeerConnection&& other) noexcept;
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;
    ~PeerConnection();

    // One frame holding `packet`, as the server writes it.
    static std::vector<std::uint8_t> frame(const common::protocol::Packet& packet);

    // Writes the bytes with one send; false once the client is gone.
    bool write(std::span<const std::uint8_t> bytes);
    bool send(const common::protocol::Packet& packet) { return write(frame(packet)); }

    // The client's next packet, in arrival order; absent on time-out, when the
    // client closed, or when a frame did not decode.
    std::optional<common::protocol::Packet> receive(std::chrono::milliseconds timeout = 2s);
    // Skips packets for which `keep` is false.
    template <typename Keep>
    std::optional<common::protocol::Packet> receive_if(Keep keep, std::chrono::milliseconds timeout = 2s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            auto packet = receive(left);
            if (!packet || keep(*packet)) return packet;
        }
    }

    // Waits until the client closes its end, dropping whatever it still sends.
    bool wait_closed(std::chrono::milliseconds timeout = 2s);
    bool closed_by_client() const { return eof_; }

    // Ends the connection from the server's side: an orderly close, or a
    // reset that makes the client's next receive fail.
    void close();
    void reset();

  private:
    // Reads what is there (waiting up to `timeout` for the first byte); false on time-out or end.
    bool fill(std::chrono::milliseconds timeout);

    int fd_ = -1;
    bool eof_ = false;
    common::protocol::FrameReader reader_;
    std::deque<common::protocol::Packet> pending_;  // decoded but not handed out yet
};

class ScriptedPeer {
  public:
    // Listening on 127.0.0.1, port chosen by the system.
    ScriptedPeer();
    // A listener whose accept queue is already full and never drained: the
    // kernel ignores further connection requests, so connects to it hang
    // until the client's own time-out.
    static ScriptedPeer unanswering();
    ~ScriptedPeer();
    ScriptedPeer(ScriptedPeer&& other) noexcept;
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::uint16_t port() const { return port_; }

    // The next connection the client makes; absent when none comes in time.
    std::optional<PeerConnection> accept(std::chrono::milliseconds timeout = 2s);

    // Stops listening: later connects to the port are refused.
    void stop_listening();

    // A port on 127.0.0.1 where nothing listens (bound, then released).
    static std::uint16_t unused_port();

  private:
    explicit ScriptedPeer(int backlog);

    int fd_ = -1;
    int filler_ = -1;  // the connection that keeps an unanswering peer's queue full
    std::uint16_t port_ = 0;
};

}  // namespace client::testing
