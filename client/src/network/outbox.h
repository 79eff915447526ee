#pragma once

// Frames handed to the connection that the socket has not taken yet, oldest
// first. Senders never wait for the server: what the socket does not take at
// once waits here, and the listen thread writes it when the socket drains.
// The time the socket last took a byte tells a slow server from a stuck one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace client::network {

class Outbox {
  public:
    using Clock = std::chrono::steady_clock;

    bool empty() const { return frames_.empty(); }
    std::size_t bytes() const { return bytes_; }
    // When the socket last took bytes of this queue, or when it stopped being empty.
    Clock::time_point last_progress() const { return last_progress_; }

    void push(std::vector<std::uint8_t> frame, Clock::time_point now);
    // Writes what the socket takes without waiting; 0, or the errno of a write that failed.
    int flush(int fd, Clock::time_point now);
    void clear();

  private:
    std::deque<std::vector<std::uint8_t>> frames_;
    std::size_t head_written_ = 0;  // bytes of frames_.front() already written
    std::size_t bytes_ = 0;         // bytes still to write
    Clock::time_point last_progress_{};
};

}  // namespace client::network
