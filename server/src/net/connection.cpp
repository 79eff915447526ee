/*
 * Holds one client's outbound side: any thread may queue encoded frames under mu_, and the sending
 * thread writes them straight to the socket unless EPOLLOUT is already armed, in which case the
 * loop's writable event does the flushing. When the socket fills, the connection asks the loop to
 * watch for output. It never closes its own socket. It marks itself closed, then queues its id
 * with the loop once through request_close, and the loop closes the socket later on its own
 * thread. close_after_flush holds that request back until the queue has been written out.
 */
#include "net/connection.h"

#include "net/event_loop.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace server::net {

namespace {
constexpr int kMaxIov = 16;
}

Connection::Connection(uint64_t id, int fd, std::string peer, NetLoop& loop, const ConnectionLimits& limits)
    : id_(id), peer_(std::move(peer)), loop_(loop), limits_(limits), reader_(limits.max_frame_payload),
      bucket_(limits.packets_per_second, limits.packet_burst, Clock::now()), last_read_(Clock::now()), fd_(fd),
      last_write_progress_(Clock::now()) {}

void Connection::send(Frame frame) {
    if (!frame || frame->empty()) return;
    std::lock_guard lock(mu_);
    if (!open_ || fd_ < 0) return;
    // Restarts the stall clock when the queue was empty, so time spent with nothing to send never
    // counts toward the write-stall timeout.
    if (queued_bytes_ == 0) last_write_progress_ = Clock::now();
    queued_bytes_ += frame->size();
    queue_.push_back(std::move(frame));
    // Checked after queuing: with a 32 MiB limit, 31 MiB waiting plus a 2 MiB frame gives 33 MiB,
    // so the close is requested.
    if (queued_bytes_ > limits_.max_outbound_bytes) {
        request_close_locked(fmt::format("{} bytes wait to be sent: the client does not read", queued_bytes_));
        return;
    }
    // With EPOLLOUT armed the socket was full, so the loop's writable event flushes instead.
    if (!want_out_) flush_locked();
}

void Connection::close(std::string_view reason) {
    std::lock_guard lock(mu_);
    request_close_locked(reason);
}

void Connection::close_after_flush(std::string_view reason) {
    std::lock_guard lock(mu_);
    // A second call, or a call after any close, changes nothing.
    if (!open_) return;
    open_ = false;
    flush_then_close_ = true;
    close_reason_ = reason;
    if (queue_.empty()) request_close_locked(reason);
}

bool Connection::is_open() const {
    std::lock_guard lock(mu_);
    return open_;
}

void Connection::request_close_locked(std::string_view reason) {
    open_ = false;
    // open_ is cleared on every call, but the loop is told only once and the first reason is kept.
    if (close_requested_) return;
    close_requested_ = true;
    close_reason_ = reason;
    loop_.request_close(id_);
}

void Connection::set_want_out_locked(bool on) {
    if (want_out_ == on || fd_ < 0) return;
    want_out_ = on;
    loop_.watch_output(fd_, id_, on);
}

// Writes as much of the queue as the socket takes.
void Connection::flush_locked() {
    while (!queue_.empty() && fd_ >= 0) {
        iovec iov[kMaxIov];
        int n = 0;
        size_t offset = head_offset_;
        // Only the head frame starts at head_offset_; offset is reset to 0 for every later frame.
        for (auto it = queue_.begin(); it != queue_.end() && n < kMaxIov; ++it, offset = 0) {
            iov[n].iov_base = const_cast<uint8_t*>((*it)->data() + offset);
            iov[n].iov_len = (*it)->size() - offset;
            ++n;
        }
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(n);
        // MSG_NOSIGNAL makes a write to a peer that hung up fail with EPIPE instead of raising
        // SIGPIPE.
        ssize_t written = ::sendmsg(fd_, &msg, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                set_want_out_locked(true);
                return;
            }
            request_close_locked(fmt::format("write failed: {}", std::strerror(errno)));
            return;
        }
        last_write_progress_ = Clock::now();
        auto left = static_cast<size_t>(written);
        queued_bytes_ -= left;
        // Example: head of 100 bytes with 40 sent and a next frame of 50; 80 written pops the head
        // (60 left) and leaves head_offset_ at 20.
        while (left > 0) {
            size_t head = queue_.front()->size() - head_offset_;
            if (left < head) {
                head_offset_ += left;
                break;
            }
            left -= head;
            head_offset_ = 0;
            queue_.pop_front();
        }
    }
    set_want_out_locked(false);
    // Completes a close_after_flush once the last queued byte is out.
    if (flush_then_close_ && queue_.empty()) request_close_locked(close_reason_);
}

}  // namespace server::net
