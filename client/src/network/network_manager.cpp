#include "network/network_manager.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "log/log.h"
#include "protocol/codec_protocol.h"

namespace client::network {

namespace {

constexpr std::string_view kTarget = "client::network";

// Writes all of `bytes`, retrying short writes; false with errno set on failure.
bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

NetworkManager::NetworkManager(std::shared_ptr<common::ServiceContainer> container)
    : container_(std::move(container)) {}

void NetworkManager::send(common::protocol::Packet packet) {
    {
        std::lock_guard lock(stream_mutex_);
        if (!stream_) return;
    }
    std::lock_guard lock(stream_mutex_);
    if (!stream_) return;  // emptied between the look and the write
    write_locked(std::move(packet));
}

void NetworkManager::send_on(std::uint64_t generation, common::protocol::Packet packet) {
    std::lock_guard lock(stream_mutex_);
    if (!stream_ || stream_generation_.load() != generation) return;
    write_locked(std::move(packet));
}

void NetworkManager::write_locked(common::protocol::Packet packet) {
    const std::vector<std::uint8_t> frame = common::protocol::CompactCodec{}.encode({std::move(packet)});
    if (frame.empty()) return;  // the codec logged why
    if (!write_all(*stream_, frame)) {
        common::log::error(kTarget, "Error sending message: {}", std::system_category().message(errno));
    }
}

std::uint64_t NetworkManager::attach_stream(int fd) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(stream_mutex_);
        if (stream_) ::close(*stream_);
        stream_ = fd;
        generation = ++stream_generation_;
    }
    // Pingers of an earlier connection that are still asleep end now.
    { std::lock_guard wake(pinger_mutex_); }
    pinger_wake_.notify_all();
    return generation;
}

std::uint64_t NetworkManager::detach_stream() {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(stream_mutex_);
        if (stream_) ::close(*stream_);
        stream_.reset();
        generation = ++stream_generation_;
    }
    { std::lock_guard wake(pinger_mutex_); }
    pinger_wake_.notify_all();
    return generation;
}

}  // namespace client::network
