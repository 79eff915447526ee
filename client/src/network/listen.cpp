// The listen thread and the pingers: connecting, the opening packets, the
// read loop and the reconnection policy.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "app/app.h"
#include "app/cached_bundle.h"
#include "log/log.h"
#include "log_targets.h"
#include "network/network_manager.h"
#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"
#include "util/clock.h"
#include "util/fatal.h"
#include "version.h"

namespace client::network {

namespace {

// Log target for protocol-level events, kept apart from the manager's own kTarget.
constexpr std::string_view kProtocolTarget = "common::protocol";
// Bytes taken from the socket per recv; a larger frame arrives over several reads and the
// FrameReader joins them.
constexpr std::size_t kReadChunk = 4096;

std::string error_text(int error) { return std::system_category().message(error); }

// Runs `body` on a thread nobody joins, so whatever it uses must be captured by value or kept
// alive through a shared_ptr; failing to create the thread ends the program.
template <typename Body> void spawn_detached(Body body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error&) {
        common::fatal("failed to spawn thread");
    }
}

struct Connection {
    int fd = -1;
    int error = 0;  // errno of the failure when fd < 0
};

// A blocking TCP socket connected to ip:port, or the reason it is not. The
// connect itself runs non-blocking so that it can be given up after `timeout`.
Connection connect_with_timeout(const IpAddress& ip, std::uint16_t port, std::chrono::milliseconds timeout) {
    sockaddr_storage address{};
    socklen_t address_len = 0;
    if (ip.is_v6()) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        std::memcpy(&v6->sin6_addr, ip.bytes().data(), 16);
        address_len = sizeof(sockaddr_in6);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        std::memcpy(&v4->sin_addr, ip.bytes().data(), 4);
        address_len = sizeof(sockaddr_in);
    }

    // The family comes from the address just filled, so an IPv4 address gets an AF_INET socket;
    // SOCK_NONBLOCK lets connect return at once.
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return {-1, errno};
    // Every failure after the socket exists closes it and carries the errno into the Connection,
    // so no path keeps the descriptor open.
    const auto fail = [fd](int error) {
        ::close(fd);
        return Connection{-1, error};
    };

    // EINTR leaves a non-blocking connect running in the background, like EINPROGRESS.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), address_len) != 0 && errno != EINPROGRESS &&
        errno != EINTR) {
        return fail(errno);
    }
    // The deadline is fixed once, so EINTR wakeups do not extend the total wait: each pass polls
    // only for what remains, rounded up so that a few microseconds left still wait one millisecond
    // rather than zero.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return fail(ETIMEDOUT);
        pollfd wait{fd, POLLOUT, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        // Writability means the connect finished either way; whether it succeeded is read below
        // from SO_ERROR.
        if (ready > 0) break;
        if (ready < 0 && errno != EINTR) return fail(errno);
    }
    int error = 0;
    socklen_t error_len = sizeof(error);
    // SO_ERROR holds the pending error of the connect, such as ECONNREFUSED, so a socket that
    // became writable through a failure is still caught here.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_len) != 0) return fail(errno);
    if (error != 0) return fail(error);

    // The read loop and send() rely on whole blocking calls; the duplicates
    // share this flag, so clear it before any is made.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno);
    return {fd, 0};
}

// Receive errors after which the same socket may still deliver data.
bool is_transient(int error) { return error == ENOMEM || error == ENOBUFS; }

}  // namespace

// Each field takes the command-line option first and falls back to the saved value only when that
// option is absent; with only the pid option given, player_id is the option and key the saved one.
Credentials handshake_credentials(const common::ServiceContainer& container, std::optional<std::string> saved_pid,
                                  std::optional<common::model::Secret> saved_key) {
    Credentials credentials{container.get_option_value("pid"), container.get_option_value("key")};
    if (!credentials.player_id) credentials.player_id = std::move(saved_pid);
    if (!credentials.key) credentials.key = std::move(saved_key);
    return credentials;
}

// The detached thread holds a shared_ptr to the manager, so the manager outlives it; listening_ is
// set before the spawn so that listening() reads true as soon as this returns.
void NetworkManager::start_listening(ListenParams params) {
    std::shared_ptr<NetworkManager> self = shared_from_this();
    if (!params.app) params.app = container_->get<app::App>();
    listening_.store(true);
    spawn_detached([self, params = std::move(params)]() mutable { self->listen(std::move(params)); });
}

void NetworkManager::listen(ListenParams params) {
    const std::string address = socket_address(params.server_ip, params.port);
    app::App& app = *params.app;
    for (;;) {
        // Counted before connecting, so with max_attempts of 15 the fifteenth attempt is the last:
        // after it attempts_ is 15, the check below clears reconnect_ and the loop breaks without
        // the pause.
        attempts_.fetch_add(1);
        const Connection connection =
            connect_with_timeout(params.server_ip, params.port, params.timing.connect_timeout);
        if (connection.fd < 0) {
            // The failure is shown to the user through the global state message as well as logged.
            app.alter_state([](app::GlobalState& global) { global.message = "Unable to connect"; });
            common::log::error(kTarget, "Unable to connect to {}: {}", address, error_text(connection.error));
        } else {
            serve_connection(connection.fd, params, app);
        }

        // Cleared on both paths, so after a failed connect or a dropped connection connected()
        // reads false during the pause.
        connected_.store(false);
        if (attempts_.load() >= params.timing.max_attempts) reconnect_.store(false);
        if (!reconnect_.load()) {
            common::log::warn(kTarget, "Will not try to reconnect any more");
            break;
        }
        std::this_thread::sleep_for(params.timing.retry_pause);
        common::log::warn(kTarget, "Reconnecting");
    }
    listening_.store(false);
}

// Runs one connection on the listen thread and returns only when it is over, having closed every
// descriptor it made.
void NetworkManager::serve_connection(int socket_fd, const ListenParams& params, app::App& app) {
    common::log::info(kTarget, "Connected: {}", socket_address(params.server_ip, params.port));
    connected_.store(true);
    app.alter_state([](app::GlobalState& global) { global.loaded.insert(app::LoadStage::Connection); });

    // The slot owns the write handle, this thread the read handle; the
    // connected socket itself is closed last.
    const int write_fd = ::fcntl(socket_fd, F_DUPFD_CLOEXEC, 0);
    // The second duplicate is made only if the first succeeded, so a read_fd below zero covers
    // both failures, and the cleanup closes whatever exists.
    const int read_fd = write_fd < 0 ? -1 : ::fcntl(socket_fd, F_DUPFD_CLOEXEC, 0);
    if (read_fd < 0) {
        common::log::error(kTarget, "Unable to duplicate the socket: {}", error_text(errno));
        if (write_fd >= 0) ::close(write_fd);
        ::close(socket_fd);
        return;
    }
    // From here the manager owns write_fd; the returned generation ties this connection's pinger
    // to it.
    const std::uint64_t generation = attach_stream(write_fd);

    // The init request carries the client version and the CRC of the cached assets, and the
    // handshake follows with the credentials; both go through send(), so they queue if the socket
    // has no room yet and still go out in this order.
    const std::uint32_t crc = app::read_assets_crc(app.get_assets_crc_path());
    common::log::debug(kTarget, "Assets crc {}", crc);
    send(common::protocol::packet::InitRequest{{std::string(common::kVersion), crc}});
    send(common::protocol::packet::HandshakeRequest{{params.player_id, params.key, std::nullopt}});

    // Counted before the pinger thread starts, so pingers() already includes it; run_pinger
    // decrements on exit.
    pingers_.fetch_add(1);
    std::shared_ptr<NetworkManager> self = shared_from_this();
    const auto period = params.timing.ping_period;
    spawn_detached([self, generation, period] { self->run_pinger(generation, period); });

    // Blocks until the connection ends, for whatever reason read_frames returns.
    read_frames(read_fd, params.timing.send_timeout);

    common::log::trace(kProtocolTarget, "Force disconnected");
    common::log::warn(kTarget, "Force disconnected");
    connected_.store(false);
    // It changes the generation and notifies pinger_wake_, which turns the pinger's wait predicate
    // true.
    detach_stream();  // also ends this connection's pinger
    ::close(read_fd);
    ::close(socket_fd);
}

// Reads and writes in one loop: poll waits on the socket and on the wake eventfd, writes the queue
// when the socket has room, and feeds received bytes through the FrameReader, whose complete
// frames are decoded and dispatched in order.
void NetworkManager::read_frames(int read_fd, std::chrono::milliseconds send_timeout) {
    using common::protocol::FrameReader;
    FrameReader reader;
    common::protocol::CompactCodec codec;
    std::array<std::uint8_t, kReadChunk> chunk{};
    for (;;) {
        // Queued frames make the socket's room worth waiting for, for a while.
        int wait_ms = -1;
        bool queued = false;
        {
            std::lock_guard lock(stream_mutex_);
            queued = !outbox_.empty();
            if (queued) {
                // Time left is measured from the queue's last progress, not from when a frame was
                // queued: with send_timeout 10000 ms and progress 4000 ms ago, poll waits at most
                // 6000 ms.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(outbox_.last_progress() + send_timeout -
                                                                               Outbox::Clock::now());
                if (left.count() <= 0) {
                    common::log::error(kTarget, "Error sending message: {}", error_text(ETIMEDOUT));
                    return;
                }
                wait_ms = static_cast<int>(left.count());
            }
        }
        // POLLOUT is asked for only while frames wait; otherwise a writable socket would wake poll
        // continuously.
        std::array<pollfd, 2> wait{pollfd{read_fd, static_cast<short>(POLLIN | (queued ? POLLOUT : 0)), 0},
                                   pollfd{wake_fd_, POLLIN, 0}};
        if (::poll(wait.data(), wait.size(), wait_ms) < 0) {
            if (errno == EINTR) continue;
            common::log::error(kProtocolTarget, "Error reading socket: {}", error_text(errno));
            return;
        }
        // Draining the eventfd resets its counter so the next poll blocks again; the wakeup only
        // makes the loop look at the queue again and add POLLOUT.
        if ((wait[1].revents & POLLIN) != 0) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake_fd_, &wakes, sizeof wakes);
        }
        // The flush comes before reading, so a broken write ends the connection even while data
        // still arrives.
        if ((wait[0].revents & POLLOUT) != 0 && !flush_outbox()) return;
        // POLLHUP and POLLERR still go on to recv, so the end of the stream or its error is seen
        // there.
        if ((wait[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;

        // MSG_DONTWAIT keeps this read from blocking on the blocking descriptor when poll's
        // readiness turns out to be spurious.
        const ssize_t received = ::recv(read_fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (received == 0) return;  // the server closed the connection
        if (received < 0) {
            const int error = errno;
            // These mean no data for now, not a broken stream, so the loop polls again.
            if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) continue;
            common::log::error(kProtocolTarget, "Error reading socket: {}", error_text(error));
            // A reset or otherwise broken stream answers every further
            // receive the same way: end the connection rather than spin.
            if (is_transient(error)) continue;
            return;
        }
        // The reader keeps partial frames across reads; the inner loop takes every complete frame
        // out of what has arrived before polling again.
        reader.append(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(received)));
        for (;;) {
            const FrameReader::Next next = reader.next();
            if (next.status == FrameReader::Status::NeedMore) break;
            if (next.status == FrameReader::Status::TooLarge) {
                // Nothing after such a prefix can be framed any more.
                common::log::error(kProtocolTarget, "Frame of {} bytes is too large, dropping the connection",
                                   next.length);
                return;
            }
            // One frame may decode to several packets, each handled in order before the next
            // frame.
            for (const common::protocol::Packet& packet : codec.decode(next.length, next.payload)) {
                on_server_message(packet);
            }
        }
    }
}

// Sends a ping at once and then every `period`, each stamped with the current time; send_on drops
// it once this generation's connection has ended. The wait returns true as soon as the generation
// changes, so the pinger ends on that wakeup rather than a full period later.
void NetworkManager::run_pinger(std::uint64_t generation, std::chrono::milliseconds period) {
    for (;;) {
        send_on(generation, common::protocol::packet::Ping{common::now_ms()});
        std::unique_lock lock(pinger_mutex_);
        if (pinger_wake_.wait_for(lock, period, [&] { return stream_generation_.load() != generation; })) break;
    }
    pingers_.fetch_sub(1);
}

}  // namespace client::network
