// A blocking client that speaks the game's frames, for tests and the load
// benchmark.
#pragma once

#include "protocol/codec_protocol.h"
#include "protocol/frame_reader.h"
#include "protocol/packet.h"
#include "version.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace server::testing {

using namespace std::chrono_literals;
namespace proto = common::protocol;
namespace pkt = common::protocol::packet;

class TestClient {
  public:
    explicit TestClient(uint16_t port);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void send(const proto::Packet& packet);
    void send_raw(std::span<const uint8_t> bytes);

    // How long receive() and expect() wait when not told.
    void set_patience(std::chrono::milliseconds patience) { patience_ = patience; }

    // The next packet, or nothing when the time runs out or the server closes.
    std::optional<proto::Packet> receive(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // The next packet, which must be a P; throws otherwise.
    template <class P> P expect(std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
        auto p = receive(timeout);
        if (!p)
            throw std::runtime_error(std::string("expected ") + std::string(P::record_name) + ", got " +
                                     (closed_ ? "a closed connection" : "nothing"));
        if (auto* v = std::get_if<P>(&p->base())) return std::move(*v);
        throw std::runtime_error(std::string("expected ") + std::string(P::record_name) + ", got " + describe(*p));
    }

    // True once the server has closed the connection; packets before that are dropped.
    bool wait_closed(std::chrono::milliseconds timeout = 10s);
    bool closed() const { return closed_; }

    // The value of the next Pong after sending a Ping: every packet before it
    // is returned, so a test can check that nothing else was answered.
    std::vector<proto::Packet> until_pong(int64_t value, std::chrono::milliseconds timeout = 10s);
    // Everything `request` is answered with: sends it and a Ping, and returns
    // what arrives before the Pong.
    std::vector<proto::Packet> answers(const proto::Packet& request, std::chrono::milliseconds timeout = 10s);

    static std::string describe(const proto::Packet& p);

  private:
    bool fill(std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    proto::FrameReader reader_;
    std::deque<proto::Packet> ready_;
    bool closed_ = false;
    std::chrono::milliseconds patience_ = 10s;
    int64_t next_ping_ = 1'000'000;
};

// What a successful sign-in delivers, in this order.
struct SignedIn {
    pkt::HandshakeResponse response;
    proto::ServerSettingsMessage settings;
    common::model::PlayerProfile profile;
    common::model::PlayerInventory inventory;
    pkt::ServerTitleMessage welcome;
};

proto::Packet init_request(uint32_t crc, std::string version = std::string(common::kVersion));
proto::Packet handshake(std::optional<std::string> pid, std::optional<std::string> key,
                        std::optional<std::string> name = std::nullopt);

// InitRequest with the given checksum and its answer.
pkt::InitResponse open(TestClient& c, uint32_t crc = 0);
// Reads the five packets of a successful sign-in.
SignedIn read_sign_in(TestClient& c);
// Opens, sends the handshake and reads a successful sign-in.
SignedIn sign_in(TestClient& c, const std::string& pid, const std::string& key,
                 std::optional<std::string> name = std::nullopt, uint32_t crc = 0);

common::model::PlayerInventory inflate_inventory(const pkt::InventoryOnUpdateCompressed& p);
std::vector<proto::MarketLot> inflate_lots(const pkt::MarketResponseCompressed& p);
// The variant names of packets, in order: {"MarketBuyOk", "OnUpdatePlayerProfile", ...}.
std::vector<std::string> packet_names(const std::vector<proto::Packet>& packets);

// Bytes of a frame carrying one packet.
std::vector<uint8_t> frame_bytes(const proto::Packet& packet);

}  // namespace server::testing
