// What one connection may cost the server.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace server::net {

struct ConnectionLimits {
    // A client frame above this closes the connection (clients send small packets).
    uint64_t max_frame_payload = 1u << 20;
    // Frames queued for a client that does not read; above this it is dropped.
    // The server raises it to fit the assets bundle twice.
    size_t max_outbound_bytes = 32u << 20;
    // Token bucket over packets; a frame costs one token per packet plus one
    // per 64 KiB. The real client sends a ping every 10 s and a few clicks.
    double packets_per_second = 64;
    double packet_burst = 256;
    // The client pings every 10 s, so a silent minute and a half means it is gone.
    std::chrono::milliseconds idle_timeout{90'000};
    // Queued output that makes no progress for this long drops the connection.
    std::chrono::milliseconds write_stall_timeout{60'000};
    size_t max_connections = 4096;
};

}  // namespace server::net
