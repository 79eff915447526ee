// Sign-up, sign-in and the handshake's refusals, at the protocol level.
#include "server_fixture.h"

#include <fmt/format.h>

#include <thread>

namespace server::testing {
namespace {

using common::model::Rarity;
using common::model::ServerMessageType;

using SignInTest = ServerTest;

// The first answer to a handshake on a fresh, opened connection.
proto::Packet handshake_answer(TestClient& c, const proto::Packet& request) {
    // Opens the connection first so the request is its handshake. A missing answer within 10 s
    // throws, which fails the test with a message instead of dereferencing an empty optional.
    open(c);
    c.send(request);
    auto answer = c.receive(10s);
    if (!answer) throw std::runtime_error("no answer to the handshake");
    return *answer;
}

TEST_F(SignInTest, NewPlayerGetsTheStarterKitInTheOrderTheClientExpects) {
    auto client = connect();
    SignedIn s = sign_in(*client, "newbie", "my-secret-key", "Newbie");

    EXPECT_EQ(s.response.pid.text, "newbie");
    EXPECT_EQ(s.response.key, "my-secret-key");
    // The settings list six cards and three items. Only the counts are checked here, not which
    // ones.
    EXPECT_EQ(s.settings.cards.size(), 6u);
    EXPECT_EQ(s.settings.items.size(), 3u);
    EXPECT_FALSE(s.settings.is_admin);

    EXPECT_EQ(s.profile.id.text, "newbie");
    EXPECT_EQ(s.profile.key, "my-secret-key");
    EXPECT_EQ(s.profile.gold, 300);
    EXPECT_TRUE(s.profile.is_fresh);
    EXPECT_EQ(s.profile.public_.name, "Newbie");
    EXPECT_EQ(s.profile.public_.games, 0u);

    const auto& inv = s.inventory;
    EXPECT_EQ(inv.id.text, "newbie");
    EXPECT_TRUE(inv.is_fresh);
    // Of the 32 deck cards, 16 are checked by name: 10 Footman and 6 Necromancer.
    EXPECT_EQ(inv.deck.total(), 32u);
    EXPECT_EQ(inv.deck.count("Footman", Rarity::Normal), 10u);
    EXPECT_EQ(inv.deck.count("Necromancer", Rarity::Normal), 6u);
    EXPECT_EQ(inv.cards.total(), 1u);
    EXPECT_EQ(inv.cards.count("Warlord", Rarity::Rare), 1u);
    // ASSERT rather than EXPECT, so the vec[0] and vec[1] reads below never index past the end.
    ASSERT_EQ(inv.items.vec.size(), 2u);
    // The vector's order is checked by index, while the map is checked by name, since the client
    // uses both.
    EXPECT_EQ(inv.items.vec[0].item.ty, "IronOre");
    EXPECT_EQ(inv.items.vec[0].num, 3u);
    EXPECT_EQ(inv.items.vec[1].item.ty, "Plank");
    EXPECT_EQ(inv.items.map.at("Plank"), 2u);

    EXPECT_EQ(s.welcome.kind, ServerMessageType::Info);
    EXPECT_NE(s.welcome.text.find("Newbie"), std::string::npos);
}

TEST_F(SignInTest, SavedCredentialsSignInWithoutTheWindow) {
    auto first = connect();
    SignedIn created = sign_in(*first, "returner", "saved-key-1", "Returner");
    // Closes the first connection before the second signs in. Otherwise this would become the
    // second-sign-in case, which ends the older connection.
    first.reset();

    auto again = connect();
    // No name is given, so this is the saved-credentials handshake, not the sign-up window.
    SignedIn s = sign_in(*again, "returner", "saved-key-1");
    EXPECT_EQ(s.response.key, "saved-key-1");
    EXPECT_FALSE(s.profile.is_fresh);
    EXPECT_FALSE(s.inventory.is_fresh);
    EXPECT_EQ(s.profile.public_.name, "Returner");
    EXPECT_EQ(s.inventory.deck, created.inventory.deck);
    EXPECT_EQ(s.inventory.items, created.inventory.items);
}

TEST_F(SignInTest, HandshakeAnswers) {
    {
        auto c = connect();
        sign_in(*c, "alice", "correct-key", "Alice");
    }
    struct Case {
        const char* what;
        proto::Packet request;
        const char* error;  // nullptr: HandshakeAuthRequired; "" : signed in
    };
    // Saved credentials without a window name that do not match an account get
    // HandshakeAuthRequired, never an error. The same id "sys" is refused as reserved only when it
    // comes with a name. The Greek name is 23 characters but 43 bytes, so it passes only because
    // the 24 limit counts characters. The 25-character name, 33-character id and 5-character key
    // each fall just outside their ranges.
    const Case cases[] = {
        {"nothing saved", handshake(std::nullopt, std::nullopt), nullptr},
        {"empty texts", handshake("", ""), nullptr},
        {"id without key", handshake("alice", std::nullopt), nullptr},
        {"stale id", handshake("nobody", "correct-key"), nullptr},
        {"stale key", handshake("alice", "old-key-here"), nullptr},
        {"malformed saved id", handshake("a\nb", "correct-key"), nullptr},
        {"wrong key from the window", handshake("alice", "wrong-key", "Alice"), "Wrong key"},
        {"window without key", handshake("alice", std::nullopt, "Alice"), "id, a key and a name"},
        {"id with a space", handshake("new player", "good-key", "Fresh"), "player id may only hold"},
        {"id too short", handshake("ab", "good-key", "Fresh"), "player id must be 3 to 32"},
        {"id too long", handshake(std::string(33, 'x'), "good-key", "Fresh"), "player id must be 3 to 32"},
        {"id of the server's chat lines", handshake("sys", "good-key", "Fresh"), "reserved"},
        {"saved id of the server's chat lines", handshake("sys", "good-key"), nullptr},
        {"key too short", handshake("newid", "12345", "Fresh"), "key must be 6 to 128"},
        {"key with NUL", handshake("newid", std::string("abc\0def", 7), "Fresh"), "control characters"},
        {"name with a tab", handshake("newid", "good-key", "Fr\tesh"), "control characters"},
        {"name with a C1 control", handshake("newid", "good-key", "Fr\xc2\x85sh"), "control characters"},
        {"name padded", handshake("newid", "good-key", " Fresh"), "start or end with a space"},
        {"name too long", handshake("newid", "good-key", std::string(25, 'n')), "2 to 24"},
        {"name taken, other case", handshake("newid", "good-key", "ALICE"), "is taken"},
        {"the house merchant's name", handshake("newid", "good-key", "guild MERCHANT"), "is taken"},
        {"name counted in characters", handshake("newid2", "good-key", "Ωμέγα-Ωμέγα-Ωμέγα-Ωμέγα"), ""},
        {"right key, other name", handshake("alice", "correct-key", "Whoever"), ""},
    };
    // Each case uses a fresh connection, and SCOPED_TRACE labels any failure with the case's
    // description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = connect();
        // An empty error string means success, a null one means the window is asked for, and any
        // other text must appear inside the refusal's reason.
        auto answer = handshake_answer(*client, c.request);
        if (c.error == nullptr) {
            EXPECT_TRUE(std::holds_alternative<pkt::HandshakeAuthRequired>(answer)) << TestClient::describe(answer);
        } else if (*c.error == '\0') {
            // ASSERT stops this case when the answer is not a response, so no later check runs on
            // the wrong packet type.
            ASSERT_TRUE(std::holds_alternative<pkt::HandshakeResponse>(answer)) << TestClient::describe(answer);
        } else {
            auto* e = std::get_if<pkt::HandshakeRequestError>(&answer);
            ASSERT_NE(e, nullptr) << TestClient::describe(answer);
            // A substring match, so the cases give only the telling part of each reason.
            EXPECT_NE(e->reason.find(c.error), std::string::npos) << e->reason;
        }
    }
    // The name of an existing account does not change with what the window says.
    auto c = connect();
    // The "right key, other name" case signed in as "Whoever", yet the stored name is still
    // "Alice".
    EXPECT_EQ(sign_in(*c, "alice", "correct-key").profile.public_.name, "Alice");
}

TEST_F(SignInTest, RepeatedWrongKeysHoldTheIdBack) {
    {
        auto c = connect();
        sign_in(*c, "target", "the-real-key", "Target");
    }
    // Each wrong guess comes on its own connection, so the hold that follows is kept for the id,
    // not for one connection.
    for (int i = 0; i < 5; ++i) {
        auto c = connect();
        auto answer = handshake_answer(*c, handshake("target", "guess-" + std::to_string(i), "Target"));
        ASSERT_TRUE(std::holds_alternative<pkt::HandshakeRequestError>(answer));
    }
    auto c = connect();
    // After five wrong keys even the right key is refused, with a reason containing "Too many".
    auto answer = handshake_answer(*c, handshake("target", "the-real-key", "Target"));
    auto* e = std::get_if<pkt::HandshakeRequestError>(&answer);
    ASSERT_NE(e, nullptr) << TestClient::describe(answer);
    EXPECT_NE(e->reason.find("Too many"), std::string::npos);
}

// The server as shipped: three new accounts a minute from one address.
class SignUpRationTest : public ServerTest {
  protected:
    void SetUp() override {
        // Resets the sign-up ration to its default-constructed value before the base SetUp runs,
        // replacing whatever the base fixture's config would use.
        config_.sign_ups = {};
        ServerTest::SetUp();
    }
};

TEST_F(SignUpRationTest, FourthNewAccountFromOneAddressInAMinuteIsRefusedAndStoresNothing) {
    // Three accounts from the one loopback address fill the ration.
    for (int i = 1; i <= 3; ++i) {
        auto c = connect();
        sign_in(*c, fmt::format("player-{}", i), "key-of-player", fmt::format("Player {}", i));
    }
    auto c = connect();
    auto answer = handshake_answer(*c, handshake("player-4", "key-of-player", "Player 4"));
    auto* e = std::get_if<pkt::HandshakeRequestError>(&answer);
    ASSERT_NE(e, nullptr) << TestClient::describe(answer);
    // The whole reason is compared, not a fragment, so any change to the text must be made here
    // too.
    EXPECT_EQ(e->reason, "Too many new accounts from your address: wait a minute and try again");

    // The refused connection stays open, and signing in to an account made before is no sign-up.
    c->send(handshake("player-1", "key-of-player"));
    // The handshake was sent by hand, so read_sign_in collects the sign-in answers that follow it.
    EXPECT_EQ(read_sign_in(*c).profile.public_.name, "Player 1");
    // No account was made: the refused id is as unknown as ever.
    auto later = connect();
    // HandshakeAuthRequired for the saved id shows that the server knows no account "player-4".
    EXPECT_TRUE(std::holds_alternative<pkt::HandshakeAuthRequired>(
        handshake_answer(*later, handshake("player-4", "key-of-player"))));
}

TEST_F(SignInTest, SecondSignInEndsTheOlderConnection) {
    auto older = connect();
    sign_in(*older, "twice", "twice-key", "Twice");
    auto newer = connect();
    sign_in(*newer, "twice", "twice-key");

    // The older connection first gets a Danger title message and is then closed by the server.
    auto notice = older->expect<pkt::ServerTitleMessage>();
    EXPECT_EQ(notice.kind, ServerMessageType::Danger);
    EXPECT_TRUE(older->wait_closed());

    newer->send(pkt::RequestOnlineCount{});
    // Only the newer connection is counted.
    EXPECT_EQ(newer->expect<pkt::ResponseOnlineCount>().count, 1u);
}

TEST_F(SignInTest, OnlineCountCountsSignedInPlayersOnly) {
    auto a = connect();
    sign_in(*a, "player-a", "key-of-a", "Player A");
    auto b = connect();
    sign_in(*b, "player-b", "key-of-b", "Player B");
    auto lurker = connect();
    // The lurker is opened but never signs in, so the count below is 2, not 3.
    open(*lurker);

    a->send(pkt::RequestOnlineCount{});
    EXPECT_EQ(a->expect<pkt::ResponseOnlineCount>().count, 2u);

    b.reset();
    // The server notices the close on its own schedule.
    uint64_t count = 0;
    // Polls up to 100 times at 20 ms intervals, about two seconds, for the count to drop to 1
    // after b closes.
    for (int i = 0; i < 100 && count != 1; ++i) {
        a->send(pkt::RequestOnlineCount{});
        count = a->expect<pkt::ResponseOnlineCount>().count;
        if (count != 1) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace server::testing
