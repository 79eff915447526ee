/*
 * Implements the scripted server side for tests over raw POSIX TCP sockets on the loopback
 * address. ScriptedPeer owns a listening socket bound to port 0 so the kernel picks the port, and
 * accept hands each incoming client back as a PeerConnection that owns its socket. A
 * PeerConnection pulls bytes into a FrameReader with fill, decodes complete frames into a queue of
 * packets and hands them out one at a time through receive. Every wait computes its remaining time
 * from one steady-clock deadline, so retries never stretch past the caller's time-out. Set-up
 * failures throw std::system_error carrying errno, while failures on an open connection report
 * false or an empty optional.
 */
#include "scripted_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "protocol/codec_protocol.h"

namespace client::testing {

namespace {

// Waits for `events` on one descriptor, restarting the poll when a signal interrupts it. A
// negative time-out is clamped to 0, so a deadline that has already passed polls once without
// blocking instead of waiting forever, since poll treats -1 as infinite. The result is poll's own:
// above 0 means ready, 0 means time-out, and below 0 means error.
int poll_for(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd wait{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<std::int64_t>(timeout.count(), 0)));
        if (ready >= 0 || errno != EINTR) return ready;
    }
}

// Reads errno at the moment of the throw, so it must be called right after the failing system
// call, before anything else can overwrite errno.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::system_category(), what); }

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads back the port the kernel assigned after a bind to port 0.
std::uint16_t bound_port(int fd) {
    sockaddr_in address{};
    socklen_t len = sizeof(address);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0) fail("getsockname");
    return ntohs(address.sin_port);
}

}  // namespace

// ---- PeerConnection ---------------------------------------------------------

PeerConnection::PeerConnection(PeerConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), eof_(other.eof_), reader_(std::move(other.reader_)),
      pending_(std::move(other.pending_)) {}

// The self check keeps close from shutting the very socket that is about to be taken over. The
// moved-from side is left with -1, so its destructor closes nothing.
PeerConnection& PeerConnection::operator=(PeerConnection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        eof_ = other.eof_;
        reader_ = std::move(other.reader_);
        pending_ = std::move(other.pending_);
    }
    return *this;
}

PeerConnection::~PeerConnection() { close(); }

std::vector<std::uint8_t> PeerConnection::frame(const common::protocol::Packet& packet) {
    return common::protocol::encode_frame(packet);
}

// Loops until every byte is out, because send may take only part of the buffer. MSG_NOSIGNAL turns
// a write to a vanished client into an error return instead of a SIGPIPE that would kill the test
// process.
bool PeerConnection::write(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Does a single recv of at most 4096 bytes once poll reports data, so one call may deliver part of
// a frame or several frames. receive calls it repeatedly until the FrameReader yields a whole
// frame.
bool PeerConnection::fill(std::chrono::milliseconds timeout) {
    if (fd_ < 0 || eof_) return false;
    if (poll_for(fd_, POLLIN, timeout) <= 0) return false;
    std::array<std::uint8_t, 4096> chunk{};
    const ssize_t n = ::recv(fd_, chunk.data(), chunk.size(), 0);
    if (n <= 0) {
        eof_ = true;  // closed, or reset: either way the client is gone
        return false;
    }
    reader_.append(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
    return true;
}

// Serves queued packets first and asks the FrameReader for a frame only when the queue is empty;
// one frame's payload may decode to several packets, which are all queued in order. When the
// reader needs more bytes, it reads with whatever time is left: with a 2000 ms time-out and 1500
// ms already spent, fill gets 500 ms.
std::optional<common::protocol::Packet> PeerConnection::receive(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pending_.empty()) {
        const auto next = reader_.next();
        if (next.status == common::protocol::FrameReader::Status::Frame) {
            auto decoded = common::protocol::decode_payload(next.payload);
            // A decode error ends the call empty, and no packet from that payload is queued.
            if (!decoded.error.empty()) return std::nullopt;
            for (auto& packet : decoded.packets) pending_.push_back(std::move(packet));
            continue;
        }
        if (next.status == common::protocol::FrameReader::Status::TooLarge) return std::nullopt;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Stops once the deadline has passed or fill gets nothing, whether because of a time-out
        // or because the client closed.
        if (left.count() <= 0 || !fill(left)) return std::nullopt;
    }
    common::protocol::Packet packet = std::move(pending_.front());
    pending_.pop_front();
    return packet;
}

// Reads until recv reports end of stream; bytes that arrive meanwhile go into the FrameReader but
// are never decoded here. It returns true at once if the end was already seen.
bool PeerConnection::wait_closed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!eof_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // The result is ignored because a time-out is caught by the deadline check at the top of
        // the loop, and end of stream sets eof_.
        fill(left);
    }
    return true;
}

void PeerConnection::reset() {
    if (fd_ < 0) return;
    const linger abort{1, 0};  // closing with a zero linger sends RST instead of FIN
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    close();
}

// After the first call fd_ is -1, so later calls, including the destructor's, close nothing.
void PeerConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// ---- ScriptedPeer -----------------------------------------------------------

ScriptedPeer::ScriptedPeer() : ScriptedPeer(16) {}

// SO_REUSEADDR is set before bind. The backlog sets the length of the accept queue, and
// unanswering passes 0.
ScriptedPeer::ScriptedPeer(int backlog) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) fail("socket");
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    const sockaddr_in address = loopback(0);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) fail("bind");
    if (::listen(fd_, backlog) != 0) fail("listen");
    port_ = bound_port(fd_);
}

ScriptedPeer::ScriptedPeer(ScriptedPeer&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), filler_(std::exchange(other.filler_, -1)), port_(other.port_) {}

// Built with a backlog of 0 and then connected to once by its own filler socket, which is never
// accepted. The listening socket stays open, so connects to the port are not refused.
ScriptedPeer ScriptedPeer::unanswering() {
    ScriptedPeer peer(0);
    peer.filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (peer.filler_ < 0) fail("socket");
    const sockaddr_in address = loopback(peer.port_);
    if (::connect(peer.filler_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) fail("connect");
    return peer;
}

ScriptedPeer::~ScriptedPeer() {
    stop_listening();
    if (filler_ >= 0) ::close(filler_);
}

// Returns empty when listening has stopped, when nothing arrives in time, or when accept4 fails.
// SOCK_CLOEXEC keeps the descriptor out of any child process.
std::optional<PeerConnection> ScriptedPeer::accept(std::chrono::milliseconds timeout) {
    if (fd_ < 0 || poll_for(fd_, POLLIN, timeout) <= 0) return std::nullopt;
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return PeerConnection(fd);
}

void ScriptedPeer::stop_listening() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Binds a throwaway socket to port 0, notes the kernel's choice and closes it without ever
// listening, so connects to that port are refused.
std::uint16_t ScriptedPeer::unused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket");
    const sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) fail("bind");
    const std::uint16_t port = bound_port(fd);
    ::close(fd);
    return port;
}

}  // namespace client::testing
