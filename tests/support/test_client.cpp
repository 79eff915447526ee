/*
 * Drives a loopback TCP connection to the server in blocking style. Outgoing packets are encoded
 * into frames and written whole. Incoming bytes go into a FrameReader, and decoded packets wait in
 * a queue until receive or expect takes them. fill is the only reader of the socket, so receive,
 * wait_closed and until_pong share its deadline handling and the closed flag. answers follows a
 * request with a Ping carrying a fresh marker and treats everything before the matching Pong as
 * the request's answer. The free functions script the sign-in sequence and unpack zlib-compressed
 * payloads.
 */
#include "test_client.h"

#include "form/debug_form.h"
#include "protocol/compact/codec.h"
#include "protocol/zlib_body.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace server::testing {

TestClient::TestClient(uint16_t port) {
    // SOCK_CLOEXEC keeps the socket out of child processes started with exec.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::system_error(errno, std::system_category(), "socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The descriptor is closed here because a destructor does not run for a constructor that
    // throws.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        ::close(fd_);
        throw std::system_error(err, std::system_category(), "connect");
    }
    // TCP_NODELAY sends small frames at once instead of holding them back to coalesce.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TestClient::~TestClient() {
    if (fd_ >= 0) ::close(fd_);
}

void TestClient::send(const proto::Packet& packet) { send_raw(frame_bytes(packet)); }

void TestClient::send_raw(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may write only part of the buffer, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an EPIPE error instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::system_category(), "send");
        }
        done += static_cast<size_t>(n);
    }
}

// Reads what arrives before the deadline; false on time-out or close.
bool TestClient::fill(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Frames already buffered are decoded first, so data that has arrived is delivered without
        // touching the socket.
        auto next = reader_.next();
        if (next.status == proto::FrameReader::Status::Frame) {
            auto decoded = proto::decode_payload(next.payload);
            if (!decoded.error.empty()) throw std::runtime_error("server sent a bad frame: " + decoded.error);
            for (auto& p : decoded.packets) ready_.push_back(std::move(p));
            // A frame can carry no packets; reading then continues instead of returning.
            if (!ready_.empty()) return true;
            continue;
        }
        if (next.status == proto::FrameReader::Status::TooLarge) throw std::runtime_error("server frame too large");
        // Checked only after the buffer is drained, so frames that arrived before the close are
        // still delivered.
        if (closed_) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The remaining time is truncated to milliseconds; less than 1 ms counts as expired.
        if (left.count() <= 0) return false;
        pollfd pfd{fd_, POLLIN, 0};
        int r = ::poll(&pfd, 1, static_cast<int>(left.count()));
        // An interrupted poll retries with the time left recomputed.
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        uint8_t buf[65536];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            reader_.append(std::span<const uint8_t>(buf, static_cast<size_t>(n)));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            closed_ = true;
        }
    }
}

std::optional<proto::Packet> TestClient::receive(std::optional<std::chrono::milliseconds> timeout) {
    // Queued packets are returned without reading. With no timeout the wait is patience_, 10 s
    // unless set_patience changed it.
    if (ready_.empty() && !fill(std::chrono::steady_clock::now() + timeout.value_or(patience_))) return std::nullopt;
    proto::Packet p = std::move(ready_.front());
    ready_.pop_front();
    return p;
}

bool TestClient::wait_closed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_ && std::chrono::steady_clock::now() < deadline) {
        // Queued packets are dropped each round, because fill returns as soon as the queue is
        // non-empty and would otherwise stop the loop before the close is seen.
        ready_.clear();
        fill(deadline);
    }
    return closed_;
}

std::vector<proto::Packet> TestClient::until_pong(int64_t value, std::chrono::milliseconds timeout) {
    std::vector<proto::Packet> before;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Once the deadline has passed, a 0 ms wait still returns packets already queued or
        // buffered, but never waits on the socket.
        auto p = receive(std::max(left, 0ms));
        if (!p) throw std::runtime_error("no Pong " + std::to_string(value) + " arrived");
        // A Pong with a different value is kept in before like any other packet.
        if (auto* pong = std::get_if<pkt::Pong>(&p->base()); pong && pong->time == value) return before;
        before.push_back(std::move(*p));
    }
}

std::vector<proto::Packet> TestClient::answers(const proto::Packet& request, std::chrono::milliseconds timeout) {
    // Markers count up from 1,000,001, giving each request its own Pong to wait for.
    int64_t marker = ++next_ping_;
    send(request);
    send(pkt::Ping{marker});
    return until_pong(marker, timeout);
}

std::string TestClient::describe(const proto::Packet& p) {
    std::string text = common::form::debug_string(p);
    // Long packets are cut to 300 characters plus "..." to keep failure messages readable.
    return text.size() > 300 ? text.substr(0, 300) + "..." : text;
}

proto::Packet init_request(uint32_t crc, std::string version) { return pkt::InitRequest{{std::move(version), crc}}; }

proto::Packet handshake(std::optional<std::string> pid, std::optional<std::string> key,
                        std::optional<std::string> name) {
    return pkt::HandshakeRequest{{std::move(pid), std::move(key), std::move(name)}};
}

pkt::InitResponse open(TestClient& c, uint32_t crc) {
    c.send(init_request(crc));
    return c.expect<pkt::InitResponse>();
}

SignedIn read_sign_in(TestClient& c) {
    SignedIn s;
    s.response = c.expect<pkt::HandshakeResponse>();
    s.settings = c.expect<pkt::ServerSettings>().msg;
    s.profile = c.expect<pkt::OnUpdatePlayerProfile>().profile;
    // The inventory arrives zlib-compressed in the compact encoding and is unpacked here; a
    // failure throws.
    s.inventory = inflate_inventory(c.expect<pkt::InventoryOnUpdateCompressed>());
    s.welcome = c.expect<pkt::ServerTitleMessage>();
    return s;
}

SignedIn sign_in(TestClient& c, const std::string& pid, const std::string& key, std::optional<std::string> name,
                 uint32_t crc) {
    open(c, crc);
    c.send(handshake(pid, key, std::move(name)));
    return read_sign_in(c);
}

common::model::PlayerInventory inflate_inventory(const pkt::InventoryOnUpdateCompressed& p) {
    auto inflated = proto::inflate_zlib(p.zlib);
    // Inflating and decoding are checked separately, so the message says which step failed.
    if (!inflated.bytes) throw std::runtime_error("inventory does not inflate: " + inflated.error);
    auto decoded = proto::compact::decode<common::model::PlayerInventory>(*inflated.bytes);
    if (!decoded.value) throw std::runtime_error("inventory does not decode: " + decoded.error->text());
    return *decoded.value;
}

std::vector<proto::MarketLot> inflate_lots(const pkt::MarketResponseCompressed& p) {
    auto inflated = proto::inflate_zlib(p.zlib);
    if (!inflated.bytes) throw std::runtime_error("market page does not inflate: " + inflated.error);
    auto decoded = proto::compact::decode<std::vector<proto::MarketLot>>(*inflated.bytes);
    if (!decoded.value) throw std::runtime_error("market page does not decode: " + decoded.error->text());
    return *decoded.value;
}

std::vector<std::string> packet_names(const std::vector<proto::Packet>& packets) {
    std::vector<std::string> names;
    for (const auto& p : packets) names.emplace_back(proto::packet_name(p));
    return names;
}

std::vector<uint8_t> frame_bytes(const proto::Packet& packet) { return proto::encode_frame(packet); }

}  // namespace server::testing
