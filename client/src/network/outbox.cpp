/*
 * Queues outgoing frames and writes them without blocking. push appends whole frames, flush sends
 * from the front one onward and resumes a partly sent frame at head_written_, and clear drops all
 * of it; bytes_ tracks the unsent total throughout.
 */
#include "network/outbox.h"

#include <sys/socket.h>

#include <cerrno>
#include <utility>

namespace client::network {

void Outbox::push(std::vector<std::uint8_t> frame, Clock::time_point now) {
    if (frame.empty()) return;
    if (frames_.empty()) last_progress_ = now;  // the wait starts with the first byte that waits
    bytes_ += frame.size();
    frames_.push_back(std::move(frame));
}

int Outbox::flush(int fd, Clock::time_point now) {
    while (!frames_.empty()) {
        const std::vector<std::uint8_t>& front = frames_.front();
        const ssize_t n =
            ::send(fd, front.data() + head_written_, front.size() - head_written_, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            // A signal retries the send at once; a full socket buffer is not an error, and
            // whatever was not taken stays queued for the next flush.
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
            return errno;
        }
        if (n == 0) return 0;
        const auto written = static_cast<std::size_t>(n);
        head_written_ += written;
        bytes_ -= written;
        if (written > 0) last_progress_ = now;
        if (head_written_ == front.size()) {
            frames_.pop_front();
            head_written_ = 0;
        }
    }
    return 0;
}

void Outbox::clear() {
    frames_.clear();
    head_written_ = 0;
    bytes_ = 0;
}

}  // namespace client::network
