// Matches over TCP: searches and their refusals, two players to the end of
// a match, the clock (bid and move time-outs, the penalty card), surrender,
// a player who leaves, refused plays and the chat, and what a result leaves
// in the store.
#include "duel_fixture.h"
#include "match/match_service.h"
#include "match_player.h"
#include "server_fixture.h"
#include "server_process.h"

#include "match/rewards.h"
#include "match/timer.h"
#include "store/database.h"
#include "util/clock.h"

#include <signal.h>

#include <future>

namespace server::testing {
namespace {

using namespace std::chrono_literals;
using common::model::ServerMessageType;
using common::model::ServerSystemMessageKind;
namespace result = common::model::result;
namespace mut = common::protocol::mutation;

constexpr int64_t kStarterGold = 300;  // the fixture's starter kit

// match is built on *client. Members are destroyed in reverse order, so match goes before client
// when a Player is dropped.
struct Player {
    std::unique_ptr<TestClient> client;
    SignedIn start;
    std::unique_ptr<MatchPlayer> match;
};

class MatchTest : public ServerTest {
  protected:
    // The short pairing interval and zero pauses keep matches fast, while 10 s moves and 10 s bids
    // are long enough that no ordinary test runs into a time-out; the fixtures below shorten them.
    MatchTest() {
        auto& m = config_.matches;
        m.pairing_interval_ms = 20;
        m.rules.round_pause_ms = 0;
        m.rules.move_ms = 10'000;
        m.rules.bid_seconds = 10;
        m.bot_delay_ms = 0;
        m.bot_iterations = 30;  // a few play-outs a move: the levels' full budgets would take seconds
    }

    // The display name is the id with a capital initial ("ann" gives "Ann"), which is the form the
    // "sys" chat lines quote, as in "Ann surrendered". The sign-in key is always pid + "-key", and
    // later sign-ins rely on that.
    Player join(const std::string& pid, uint64_t seed = 1) {
        Player p;
        p.client = connect();
        std::string name = pid;
        name[0] = static_cast<char>(std::toupper(name[0]));
        p.start = sign_in(*p.client, pid, pid + "-key", name);
        p.match = std::make_unique<MatchPlayer>(*p.client, pid, seed);
        return p;
    }

    // Binds pid as ?1 and value as ?2. Statements that use only ?1 add "AND ?2 = ?2", which is
    // always true, so that the second bind still has a place.
    void sql(const std::string& statement, const std::string& pid, int64_t value) {
        store::Database db(data_.path() / "server.db");
        db.prepare(statement).bind_all(pid, value).run();
    }

    // A fresh connection counts the stakes still held for matches that have not been settled or
    // given back.
    int64_t count_stakes() {
        store::Database db(data_.path() / "server.db");
        auto st = db.prepare("SELECT COUNT(*) FROM match_stakes");
        st.step();
        return st.int64(0);
    }

    // Both search with `request` and reach GameFound.
    void meet(Player& a, Player& b, const proto::Packet& request = pkt::GameRequest{}) {
        a.client->send(request);
        a.match->until<pkt::GameSearching>();
        b.client->send(request);
        b.match->until<pkt::GameSearching>();
        a.match->until<pkt::GameFound>();
        b.match->until<pkt::GameFound>();
    }

    // Each driver has to keep answering while the other one plays, so the two play_to_end calls
    // run on two threads at once and both results are collected at the end.
    static std::pair<pkt::GameFinished, pkt::GameFinished> play_both(Player& a, Player& b) {
        auto fa = std::async(std::launch::async, [&] { return a.match->play_to_end(); });
        auto fb = std::async(std::launch::async, [&] { return b.match->play_to_end(); });
        return {fa.get(), fb.get()};
    }
};

// Nothing but the answer to a ping arrives next.
void expect_quiet(TestClient& c, int64_t ping = 77) {
    // Anything that arrives before the pong echoing this ping counts as a failure, so this shows
    // that nothing else was queued for the client.
    c.send(pkt::Ping{ping});
    for (const auto& p : c.until_pong(ping)) ADD_FAILURE() << "unexpected " << TestClient::describe(p);
}

TEST_F(MatchTest, TwoPlayersPlayAMatchToTheEndAndTheResultIsKept) {
    Player ann = join("ann", 11);
    Player bob = join("bob", 12);
    // The lower bid, bob's 20, becomes each player's stake, so both pay 20 out of 300.
    ann.match->bid = 50;
    bob.match->bid = 20;
    meet(ann, bob);
    auto [fa, fb] = play_both(ann, bob);

    for (Player* p : {&ann, &bob}) {
        SCOPED_TRACE(p->match->pid());
        EXPECT_EQ(p->match->problems(), std::vector<std::string>{});
        // A match ends after two or three rounds, so the count of round ends must fall in that
        // range.
        EXPECT_GE(p->match->round_ends(), 2);
        EXPECT_LE(p->match->round_ends(), 3);
    }
    EXPECT_EQ(fa.msg.winner, fb.msg.winner);
    EXPECT_EQ(fa.msg.result, fb.msg.result);
    EXPECT_EQ(fa.msg.rating_change, -fb.msg.rating_change);  // equal ratings: Elo is symmetric

    // The lower bid is each one's stake; the bank (twice that, or more) goes
    // to the winner, and a draw gives each stake back.
    const int64_t stake = 20;
    for (auto [p, f] : {std::pair{&ann, &fa}, std::pair{&bob, &fb}}) {
        SCOPED_TRACE(p->match->pid());
        // won holds only when the winner's id is this player's; drew holds when there is no winner
        // at all.
        const bool won = f->msg.winner && f->msg.winner->id.text == p->match->pid();
        const bool drew = !f->msg.winner;
        if (won)
            EXPECT_GE(f->msg.gold, 2 * stake);
        else
            EXPECT_EQ(f->msg.gold, drew ? stake : 0);
        // Both start at rating 1000, so the change is plus or minus 16 for a win or a loss, and 0
        // for a draw.
        EXPECT_EQ(f->msg.rating_change, drew ? 0 : won ? 16 : -16);
        size_t items = 0;
        for (const auto& stack : f->msg.items) items += stack.num;
        if (won)
            EXPECT_TRUE(items >= 1 && items <= 3) << items;
        else
            EXPECT_LE(items, 1u);

        // The profile update that follows the result must agree with it. For example, a winner
        // paid 40 reads 300 - 20 + 40 = 320.
        auto profile = p->match->until<pkt::OnUpdatePlayerProfile>().profile;
        EXPECT_EQ(profile.gold, kStarterGold - stake + f->msg.gold);
        EXPECT_EQ(profile.public_.rating, 1000 + f->msg.rating_change);
        EXPECT_EQ(profile.public_.games, 1u);
        EXPECT_EQ(profile.public_.wins, won ? 1u : 0u);
        EXPECT_EQ(profile.public_.loses, !won && !drew ? 1u : 0u);
        // After the profile update the connection must be quiet: the result produces no further
        // packets.
        expect_quiet(*p->client);
    }
    EXPECT_EQ(count_stakes(), 0);

    ann.client->send(pkt::LeaderBoardRequest{});
    auto rows = ann.client->expect<pkt::LeaderBoardResponse>().rows;
    ASSERT_EQ(rows.size(), 2u);
    // Only a decided match lifts one player to 1016 at the top of the board; after a draw both
    // stay at 1000.
    if (fa.msg.winner) {
        EXPECT_EQ(rows[0].rating, 1016);
    }

    // The items are in the inventory the next sign-in brings.
    for (auto [p, f] : {std::pair{&ann, &fa}, std::pair{&bob, &fb}}) {
        // A second connection signs in while the first is still open; its sign-in reply carries
        // the inventory, which must show each won stack added to the starting quantity.
        TestClient again(port());
        auto inventory = sign_in(again, p->match->pid(), p->match->pid() + "-key").inventory;
        for (const auto& stack : f->msg.items)
            EXPECT_EQ(inventory.items.quantity(stack.item.ty),
                      p->start.inventory.items.quantity(stack.item.ty) + stack.num)
                << stack.item.ty;
    }
}
TEST_F(MatchTest, RandomDeckSearchesNeedNoBattleDeck) {
    Player ann = join("ann", 21);
    Player bob = join("bob", 22);
    // Taking one Footman out of ann's deck leaves it invalid for an ordinary search, which the
    // refusal at 247 confirms before the random-deck search succeeds.
    sql("UPDATE inventory_cards SET count = count - 1 WHERE player = ?1 AND ty = 'Footman' AND place = 'deck' "
        "AND ?2 = ?2",
        "ann", 0);
    ann.client->send(pkt::GameRequest{});
    EXPECT_EQ(ann.match->until<pkt::ServerSystemMessage>().kind, ServerSystemMessageKind::DeckInvalid);

    meet(ann, bob, pkt::GameRandomRequest{});
    auto [fa, fb] = play_both(ann, bob);
    EXPECT_EQ(fa.msg.winner, fb.msg.winner);
    for (Player* p : {&ann, &bob}) {
        EXPECT_EQ(p->match->problems(), std::vector<std::string>{});
        // A random deck is drawn at Normal from the listed cards; the
        // starter deck holds no Warlord, so 32 of them would be a miracle.
        for (const auto& packet : p->match->received())
            if (const auto* start = std::get_if<pkt::GameRoundStart>(&packet.base())) {
                // Only the first GameRoundStart is checked for each player; the break at 262 skips
                // any later rounds.
                for (const auto& [id, card] : start->msg.player_deck.map) {
                    EXPECT_EQ(card.rarity, common::model::Rarity::Normal);
                    EXPECT_NE(card.ty, "Penalty");
                }
                break;
            }
    }
}

TEST_F(MatchTest, SearchesAreRefusedWithTheReason) {
    Player poor = join("poor");
    Player broken = join("broken");
    // Nine gold is refused for both kinds of search, and a deck missing its Imps is refused for
    // the ordinary kind.
    sql("UPDATE profiles SET gold = ?2 WHERE player = ?1", "poor", 9);
    sql("DELETE FROM inventory_cards WHERE player = ?1 AND place = 'deck' AND ty = 'Imp' AND ?2 = ?2", "broken", 0);
    struct Case {
        Player* who;
        proto::Packet request;
        ServerSystemMessageKind answer;
    };
    const Case cases[] = {
        {&poor, pkt::GameRequest{}, ServerSystemMessageKind::NoGoldForPvp},
        {&poor, pkt::GameRandomRequest{}, ServerSystemMessageKind::NoGoldForPvp},
        {&broken, pkt::GameRequest{}, ServerSystemMessageKind::DeckInvalid},
    };
    // Each refusal must be the only reply: the refused player gets no GameSearching and is not
    // placed in any queue.
    for (const Case& c : cases) {
        SCOPED_TRACE(TestClient::describe(c.request));
        c.who->client->send(c.request);
        EXPECT_EQ(c.who->client->expect<pkt::ServerSystemMessage>().kind, c.answer);
        expect_quiet(*c.who->client);
    }
    // The client's cancel after a refusal finds nothing to cancel.
    broken.client->send(pkt::GameCancelSearch{});
    expect_quiet(*broken.client);
}

// The other player GameFound names.
std::string opponent_in(const pkt::GameFound& found, const std::string& me) {
    for (const auto& [id, profile] : found.msg.profiles)
        if (id.text != me) return id.text;
    return {};
}

TEST_F(MatchTest, CancelledSearchesMeetNobodyAndASecondSearchReplacesTheFirst) {
    // dave and eve are used for the cancel case, and bob and carol for the case where a second
    // search replaces the first.
    Player ann = join("ann"), bob = join("bob"), carol = join("carol"), dave = join("dave"), eve = join("eve");
    ann.client->send(pkt::GameRequest{});
    ann.match->until<pkt::GameSearching>();
    ann.client->send(pkt::GameCancelSearch{});
    // Had ann still waited, she would have met dave, who came after her.
    for (Player* p : {&dave, &eve}) {
        p->client->send(pkt::GameRequest{});
        p->match->until<pkt::GameSearching>();
    }
    // Because ann cancelled, the first two players still searching, dave and eve, are paired with
    // each other.
    EXPECT_EQ(opponent_in(dave.match->until<pkt::GameFound>(), "dave"), "eve");
    expect_quiet(*ann.client);

    // bob's second search is of another kind, and only carol's kind meets him.
    bob.client->send(pkt::GameRequest{});
    bob.match->until<pkt::GameSearching>();
    // bob's random search replaces his ordinary one, so carol's random search finds him.
    bob.client->send(pkt::GameRandomRequest{});
    bob.match->until<pkt::GameSearching>();
    carol.client->send(pkt::GameRandomRequest{});
    EXPECT_EQ(opponent_in(carol.match->until<pkt::GameFound>(), "carol"), "bob");
}

TEST_F(MatchTest, PlayersMeetTheClosestRatingFirst) {
    // Joining creates each account, and the Player is dropped straight away; only then can the
    // UPDATE find a profile row. The later sign-ins read the new ratings.
    for (auto [pid, rating] : {std::pair{"low", 1000}, {"high", 1500}, {"near", 1060}}) {
        join(pid);
        sql("UPDATE profiles SET rating = ?2 WHERE player = ?1", pid, rating);
    }
    Player low = join("low"), high = join("high"), near = join("near");
    // high searches first, yet low (1000) is paired with near (1060, 60 away) instead of high
    // (1500, 500 away), and high is left without an opponent.
    for (Player* p : {&high, &low, &near}) {
        p->client->send(pkt::GameRequest{});
        p->match->until<pkt::GameSearching>();
    }
    auto found = low.match->until<pkt::GameFound>();
    EXPECT_TRUE(found.msg.profiles.contains(common::model::Id::of("near")));
    near.match->until<pkt::GameFound>();
    expect_quiet(*high.client);
    // In a match, a search is refused and changes nothing.
    low.client->send(pkt::GameRandomRequest{});
    auto refused = low.match->until<pkt::ServerTitleMessage>();
    EXPECT_EQ(refused.kind, ServerMessageType::Danger);
    EXPECT_NE(refused.text.find("already in a match"), std::string::npos);
}

// Both are in a match whose first move has been announced.
void until_started(Player& a, Player& b) {
    a.match->until<pkt::GameStarted>();
    b.match->until<pkt::GameStarted>();
}

// Ann's connection closes once the match has started; Bob, left alone, plays it to the end and wins.
pkt::GameFinished bob_wins_after_ann_left(Player& ann, Player& bob) {
    until_started(ann, bob);
    // Closing ann's connection does not end the match, so bob's driver has to play on until the
    // server finishes it.
    ann.client.reset();
    auto finished = bob.match->play_to_end();
    EXPECT_TRUE(finished.msg.winner && finished.msg.winner->id.text == "bob");
    EXPECT_EQ(bob.match->problems(), std::vector<std::string>{});
    return finished;
}

// Collects the text of every chat line this driver received from the "sys" id; the tests look for
// announcements such as time-outs and departures in it.
std::vector<std::string> sys_lines(const MatchPlayer& p) {
    std::vector<std::string> lines;
    for (const auto& packet : p.received())
        if (const auto* chat = std::get_if<pkt::Chat>(&packet.base()); chat && chat->message.pid.text == "sys")
            lines.push_back(chat->message.text);
    return lines;
}

// Counts the lines that contain part anywhere, so an announcement can be checked to have appeared
// an exact number of times.
size_t count_matching(const std::vector<std::string>& lines, std::string_view part) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.find(part) != std::string::npos; }));
}

TEST_F(MatchTest, SurrenderEndsTheMatchAtOnceForBothAndFreesTheDeck) {
    Player ann = join("ann");
    Player bob = join("bob");
    // Both drivers are set idle, so the match stays still until a player sends something by hand.
    ann.match->idle = bob.match->idle = true;
    meet(ann, bob);
    until_started(ann, bob);
    // The deck a match was dealt from stays as it is until the match ends.
    ann.client->send(pkt::InventoryClearDeck{});
    EXPECT_NE(ann.match->until<pkt::ServerTitleMessage>().text.find("during a match"), std::string::npos);
    // The stake here is 10, so ann, who gives up, ends at 300 - 10 = 290, while bob gets the bank
    // on top of his own 290.
    ann.client->send(pkt::GameSurrender{});
    auto fa = ann.match->until<pkt::GameFinished>();
    auto fb = bob.match->until<pkt::GameFinished>();
    ASSERT_TRUE(fa.msg.winner);
    EXPECT_EQ(fa.msg.winner->id.text, "bob");
    EXPECT_EQ(fb.msg.winner, fa.msg.winner);
    EXPECT_EQ(fa.msg.gold, 0);
    EXPECT_EQ(fb.msg.gold, bob.match->view().bank);  // twice the stake of 10, or what a round ability made of it
    EXPECT_GE(fb.msg.gold, 20);
    EXPECT_EQ(fa.msg.rating_change, -16);
    EXPECT_TRUE(fa.msg.items.empty()) << "giving up earns nothing";
    EXPECT_EQ(ann.match->until<pkt::OnUpdatePlayerProfile>().profile.gold, kStarterGold - 10);
    EXPECT_EQ(bob.match->until<pkt::OnUpdatePlayerProfile>().profile.gold, kStarterGold - 10 + fb.msg.gold);
    EXPECT_EQ(count_matching(sys_lines(*bob.match), "Ann surrendered"), 1u);
    // Once over, the match takes nothing more.
    ann.client->send(pkt::GameSurrender{});
    ann.client->send(pkt::GamePlayPass{*ann.match->view().game_id});
    expect_quiet(*ann.client);
    expect_quiet(*bob.client);
    // ...and the deck is hers to change again.
    ann.client->send(pkt::InventoryClearDeck{});
    ann.client->send(pkt::GameRequest{});
    EXPECT_EQ(ann.match->until<pkt::ServerSystemMessage>().kind, ServerSystemMessageKind::DeckInvalid);
}

TEST_F(MatchTest, RefusedPlaysChangeNothingAndBringTheCardBack) {
    Player ann = join("ann");
    Player bob = join("bob");
    Player eve = join("eve");
    ann.match->idle = bob.match->idle = true;
    meet(ann, bob);
    until_started(ann, bob);
    ann.match->until<pkt::GameRoundStart>();
    bob.match->until<pkt::GameRoundStart>();
    // Who moves first is decided inside the match, so the two roles are taken from ann's view
    // instead of being fixed.
    const bool ann_moves = ann.match->view().my_turn();
    Player& waiting = ann_moves ? bob : ann;
    Player& mover = ann_moves ? ann : bob;
    const auto game = *waiting.match->view().game_id;
    const auto card = waiting.match->view().local().hand.front().id;

    // An out-of-turn play is answered with a Danger title, then with one MoveCard mutation that
    // puts the same card back in the hand.
    waiting.client->send(pkt::GamePlayCard{game, proto::IncomingCard{proto::incoming::Card{card}}});
    auto refused = waiting.match->until<pkt::ServerTitleMessage>();
    EXPECT_EQ(refused.kind, ServerMessageType::Danger);
    EXPECT_EQ(refused.text, "It is not your turn");
    auto back = waiting.match->until<pkt::GameStateMutation>();
    ASSERT_EQ(back.mutations.size(), 1u);
    const auto* move = std::get_if<mut::MoveCard>(&back.mutations[0].base());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->card, card);

    const auto mine = mover.match->view().local().hand.front().id;
    const auto other_game = common::model::Id::of("nomatch");
    // A game id that is not the player's match is refused by name, and the penalty card cannot be
    // played from the hand.
    mover.client->send(pkt::GamePlayCard{other_game, proto::IncomingCard{proto::incoming::Card{mine}}});
    EXPECT_EQ(mover.match->until<pkt::ServerTitleMessage>().text, "That is not your current match");
    mover.client->send(pkt::GamePlayCard{game, proto::IncomingCard{proto::incoming::PenaltyCard{}}});
    EXPECT_NE(mover.match->until<pkt::ServerTitleMessage>().text.find("Penalty"), std::string::npos);
    // Somebody in no match at all is not answered.
    eve.client->send(pkt::GamePlayCard{game, proto::IncomingCard{proto::incoming::Card{mine}}});
    eve.client->send(pkt::GamePlayPass{game});
    expect_quiet(*eve.client);
    // The mover still holds the turn and the card.
    EXPECT_TRUE(mover.match->view().my_turn());
    // Turning idle off again lets the driver take part once the real card is sent; the play must
    // open with a MoveCardReveal, which shows that none of the refused plays used up the turn.
    mover.match->idle = false;
    mover.client->send(pkt::GamePlayCard{game, proto::IncomingCard{proto::incoming::Card{mine}}});
    auto played = mover.match->until<pkt::GameStateMutation>();
    ASSERT_FALSE(played.mutations.empty());
    EXPECT_TRUE(std::holds_alternative<mut::MoveCardReveal>(played.mutations[0].base()));
    for (Player* p : {&ann, &bob}) EXPECT_EQ(p->match->problems(), std::vector<std::string>{});
}

TEST_F(MatchTest, ChatIsRelayedToBothUnderTheSendersIdWithinItsLimits) {
    Player ann = join("ann");
    Player bob = join("bob");
    Player eve = join("eve");
    ann.match->idle = bob.match->idle = true;
    meet(ann, bob);
    until_started(ann, bob);
    const auto game = *ann.match->view().game_id;
    // say sends as ann but puts bob's id and a timestamp of 5 in the message, so the relay can be
    // checked to set both itself.
    auto say = [&](std::string text, std::string pid = "bob") {
        ann.client->send(pkt::Chat{game, {common::model::Id::of(pid), 5, std::move(text)}});
    };

    const int64_t before = common::now_ms();
    say("hello");  // under another id and an old time: neither is the client's to set
    for (Player* p : {&ann, &bob}) {
        auto line = p->match->until<pkt::Chat>();
        EXPECT_EQ(line.game, game);
        EXPECT_EQ(line.message.pid.text, "ann");
        EXPECT_EQ(line.message.text, "hello");
        EXPECT_GE(line.message.ts, before);
    }
    // 201 characters is one over the limit; the 200-character line at 478 is still relayed.
    say(std::string(201, 'x'));
    EXPECT_NE(ann.match->until<pkt::ServerTitleMessage>().text.find("too long"), std::string::npos);
    // The bell and the newline are stripped, so "\aring\n" reaches bob as "ring".
    say("\aring\n");
    EXPECT_EQ(bob.match->until<pkt::Chat>().message.text, "ring") << "control characters are dropped";
    ann.client->send(pkt::Chat{common::model::Id::of("elsewhere"), {common::model::Id::of("ann"), 0, "hi"}});
    EXPECT_EQ(ann.match->until<pkt::ServerTitleMessage>().text, "That is not your current match");
    say(std::string(200, 'y'));  // the longest line
    EXPECT_EQ(bob.match->until<pkt::Chat>().message.text.size(), 200u);
    // Five in a burst, then one a second.
    for (int i = 0; i < 2; ++i) say("line " + std::to_string(i));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(bob.match->until<pkt::Chat>().message.text, "line " + std::to_string(i));
    say("one too many");
    EXPECT_NE(ann.match->until<pkt::ServerTitleMessage>().text.find("Not so fast"), std::string::npos);
    expect_quiet(*bob.client);

    // A chat from a player outside the match is neither answered nor passed on to bob.
    eve.client->send(pkt::Chat{game, {common::model::Id::of("eve"), 0, "let me in"}});
    expect_quiet(*eve.client);
    expect_quiet(*bob.client);
}

class ShortClockMatchTest : public MatchTest {
  protected:
    // The short clock replaces the constructor's values and must be in place before
    // ServerTest::SetUp runs.
    void SetUp() override {
        config_.matches.rules.move_ms = 300;
        config_.matches.rules.bid_seconds = 1;
        ServerTest::SetUp();
    }
};

TEST_F(ShortClockMatchTest, TimedOutTurnsPlayThePenaltyCardAndTheThirdLoses) {
    Player ann = join("ann", 31);
    Player bob = join("bob", 32);
    // bob never acts, and ann never passes, so every time-out is bob's own turn running out.
    bob.match->idle = true;
    bob.match->bid.reset();  // the bids close at their deadline, bob's as the lowest
    ann.match->pass_chance = 0;
    meet(ann, bob);
    auto [fa, fb] = play_both(ann, bob);

    ASSERT_TRUE(fb.msg.winner);
    EXPECT_EQ(fb.msg.winner->id.text, "ann");
    EXPECT_EQ(fb.msg.gold, 0);
    EXPECT_TRUE(fb.msg.items.empty());
    EXPECT_EQ(fa.msg.gold, ann.match->view().bank);
    size_t penalties = 0;
    // Counts the Penalty cards spawned into bob's own row. Each of his first two time-outs plays
    // one, and the third ends the match, which makes three "ran out of time" lines but only two
    // penalties.
    for (const auto& packet : bob.match->received())
        if (const auto* m = std::get_if<pkt::GameStateMutation>(&packet.base()))
            for (const auto& mutation : m->mutations)
                if (const auto* spawn = std::get_if<mut::SpawnCard>(&mutation.base())) {
                    const auto* row = std::get_if<common::model::location::Row>(&spawn->to.base());
                    penalties += spawn->spawned.ty == "Penalty" && row && row->player.text == "bob";
                }
    EXPECT_EQ(penalties, 2u) << "the third time-out ends the match instead";
    EXPECT_EQ(count_matching(sys_lines(*ann.match), "Bob ran out of time"), 3u);
    for (Player* p : {&ann, &bob}) EXPECT_EQ(p->match->problems(), std::vector<std::string>{});
}

// With the short clock, the absent ann times out three times and loses, while her departure is
// announced only once.
TEST_F(ShortClockMatchTest, APlayerWhoLeavesStaysInTheMatchUntilItEnds) {
    Player ann = join("ann", 41);
    Player bob = join("bob", 42);
    meet(ann, bob);
    bob_wins_after_ann_left(ann, bob);
    EXPECT_EQ(count_matching(sys_lines(*bob.match), "Ann left"), 1u);
    EXPECT_EQ(count_matching(sys_lines(*bob.match), "Ann ran out of time"), 3u);

    // Back once it is over: nothing of that match, and free to search.
    TestClient again(port());
    sign_in(again, "ann", "ann-key");
    expect_quiet(again);
    again.send(pkt::GameRequest{});
    again.expect<pkt::GameSearching>();
}

class AwayMatchTest : public MatchTest {
  protected:
    void SetUp() override {
        // One second away is far shorter than a 10 s move, so the absence ends the match before
        // any time-out; that is why no "ran out of time" line appears.
        config_.matches.rules.away_ms_to_lose = 1'000;  // well within a move (10 s)
        ServerTest::SetUp();
    }
};

TEST_F(AwayMatchTest, AwayLongerThanTheAllowanceLosesTheMatch) {
    Player ann = join("ann", 71);
    Player bob = join("bob", 72);
    meet(ann, bob);
    const auto finished = bob_wins_after_ann_left(ann, bob);
    EXPECT_EQ(finished.msg.gold, bob.match->view().bank);
    EXPECT_EQ(count_matching(sys_lines(*bob.match), "Ann was away too long"), 1u);
    EXPECT_EQ(count_matching(sys_lines(*bob.match), "Ann ran out of time"), 0u);

    TestClient again(port());
    // ann paid her stake of 10 and won nothing back: 300 - 10 = 290.
    EXPECT_EQ(sign_in(again, "ann", "ann-key").profile.gold, kStarterGold - 10);
    expect_quiet(again);
}

// Chat and every packet whose record name begins with "Game" count as match traffic; sign-in and
// other packets do not.
bool is_match_traffic(const proto::Packet& p) {
    return std::visit(
        [](const auto& v) {
            using P = std::decay_t<decltype(v)>;
            return std::is_same_v<P, pkt::Chat> || std::string_view(P::record_name).starts_with("Game");
        },
        p.base());
}

// Back in a match after a dropped connection, or by signing in elsewhere while
// the first connection is still open: the match is replayed after the
// sign-in, the player's mirror then equals the engine's view, and the match
// is played to the end on the new connection; the old one gets nothing more.
TEST_F(MatchTest, APlayerWhoSignsInAgainIsBackInTheSameMatch) {
    struct Case {
        const char* pid;
        bool drop_first;
    };
    // ann drops her first connection before signing in again; amy leaves hers open, so the new
    // sign-in has to take the match away from it.
    const Case cases[] = {{"ann", true}, {"amy", false}};
    uint64_t seed = 61;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop_first ? "dropped" : "signed in elsewhere");
        Player p = join(c.pid, seed++);
        p.match->pass_chance = 0;
        // A bot match is used because, from the stopping point on, the bot waits for the player,
        // so nothing moves while the player reconnects.
        p.client->send(pkt::GameBotRequest{common::model::Rarity::Normal});
        // Play into the round, and stop at a turn of the player's own with
        // cards on the rows: the bot waits for the player from here on.
        const auto on_rows = [&] { return p.match->view().local().row.size() + p.match->view().enemy().row.size(); };
        // Once the rows hold at least two cards the driver goes idle, and the loop stops at the
        // first GameNextTurn that hands the turn to the player.
        for (;;) {
            p.match->idle = on_rows() >= 2;
            const proto::Packet packet = p.match->next();
            if (p.match->idle && std::holds_alternative<pkt::GameNextTurn>(packet.base()) && p.match->view().my_turn())
                break;
        }
        // This view is the reference that the replayed mirror must match.
        const duel::PlayerView before = p.match->view();

        if (c.drop_first) p.client.reset();
        auto again = connect();
        sign_in(*again, c.pid, std::string(c.pid) + "-key");
        // The old connection is read for up to 2 s: it must end up closed, and none of what it got
        // in that time may be match traffic.
        if (!c.drop_first) {
            std::vector<std::string> old_traffic;
            while (auto left = p.client->receive(std::chrono::seconds(2)))
                if (is_match_traffic(*left)) old_traffic.emplace_back(TestClient::describe(*left));
            EXPECT_TRUE(p.client->closed());
            EXPECT_EQ(old_traffic, std::vector<std::string>{});
        }

        MatchPlayer back(*again, c.pid, seed++);
        back.bid.reset();
        back.idle = true;
        // Set to the number of rounds finished before the snapshot; if the snapshot was in round
        // 2, that is 1.
        back.unchecked_round_ends = static_cast<int>(before.round) - 1;
        back.until<pkt::GameNextTurn>();
        // For round 2 the replay reads GameFound, GameStarted, GameRoundStart, GameRoundEnd,
        // GameRoundStart, GameStateMutation, GameNextTurn: one start and end pair for each
        // finished round, then the current round.
        std::vector<std::string> replay{"GameFound", "GameStarted"};
        for (uint32_t round = 1; round < before.round; ++round)
            replay.insert(replay.end(), {"GameRoundStart", "GameRoundEnd"});
        replay.insert(replay.end(), {"GameRoundStart", "GameStateMutation", "GameNextTurn"});
        EXPECT_EQ(packet_names(back.received()), replay);
        EXPECT_EQ(back.view().round_results, before.round_results);
        std::vector<std::string> differences{"not inspected"};
        // differences stays "not inspected" if the callback never runs, so the check at 628 fails
        // when the engine has no match for this player.
        EXPECT_TRUE(server_->matches().inspect(c.pid, [&](const duel::Match& match, duel::Seat seat) {
            differences = duel::testing::mirror_differences(back.view(), match, seat);
        }));
        EXPECT_EQ(differences, std::vector<std::string>{});
        // Comparing the id lists checks the order of the cards in each row as well as which cards
        // are there.
        const auto ids = [](const std::vector<duel::ViewCard>& zone) {
            std::vector<common::model::Id> out;
            for (const auto& card : zone) out.push_back(card.id);
            return out;
        };
        EXPECT_EQ(ids(back.view().local().row), ids(before.local().row));
        EXPECT_EQ(ids(back.view().enemy().row), ids(before.enemy().row));
        EXPECT_EQ(back.view().round, before.round);

        // The player's move, then the rest of the match as usual.
        const duel::ViewCard first = back.view().local().hand.at(0);
        again->send(
            pkt::GamePlayCard{*back.view().game_id, proto::IncomingCard{common::protocol::incoming::Card{first.id}}});
        back.idle = false;
        back.play_to_end();
        EXPECT_GE(back.round_ends(), 2);
        EXPECT_EQ(back.problems(), std::vector<std::string>{});
    }
}

TEST_F(ShortClockMatchTest, GoldSpentDuringTheBidsCancelsAMatchThatCannotBePaid) {
    Player ann = join("ann");
    Player bob = join("bob");
    // With no bids placed, bidding stays open until its 1 s deadline, which gives the UPDATE time
    // to cut ann's gold to 5 first.
    ann.match->bid.reset();
    bob.match->bid.reset();
    meet(ann, bob);
    sql("UPDATE profiles SET gold = ?2 WHERE player = ?1", "ann", 5);  // spent on something else meanwhile
    auto fa = ann.match->until<pkt::GameFinished>();
    auto fb = bob.match->until<pkt::GameFinished>();
    // The cancelled match ends with no winner and nothing paid or changed.
    for (const auto& f : {fa, fb}) {
        EXPECT_FALSE(f.msg.winner);
        EXPECT_EQ(f.msg.gold, 0);
        EXPECT_EQ(f.msg.rating_change, 0);
        EXPECT_TRUE(f.msg.items.empty());
    }
    bool told = false;
    for (const auto& p : ann.match->received())
        if (const auto* t = std::get_if<pkt::ServerTitleMessage>(&p.base()))
            told |= t->text.find("gold") != std::string::npos;
    EXPECT_TRUE(told);
    // ann keeps the 5 set behind the match's back, and bob gets his full 300 back with no game
    // counted.
    EXPECT_EQ(ann.match->until<pkt::OnUpdatePlayerProfile>().profile.gold, 5);
    auto bob_profile = bob.match->until<pkt::OnUpdatePlayerProfile>().profile;
    EXPECT_EQ(bob_profile.gold, kStarterGold);
    EXPECT_EQ(bob_profile.public_.games, 0u) << "a match that never started is no game";
    EXPECT_EQ(count_stakes(), 0);
}

TEST_F(MatchTest, APlayerPlaysEveryBotLevelToTheEnd) {
    using common::model::Rarity;
    Player ann = join("ann", 51);
    // gold and rating carry over from one bot match to the next, so each case's expected profile
    // builds on the one before.
    int64_t gold = kStarterGold;
    int64_t rating = 1000;
    struct Case {
        Rarity level;
        proto::Packet request;
        const char* name;
        int64_t rating;
        int64_t bid;  // what the bot bids: capped by ann's gold
    };
    const Case cases[] = {
        {Rarity::Normal, pkt::GameBotRequest{Rarity::Normal}, "Novice Duellist", 800, 10},
        {Rarity::Rare, pkt::GameRandomBotRequest{Rarity::Rare}, "Seasoned Duellist", 1000, 50},
        {Rarity::Epic, pkt::GameBotRequest{Rarity::Epic}, "Veteran Duellist", 1200, 200},
        {Rarity::Legendary, pkt::GameRandomBotRequest{Rarity::Legendary}, "Grandmaster Duellist", 1500, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ann.match->bid = 10;
        ann.client->send(c.request);
        ann.match->until<pkt::GameSearching>();
        auto found = ann.match->until<pkt::GameFound>();
        ASSERT_EQ(found.msg.profiles.size(), 2u);
        const common::model::PlayerPublicProfile* bot = nullptr;
        for (const auto& [id, profile] : found.msg.profiles)
            if (id.text != "ann") bot = &profile;
        ASSERT_NE(bot, nullptr);
        // Bot ids begin with "~bot-", and each level has its own name and rating.
        EXPECT_TRUE(bot->id.text.starts_with("~bot-")) << bot->id.text;
        EXPECT_EQ(bot->name, c.name);
        EXPECT_EQ(bot->rating, c.rating);
        ann.match->until<pkt::GameEnemyPlacedBid>();  // a bot bids at once

        auto started = ann.match->until<pkt::GameStarted>();
        EXPECT_EQ(started.msg.enemy_id, bot->id);
        EXPECT_EQ(started.msg.bank, 20) << "the lower bid is ann's 10";
        auto round = ann.match->until<pkt::GameRoundStart>();
        // Only the random-deck requests deal from cards of the bot's level, so only those decks
        // are checked for rarity.
        if (std::holds_alternative<pkt::GameRandomBotRequest>(c.request.base())) {
            for (const auto& [id, card] : round.msg.player_deck.map) EXPECT_EQ(card.rarity, c.level);
        }

        auto finished = ann.match->play_to_end();
        EXPECT_EQ(ann.match->problems(), std::vector<std::string>{});
        EXPECT_GE(ann.match->round_ends(), 2);
        const bool won = finished.msg.winner && finished.msg.winner->id.text == "ann";
        // The standing is read from the result in the same way as above: no winner means a draw,
        // otherwise a win or a loss for ann.
        const auto standing = !finished.msg.winner ? match::Standing::Drew
                              : won                ? match::Standing::Won
                                                   : match::Standing::Lost;
        // Against a bot the expected change uses kEloFactorAgainstBot with ann's running rating
        // and the bot's fixed one.
        EXPECT_EQ(finished.msg.rating_change,
                  match::elo_change(rating, c.rating, standing, match::kEloFactorAgainstBot));
        auto profile = ann.match->until<pkt::OnUpdatePlayerProfile>().profile;
        EXPECT_EQ(profile.gold, gold - 10 + finished.msg.gold);
        EXPECT_EQ(profile.public_.rating, rating + finished.msg.rating_change);
        gold = profile.gold;
        rating = profile.public_.rating;
    }
    EXPECT_EQ(count_stakes(), 0);
}

std::vector<std::string> quick_match_server_args() {
    // Bids close after 5 s and moves after 30 s, so the match is still at its start when the kill
    // arrives.
    return {"--assets", fixture_assets().string(), "--bid-seconds", "5", "--move-seconds", "30"};
}

TEST(MatchProcessTest, KillNineDuringAMatchGivesBothStakesBackAndChangesNothingElse) {
    TempDir data;
    {
        ServerProcess server(data.path(), quick_match_server_args());
        uint16_t port = server.wait_port();
        ASSERT_NE(port, 0) << server.error_output();
        TestClient ca(port), cb(port);
        sign_in(ca, "ann", "ann-key", "Ann");
        sign_in(cb, "bob", "bob-key", "Bob");
        MatchPlayer ann(ca, "ann", 1), bob(cb, "bob", 2);
        ann.idle = bob.idle = true;
        // The lower bid, bob's 100, is the stake, so both players go from 300 to 200.
        ann.bid = 200;
        bob.bid = 100;
        ca.send(pkt::GameRequest{});
        cb.send(pkt::GameRequest{});
        ann.until<pkt::GameFound>();  // each bids when it reads this
        bob.until<pkt::GameFound>();
        ann.until<pkt::GameStarted>();
        bob.until<pkt::GameStarted>();
        // The stakes are gone once the profiles say so.
        EXPECT_EQ(ann.until<pkt::OnUpdatePlayerProfile>().profile.gold, kStarterGold - 100);
        EXPECT_EQ(bob.until<pkt::OnUpdatePlayerProfile>().profile.gold, kStarterGold - 100);
        server.signal(SIGKILL);
        // A process killed by signal 9 reports 128 + 9 = 137.
        ASSERT_EQ(server.wait_exit(), 128 + SIGKILL);
    }
    ServerProcess again(data.path(), quick_match_server_args());
    uint16_t port = again.wait_port();
    ASSERT_NE(port, 0) << again.error_output();
    // After the restart both players are back at 300 gold and 1000 rating with no game counted:
    // the stakes were returned and nothing from the match was recorded.
    for (const char* pid : {"ann", "bob"}) {
        TestClient c(port);
        auto profile = sign_in(c, pid, std::string(pid) + "-key").profile;
        EXPECT_EQ(profile.gold, kStarterGold) << pid;
        EXPECT_EQ(profile.public_.rating, 1000) << pid;
        EXPECT_EQ(profile.public_.games, 0u) << pid;
    }
    again.signal(SIGTERM);
    // After a clean stop, no stake rows are left, and the log shows the restart gave back the
    // stake of 100.
    EXPECT_EQ(again.wait_exit(), 0);
    store::Database db(data.path() / "server.db");
    auto st = db.prepare("SELECT COUNT(*) FROM match_stakes");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 0);
    EXPECT_NE(read_file(data.path() / "server.log").find("gets the stake of 100 back"), std::string::npos);
}

}  // namespace
}  // namespace server::testing
