/*
 * Runs every client socket on one thread around one epoll set. The wake eventfd and the listening
 * socket carry fixed tags 1 and 2, and connection ids start at 16, so an event's data tells the
 * three apart. Each pass waits up to 250 ms and dispatches events: accepting, clearing the wake
 * counter, flushing writable sockets, and reading, framing, rate-limiting and handing packets to
 * handlers. After that it closes the connections whose close was requested, sweeps timeouts once a
 * second and re-arms accepting after a pause. Other threads reach the loop only through
 * request_close, which queues an id and signals the eventfd, and through watch_output. conns_ is
 * touched only here.
 */
#include "net/event_loop.h"

#include "form/debug_form.h"
#include "log/log.h"
#include "net/address.h"
#include "protocol/codec_protocol.h"

#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace server::net {

namespace {

constexpr std::string_view kTarget = "server::net";
constexpr uint64_t kListenTag = 1;
constexpr uint64_t kWakeTag = 2;
constexpr size_t kReadChunk = 64 * 1024;
// Reads per readiness event: a busy client yields to the others after this.
constexpr int kReadsPerEvent = 4;
constexpr auto kSweepPeriod = std::chrono::seconds(1);
constexpr auto kAcceptPause = std::chrono::milliseconds(200);

}  // namespace

NetLoop::NetLoop(int listen_fd, ConnectionLimits limits, HandlerFactory factory)
    : listen_fd_(listen_fd), limits_(limits), factory_(std::move(factory)) {
    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_fd_ < 0 || wake_fd_ < 0) throw std::system_error(errno, std::system_category(), "epoll");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeTag;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &ev);
    ev.data.u64 = kListenTag;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &ev);
}

NetLoop::~NetLoop() {
    ::close(listen_fd_);
    ::close(wake_fd_);
    ::close(epoll_fd_);
}

// Storing the flag and then waking makes epoll_wait return at once instead of after its timeout.
void NetLoop::stop() {
    stopping_.store(true);
    wake();
}

void NetLoop::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

// Called from a Connection holding its mu_; it only queues the id, so closing and erasing from
// conns_ stay on the loop thread.
void NetLoop::request_close(uint64_t id) {
    {
        std::lock_guard lock(close_mu_);
        close_queue_.push_back(id);
    }
    wake();
}

void NetLoop::watch_output(int fd, uint64_t id, bool on) {
    epoll_event ev{};
    // EPOLL_CTL_MOD replaces the whole mask, so EPOLLIN and EPOLLRDHUP from accept_clients are
    // repeated here.
    ev.events = EPOLLIN | EPOLLRDHUP | (on ? EPOLLOUT : 0u);
    ev.data.u64 = id;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, fd, &ev);
}

void NetLoop::run() {
    std::vector<epoll_event> events(256);
    auto next_sweep = Clock::now() + kSweepPeriod;
    while (!stopping_.load()) {
        // The 250 ms timeout lets sweeps, accept resumption and the stop flag run even when no
        // socket is active.
        int n = ::epoll_wait(epoll_fd_, events.data(), static_cast<int>(events.size()), 250);
        if (n < 0 && errno != EINTR) {
            common::log::error(kTarget, "epoll_wait failed: {}", std::strerror(errno));
            break;
        }
        for (int i = 0; i < n; ++i) {
            uint64_t tag = events[i].data.u64;
            if (tag == kListenTag) {
                accept_clients();
                continue;
            }
            if (tag == kWakeTag) {
                uint64_t value;
                // Reading resets the eventfd counter to zero; otherwise the level-triggered wake
                // event would fire on every pass.
                [[maybe_unused]] ssize_t r = ::read(wake_fd_, &value, sizeof value);
                continue;
            }
            auto it = conns_.find(tag);
            // The connection may have been closed earlier in the same batch of events.
            if (it == conns_.end()) continue;
            // The copy keeps the connection alive while close_now erases its map entry.
            std::shared_ptr<Connection> c = it->second;
            uint32_t what = events[i].events;
            if (what & EPOLLOUT) on_writable(*c);
            if (what & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP)) on_readable(c);
        }
        close_requested();
        auto now = Clock::now();
        if (now >= next_sweep) {
            sweep(now);
            next_sweep = now + kSweepPeriod;
        }
        // Re-registers the listening socket once the pause set by accept_clients has passed.
        if (!accepting_ && now >= resume_accept_) set_accepting(true);
    }
    while (!conns_.empty()) close_now(conns_.begin()->second, "server stopping");
}

void NetLoop::set_accepting(bool on) {
    if (accepting_ == on) return;
    accepting_ = on;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenTag;
    ::epoll_ctl(epoll_fd_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listen_fd_, &ev);
}

void NetLoop::accept_clients() {
    // Accepts until accept4 fails, typically with EAGAIN once the backlog is empty.
    for (;;) {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An aborted handshake only loses that client; the next one is tried.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: stop accepting for a moment instead of spinning.
                common::log::error(kTarget, "Cannot accept: {}", std::strerror(errno));
                set_accepting(false);
                resume_accept_ = Clock::now() + kAcceptPause;
            }
            return;
        }
        std::string peer = address_text(reinterpret_cast<sockaddr*>(&ss));
        // A client over the limit is accepted and closed at once, so it does not sit in the
        // backlog waking the loop.
        if (conns_.size() >= limits_.max_connections) {
            common::log::warn(kTarget, "Refused {}: {} connections already", peer, conns_.size());
            ::close(fd);
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        uint64_t id = next_id_++;
        auto c = std::make_shared<Connection>(id, fd, std::move(peer), *this, limits_);
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.u64 = id;
        if (::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            common::log::error(kTarget, "Cannot watch {}: {}", c->peer(), std::strerror(errno));
            ::close(fd);
            continue;
        }
        conns_.emplace(id, c);
        // Mirrors the map size for connection_count, which other threads read.
        count_.store(conns_.size(), std::memory_order_relaxed);
        common::log::info(kTarget, "Accepted {}", c->peer());
        // The handler is set after registration, but no packet can reach it first, since reads run
        // later on this same thread.
        c->handler_ = factory_(c);
    }
}

void NetLoop::on_readable(const std::shared_ptr<Connection>& c) {
    uint8_t buf[kReadChunk];
    // Level-triggered epoll (no EPOLLET is used) reports the socket again next pass if data is
    // left after these reads.
    for (int i = 0; i < kReadsPerEvent; ++i) {
        ssize_t n = ::recv(c->fd_, buf, sizeof buf, 0);
        if (n > 0) {
            c->last_read_ = Clock::now();
            c->reader_.append(std::span<const uint8_t>(buf, static_cast<size_t>(n)));
            if (!drain_frames(*c)) return;
            // A read shorter than the buffer means the kernel had no more at that moment, so this
            // skips a recv that would typically see EAGAIN.
            if (static_cast<size_t>(n) < sizeof buf) return;
            continue;
        }
        // Zero bytes is the peer's orderly shutdown.
        if (n == 0) {
            close_now(c, "closed by the client");
            return;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        close_now(c, fmt::format("read failed: {}", std::strerror(errno)));
        return;
    }
}

// Hands every complete frame's packets to the handler. False once the
// connection is to be closed.
bool NetLoop::drain_frames(Connection& c) {
    using common::protocol::FrameReader;
    for (;;) {
        // A handler or another thread may have closed the connection since the last frame.
        if (!c.is_open()) return false;
        FrameReader::Next next = c.reader_.next();
        if (next.status == FrameReader::Status::NeedMore) return true;
        if (next.status == FrameReader::Status::TooLarge) {
            // c.close only requests the close; returning false stops reading from the socket
            // before the loop closes it.
            c.close(fmt::format("frame of {} bytes is over the {} byte limit", next.length, limits_.max_frame_payload));
            return false;
        }
        auto decoded = common::protocol::decode_payload(next.payload, common::protocol::Leftovers::Refused);
        if (!decoded.error.empty()) {
            c.close(fmt::format("malformed frame of {} bytes: {}", next.length, decoded.error));
            return false;
        }
        // Example: 3 packets in a 200,000-byte frame cost 3 + 200000/65536 = 3 + 3 = 6 tokens; an
        // empty frame still costs 1.
        double cost = static_cast<double>(std::max<size_t>(1, decoded.packets.size())) +
                      static_cast<double>(next.length / (64 * 1024));
        // With the default limits a client has 256 tokens at once and regains 64 per second.
        if (!c.bucket_.take(cost, Clock::now())) {
            c.close("too many packets: rate limit exceeded");
            return false;
        }
        if (common::log::enabled(common::log::Level::Debug)) {
            if (next.length <= common::protocol::kLoggedFrameLimit)
                common::log::debug(kTarget, "{} << {}", c.peer(), common::form::debug_string(decoded.packets));
            else
                common::log::debug(kTarget, "{} << {}b", c.peer(), next.length);
        }
        for (auto& p : decoded.packets) {
            // A packet handler may close the connection mid-frame; the remaining packets are
            // dropped.
            if (!c.is_open()) return false;
            c.handler_->on_packet(std::move(p));
        }
    }
}

void NetLoop::on_writable(Connection& c) {
    // Takes the same lock as send(), so the loop and sending threads take turns writing the queue.
    std::lock_guard lock(c.mu_);
    c.flush_locked();
}

void NetLoop::close_now(std::shared_ptr<Connection> c, std::string_view reason) {
    int fd;
    std::string why;
    {
        std::lock_guard lock(c->mu_);
        fd = c->fd_;
        // Once fd_ is -1, a sender that takes mu_ afterwards stops writing before the descriptor
        // is closed outside the lock.
        c->fd_ = -1;
        c->open_ = false;
        c->close_requested_ = true;
        c->queue_.clear();
        c->queued_bytes_ = 0;
        // A reason recorded earlier, such as the rate-limit text, wins over the one passed here.
        why = c->close_reason_.empty() ? std::string(reason) : c->close_reason_;
    }
    if (fd >= 0) {
        ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
    }
    common::log::info(kTarget, "Closed {}: {}", c->peer(), why);
    conns_.erase(c->id());
    count_.store(conns_.size(), std::memory_order_relaxed);
    // Moving the handler out means on_closed runs at most once, however often close_now is called.
    if (auto handler = std::move(c->handler_)) handler->on_closed();
}

void NetLoop::close_requested() {
    std::vector<uint64_t> ids;
    {
        std::lock_guard lock(close_mu_);
        // Swapping empties the shared queue under the lock so close_now runs without holding
        // close_mu_.
        ids.swap(close_queue_);
    }
    for (uint64_t id : ids) {
        auto it = conns_.find(id);
        // Ids already closed, or queued twice, are skipped.
        if (it != conns_.end()) close_now(it->second, "closed by the server");
    }
}

void NetLoop::sweep(Clock::time_point now) {
    // Victims are collected first because close_now erases from conns_, which would break this
    // iteration.
    std::vector<std::pair<std::shared_ptr<Connection>, std::string>> doomed;
    for (auto& [id, c] : conns_) {
        // last_read_ is read without a lock since only the loop thread writes it.
        if (now - c->last_read_ > limits_.idle_timeout) {
            doomed.emplace_back(c, "silent for too long");
            continue;
        }
        // The write-side fields are shared with sending threads, so they are read under the
        // connection's mutex.
        std::lock_guard lock(c->mu_);
        if (c->queued_bytes_ > 0 && now - c->last_write_progress_ > limits_.write_stall_timeout)
            doomed.emplace_back(c, "output stalled: the client does not read");
    }
    for (auto& [c, why] : doomed) close_now(c, why);
}

}  // namespace server::net
