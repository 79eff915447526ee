// Malformed and abusive traffic closes or refuses just that connection,
// changes no data, and never holds up anybody else.
#include "server_fixture.h"

#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <variant>

namespace server::testing {
namespace {

// Eight big-endian bytes, the width of every frame length, packet count and packet length built
// below.
std::vector<uint8_t> be64(uint64_t v) {
    std::vector<uint8_t> out;
    proto::put_u64_be(out, v);
    return out;
}

// A frame around raw packet bytes, with the packet count given.
std::vector<uint8_t> frame_around(const std::vector<uint8_t>& packet, uint64_t count = 1) {
    // Layout: be64(payload size), then a payload of be64(count) and, for each packet, be64(packet
    // size) followed by its bytes. For {6, 5, '0', '.'} the payload is 8 + 8 + 4 = 20 bytes and
    // the whole frame 28.
    std::vector<uint8_t> payload = be64(count);
    auto len = be64(packet.size());
    payload.insert(payload.end(), len.begin(), len.end());
    payload.insert(payload.end(), packet.begin(), packet.end());
    std::vector<uint8_t> frame = be64(payload.size());
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One packet, then payload bytes that belong to no packet.
std::vector<uint8_t> frame_around_with_tail(const std::vector<uint8_t>& packet, const std::vector<uint8_t>& tail) {
    // As frame_around with a count of one, but the tail sits inside the payload, so the outer
    // length covers it and only the packet count leaves it unclaimed.
    std::vector<uint8_t> payload = concat(concat(be64(1), be64(packet.size())), packet);
    payload = concat(payload, tail);
    return concat(be64(payload.size()), payload);
}

class HostileInputTest : public ServerTest {
  protected:
    // A signed-in player who must stay unaffected by the others.
    void SetUp() override {
        ServerTest::SetUp();
        bystander_ = connect();
        // The snapshot of gold, deck and backpack that expect_bystander_unharmed compares against
        // after each hostile case.
        before_ = sign_in(*bystander_, "bystander", "bystander-key", "Bystander");
    }

    void expect_bystander_unharmed(int64_t ping) {
        bystander_->send(pkt::Ping{ping});
        // A Ping round trip proves the bystander's own connection is still served after the
        // hostile traffic.
        EXPECT_TRUE(bystander_->until_pong(ping).empty());
        // A fresh sign-in reads the account back, so the comparisons below check what is stored,
        // not only the live session.
        auto again = connect();
        SignedIn now = sign_in(*again, "bystander", "bystander-key");
        EXPECT_EQ(now.profile.gold, before_.profile.gold);
        EXPECT_EQ(now.inventory.deck, before_.inventory.deck);
        EXPECT_EQ(now.inventory.cards, before_.inventory.cards);
    }

    std::unique_ptr<TestClient> bystander_;
    SignedIn before_;
};

TEST_F(HostileInputTest, MalformedStreamsCloseTheirConnection) {
    // A fixed seed makes the garbage bytes the same on every run, so a failure can be repeated.
    std::mt19937 rng(42);
    std::vector<uint8_t> garbage(256);
    for (auto& b : garbage) b = static_cast<uint8_t>(rng());
    garbage[0] = 0;  // a small length prefix, so it is the payload that is wrong

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case breaks one rule of the frame format. For instance, "payload shorter than its
    // count" declares a 4-byte payload where the count alone needs 8, and "packet length past the
    // payload" declares 16 bytes that hold a count of one and a packet length of 1000.
    const Case cases[] = {
        {"garbage", garbage},
        {"huge length prefix", be64(UINT64_MAX)},
        {"prefix just over 1 MiB", concat(be64((1u << 20) + 1), std::vector<uint8_t>(64, 0))},
        {"payload shorter than its count", concat(be64(4), {0, 0, 0, 0})},
        {"unknown packet tag", frame_around({200})},
        {"truncated packet body", frame_around({6, 5, '0', '.'})},
        {"count of two, one packet", frame_around({2, 0}, 2)},
        {"packet length past the payload", concat(be64(16), concat(be64(1), be64(1000)))},
        {"server packet from a client", frame_bytes(pkt::Pong{1})},
        {"bundle from a client", frame_bytes(pkt::InitResponse{{common::model::AssetsFile{}, 1}})},
        {"packet of nobody", frame_bytes(pkt::AddDeckCardRequest{})},
        {"bad text in a good frame", frame_bytes(handshake(std::string("\xff\xfe"), "key-key", "Name"))},
        // A Ping (tag 2, time 5) whose declared length holds a byte more than the packet.
        {"byte left inside a packet", frame_around({2, 10, 0})},
        {"bytes after the last packet", frame_around_with_tail({2, 10}, {0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = connect();
        client->send(init_request(0));
        // The exchange is completed first, so the bad bytes reach a connection that is past its
        // opening request.
        client->expect<pkt::InitResponse>();
        client->send_raw(c.bytes);
        EXPECT_TRUE(client->wait_closed());
    }
    // Each test passes its own Ping time, so a Pong left over from another exchange cannot be
    // mistaken for this one.
    expect_bystander_unharmed(1);
}

// The fold expression default-constructs one Packet for each alternative index in the pack.
template <size_t... Tag> std::vector<proto::Packet> every_packet(std::index_sequence<Tag...>) {
    std::vector<proto::Packet> packets;
    (packets.push_back(proto::Packet(std::variant_alternative_t<Tag, proto::Packet::variant_base>{})), ...);
    return packets;
}

TEST_F(HostileInputTest, APacketNoClientSendsClosesTheConnectionAndAClientsPacketNever) {
    // The index sequence runs over every alternative of the variant, so a packet type added later
    // is covered without editing the test.
    const auto packets = every_packet(std::make_index_sequence<std::variant_size_v<proto::Packet::variant_base>>{});
    for (const proto::Packet& p : packets) {
        SCOPED_TRACE(proto::packet_name(p));
        auto client = connect();
        open(*client, server_->assets_crc());
        // Packets a client may send must never cost the connection; packets only the server sends
        // must close it.
        if (proto::sent_by_client(proto::direction(p))) {
            // Answered, refused before sign-in or ignored: the connection stays.
            EXPECT_NO_THROW(client->answers(p));
            EXPECT_FALSE(client->closed());
        } else {
            client->send(p);
            EXPECT_TRUE(client->wait_closed());
        }
    }
    expect_bystander_unharmed(3);
}

TEST_F(HostileInputTest, HostileBytesBeforeSignInAndAfterItAreTreatedAlike) {
    auto client = connect();
    sign_in(*client, "mallory", "mallory-key", "Mallory");
    // The same huge length prefix that closes an anonymous connection closes a signed-in one.
    client->send_raw(be64(UINT64_MAX - 3));
    EXPECT_TRUE(client->wait_closed());
    expect_bystander_unharmed(2);
}

TEST_F(HostileInputTest, FrameArrivingInPiecesIsServedAndAHalfFrameIsDroppedWithItsClient) {
    auto client = connect();
    auto bytes = frame_bytes(pkt::Ping{77});
    for (uint8_t b : bytes) {
        // One byte per write with a short pause makes the server assemble the frame from many
        // partial reads before it answers.
        client->send_raw({&b, 1});
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(client->expect<pkt::Pong>().time, 77);

    auto truncated = connect();
    auto half = frame_bytes(init_request(0));
    truncated->send_raw({half.data(), half.size() / 2});
    // Dropping the client with half a frame unread must not leave the server stuck waiting on it.
    truncated.reset();
    expect_bystander_unharmed(3);
}

TEST_F(HostileInputTest, PacketFloodClosesTheFlooder) {
    auto flooder = connect();
    std::vector<uint8_t> burst;
    // 5000 separate Ping frames sent in one write.
    for (int i = 0; i < 5000; ++i) {
        auto f = frame_bytes(pkt::Ping{i});
        burst.insert(burst.end(), f.begin(), f.end());
    }
    // One frame with thousands of packets counts as thousands too.
    std::vector<uint8_t> many = be64(3000);
    // 3000 packets, each a length of 1 followed by one byte, under a single count of 3000: a
    // payload of 8 + 3000 × 9 = 27,008 bytes in one frame.
    for (int i = 0; i < 3000; ++i) many = concat(many, concat(be64(1), {4}));
    auto packed = concat(be64(many.size()), many);

    flooder->send_raw(burst);
    EXPECT_TRUE(flooder->wait_closed());
    auto packer = connect();
    packer->send_raw(packed);
    EXPECT_TRUE(packer->wait_closed());
    expect_bystander_unharmed(4);
}

class BigBundleTest : public HostileInputTest {
  protected:
    void SetUp() override {
        copy_fixture_assets(assets_.path());
        // 8 << 20 bytes, 8 MiB of random data, so the asset bundle is too large to fit in a socket
        // buffer.
        std::vector<uint8_t> noise(8u << 20);
        std::mt19937 rng(7);
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        // The standard PNG signature replaces the first 8 bytes, so the file starts like a PNG
        // image.
        std::memcpy(noise.data(), "\x89PNG\r\n\x1a\n", 8);
        write_file(assets_.path() / "bundle/textures/noise.png", noise);
        // The assets directory must be in the config before the base SetUp starts the server.
        config_.assets_dir = assets_.path();
        HostileInputTest::SetUp();
    }
    TempDir assets_;
};

TEST_F(BigBundleTest, ClientsThatDoNotReadHoldUpNobody) {
    // Each asks for an 8 MiB bundle and never reads it.
    std::vector<std::unique_ptr<TestClient>> sleepers;
    for (int i = 0; i < 20; ++i) {
        sleepers.push_back(connect());
        sleepers.back()->send(init_request(0));
        // Fifty Pings on top of the bundle request add answers that pile up behind a bundle the
        // client never reads.
        for (int j = 0; j < 50; ++j) sleepers.back()->send(pkt::Ping{j});
    }
    expect_bystander_unharmed(5);
}

class IdleTest : public ServerTest {
  protected:
    void SetUp() override {
        // A short idle limit keeps the test fast: 300 ms of silence is enough to drop a
        // connection.
        config_.limits.idle_timeout = 300ms;
        ServerTest::SetUp();
    }
};

TEST_F(IdleTest, SilentConnectionsAreDroppedAndTalkingOnesKept) {
    auto silent = connect();
    auto talker = connect();
    // A Ping every 100 ms, for about a second, keeps the talker's gaps well under the 300 ms limit
    // while the silent client passes it several times.
    for (int i = 0; i < 10; ++i) {
        talker->send(pkt::Ping{i});
        talker->expect<pkt::Pong>();
        std::this_thread::sleep_for(100ms);
    }
    // The generous 3 s wait leaves room for a server that checks idleness only now and then.
    EXPECT_TRUE(silent->wait_closed(3s));
    EXPECT_FALSE(talker->closed());
}

}  // namespace
}  // namespace server::testing
