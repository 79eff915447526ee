// The opening of a connection: version check, bundle exchange, and what a
// client may do before it signs in.
#include "server_fixture.h"

namespace server::testing {
namespace {

using OpeningTest = ServerTest;

// The server reports its own assets checksum on every open and attaches the bundle only when the
// client's checksum differs. Here `cached` is the expected result, true meaning no bundle. XOR
// with 1 flips the lowest bit, so the "stale" value can never equal the server's checksum.
TEST_F(OpeningTest, BundleIsSentOnlyWhenTheClientsChecksumDiffers) {
    struct Case {
        const char* what;
        bool cached;
        uint32_t crc;
    };
    const Case cases[] = {
        {"no cache", false, 0},
        {"stale cache", false, server_->assets_crc() ^ 1},
        {"current cache", true, server_->assets_crc()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh connection, because a connection is opened only once.
        auto client = connect();
        auto answer = open(*client, c.crc);
        EXPECT_EQ(answer.msg.assets_crc, server_->assets_crc());
        EXPECT_EQ(answer.msg.assets.has_value(), !c.cached);
    }
}

// The client sends an old version string and then signs in right away. The only answer must be a
// VersionMismatch system message, after which the server closes the connection.
TEST_F(OpeningTest, VersionMismatchIsAnsweredAndTheConnectionEnds) {
    auto client = connect();
    client->send(init_request(0, "0.4.2"));
    client->send(handshake("player1", "secret-key"));
    auto msg = client->expect<pkt::ServerSystemMessage>();
    EXPECT_EQ(msg.kind, common::model::ServerSystemMessageKind::VersionMismatch);
    // Nothing else, in particular no sign-in.
    EXPECT_FALSE(client->receive(1s).has_value());
    EXPECT_TRUE(client->closed());
}

// Before InitRequest, every packet except Ping is refused silently, including a handshake sent too
// early. until_pong(n) returns what arrived ahead of the Pong carrying n, so an empty result means
// nothing else was answered.
TEST_F(OpeningTest, OnlyOpeningPacketsAndPingsAreServedBeforeSignIn) {
    auto client = connect();
    client->send(pkt::Ping{1});
    client->send(pkt::RequestOnlineCount{});
    client->send(pkt::LeaderBoardRequest{});
    client->send(pkt::AdminGenGold{10000});
    client->send(handshake("player1", "secret-key", "Somebody"));  // before InitRequest
    client->send(pkt::Ping{2});
    EXPECT_TRUE(client->until_pong(1).empty());
    EXPECT_TRUE(client->until_pong(2).empty()) << "refused packets must get no answer";

    // After opening, a handshake with no id and no key only asks for credentials. The client is
    // still not signed in, so RequestOnlineCount stays unanswered, and refusals leave the
    // connection open.
    open(*client);
    client->send(handshake(std::nullopt, std::nullopt));
    client->expect<pkt::HandshakeAuthRequired>();
    client->send(pkt::RequestOnlineCount{});
    client->send(pkt::Ping{3});
    EXPECT_TRUE(client->until_pong(3).empty());
    EXPECT_FALSE(client->closed());
}

}  // namespace
}  // namespace server::testing
