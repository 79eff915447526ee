/*
 * Owns the write side of the connection: a socket slot, its outbox and a generation counter, all
 * changed under stream_mutex_. Senders encode a packet, queue it and flush at once; what stays
 * queued is written later by the listen thread, which the eventfd wakes when the queue goes from
 * empty to waiting. Attaching or detaching the slot clears the outbox, bumps the generation and
 * wakes the pingers so those of an ended connection stop.
 */
#include "network/network_manager.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "log/log.h"
#include "log_targets.h"
#include "protocol/codec_protocol.h"
#include "util/fatal.h"

namespace client::network {

namespace {

std::string system_error_text(int error) { return std::system_category().message(error); }

}  // namespace

NetworkManager::NetworkManager(std::shared_ptr<common::ServiceContainer> container)
    : container_(std::move(container)), wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_fd_ < 0) common::fatal("eventfd failed: " + system_error_text(errno));
}

NetworkManager::~NetworkManager() {
    if (stream_) ::close(*stream_);
    ::close(wake_fd_);
}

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
    // Encoding and flushing happen under stream_mutex_, so frames from different threads enter the
    // outbox and the socket whole and in the order they took the lock.
    std::vector<std::uint8_t> frame = common::protocol::CompactCodec{}.encode({std::move(packet)});
    if (frame.empty()) return;  // the codec logged why
    const auto now = Outbox::Clock::now();
    const bool was_waiting = !outbox_.empty();
    outbox_.push(std::move(frame), now);
    if (const int error = outbox_.flush(*stream_, now)) {
        common::log::error(kTarget, "Error sending message: {}", system_error_text(error));
        outbox_.clear();
        return;
    }
    // Over the limit, shutdown makes the listen thread's poll see the socket end, so that thread
    // tears the connection down and reconnects.
    if (outbox_.bytes() > kOutboxLimit) {
        common::log::error(kTarget, "Error sending message: {} bytes wait for a server that takes none",
                           outbox_.bytes());
        outbox_.clear();
        ::shutdown(*stream_, SHUT_RDWR);
        return;
    }
    // Only the change from empty to waiting wakes the listener; while frames already wait it is
    // polling for POLLOUT anyway.
    if (!was_waiting && !outbox_.empty()) wake_listener();
}

void NetworkManager::wake_listener() {
    const std::uint64_t one = 1;
    // Only a counter at its maximum refuses, and then the listen thread is awake anyway.
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

bool NetworkManager::flush_outbox() {
    std::lock_guard lock(stream_mutex_);
    if (!stream_) return false;
    if (const int error = outbox_.flush(*stream_, Outbox::Clock::now())) {
        common::log::error(kTarget, "Error sending message: {}", system_error_text(error));
        outbox_.clear();
        return false;
    }
    return true;
}

std::size_t NetworkManager::queued_bytes() const {
    std::lock_guard lock(stream_mutex_);
    return outbox_.bytes();
}

void NetworkManager::end_connection() {
    std::lock_guard lock(stream_mutex_);
    if (stream_) ::shutdown(*stream_, SHUT_RDWR);
}

std::uint64_t NetworkManager::attach_stream(int fd) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(stream_mutex_);
        if (stream_) ::close(*stream_);
        stream_ = fd;
        outbox_.clear();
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
        outbox_.clear();  // the frames of a connection that ended go with it
        generation = ++stream_generation_;
    }
    { std::lock_guard wake(pinger_mutex_); }
    pinger_wake_.notify_all();
    return generation;
}

}  // namespace client::network
