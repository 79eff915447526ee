// The course of a match through its inputs: bids, the start, turns and their
// refusals, time-outs, rounds, the end, chat, and a player who comes back.
#include "duel_fixture.h"

#include <gmock/gmock.h>

namespace server::duel::testing {
namespace {

namespace packet = common::protocol::packet;
namespace incoming = common::protocol::incoming;
namespace result = common::model::result;
using ::testing::ElementsAre;

// Drives one match engine through its inputs and checks what it sends to each seat, what events it
// raises and what state it reaches. The Duel harness builds a two-seat match. After every input
// its step method takes the match's pending output and feeds it to both client mirrors, so each
// test reads only the output of its last input and can check that the mirrors still agree with the
// server. Time is explicit: the harness keeps its own clock, moves it one millisecond per play or
// pass, and time_out jumps it to the match's next deadline before advancing. Small helpers filter
// packets by type, list packet names in send order and turn card names into decks.
template <class P> std::vector<P> all_of(const std::vector<Packet>& packets) {
    std::vector<P> out;
    for (const Packet& p : packets)
        if (const auto* v = std::get_if<P>(&p.base())) out.push_back(*v);
    return out;
}

// Packet names in send order, so a whole sequence can be matched with ElementsAre.
std::vector<std::string> names(const std::vector<Packet>& packets) {
    std::vector<std::string> out;
    for (const Packet& p : packets) out.emplace_back(common::protocol::packet_name(p));
    return out;
}

// Each name is looked up in the book and its prototype card appended, keeping the order the names
// were given in.
std::vector<Card> deck_of(const CardBook& book, std::vector<std::string> specs) {
    std::vector<Card> deck;
    for (const std::string& s : specs) deck.push_back(book.type(book.find(s)).proto);
    return deck;
}

// Id of the match under test; inputs that name any other id are refused as another match.
const Id kMatch = Id::of("m1");

// A match between A and B with the test book, both mirrors fed after every step.
struct Duel {
    // Kept beside the match so the harness holds the same book the match was built with.
    std::shared_ptr<const CardBook> book;
    Match m;
    // One client mirror per seat, indexed by seat: index 0 is A and index 1 is B.
    std::array<PlayerView, 2> views{PlayerView(A), PlayerView(B)};
    // Harness clock in milliseconds; it starts at the same instant passed to the Match
    // constructor, so deadlines read as now plus a duration.
    int64_t now = 1'000'000;
    // Output of the latest step; each step replaces it.
    Output out;

    // Seat 0 is always A (Ann) and seat 1 always B (Bob); a missing gold value is passed through
    // unchanged.
    static MatchSetup setup(const CardBook& book, std::optional<int64_t> gold_a, std::optional<int64_t> gold_b,
                            std::vector<std::string> deck_a, std::vector<std::string> deck_b, Rules rules) {
        MatchSetup s;
        s.match_id = kMatch;
        s.seed = 7;
        s.rules = rules;
        s.players[0] = {{A, "Ann", 1000, 0, 0, 0}, deck_of(book, std::move(deck_a)), gold_a};
        s.players[1] = {{B, "Bob", 1000, 0, 0, 0}, deck_of(book, std::move(deck_b)), gold_b};
        return s;
    }

    // By default A holds 32 Plain and B 32 Brute, both with 1000 gold.
    explicit Duel(std::optional<int64_t> gold_a = 1000, std::optional<int64_t> gold_b = 1000,
                  std::vector<std::string> deck_a = std::vector<std::string>(32, "Plain"),
                  std::vector<std::string> deck_b = std::vector<std::string>(32, "Brute"),
                  std::shared_ptr<const CardBook> b = make_book(), Rules rules = {})
        : book(b), m(b, setup(*b, gold_a, gold_b, std::move(deck_a), std::move(deck_b), rules), 1'000'000) {
        // Drains the output of match creation, the GameFound packets, so out starts with them and
        // the mirrors know the match.
        step();
    }

    // Must follow every input: without it the output of several inputs would pile up in the match
    // and the mirrors would fall behind.
    Output& step() {
        out = m.take_output();
        feed(views, out);
        return out;
    }
    // Both bids land at the same instant; the lower one sets the stake and the opener, as the
    // first test shows.
    Output& bids(int64_t a, int64_t b) {
        m.bid(0, kMatch, a, now);
        m.bid(1, kMatch, b, now);
        return step();
    }
    Seat mover() const { return m.state().mover; }
    // Turns a hand slot of the seat into the card id a client would send.
    const Id& hand_card(Seat seat, size_t i = 0) const { return m.card_id(m.state().side(seat).hand.at(i)); }
    Output& play(Seat seat, size_t i = 0) {
        // Each move comes one millisecond after the last, so timestamps strictly increase between
        // inputs.
        m.play(seat, kMatch, incoming::Card{hand_card(seat, i)}, ++now);
        return step();
    }
    Output& pass(Seat seat) {
        m.pass(seat, kMatch, ++now);
        return step();
    }
    Output& time_out() {
        // Requires a pending deadline; the clock lands exactly on it, and the match treats that
        // instant as expired.
        now = *m.next_deadline();
        m.advance(now);
        return step();
    }
};

TEST(MatchFlowTest, BidsFormTheBankAndTheLowerBidderOpens) {
    std::vector<std::string> deck_a(31, "Plain");
    deck_a.push_back("Sage");
    Duel d(1000, 1000, deck_a);
    // Match creation sends each seat GameFound and nothing else.
    EXPECT_THAT(names(d.out.packets[0]), ElementsAre("GameFound"));
    const auto found = all_of<packet::GameFound>(d.out.packets[1]).at(0).msg;
    EXPECT_EQ(found.id, kMatch);
    EXPECT_EQ(found.profiles.size(), 2u);
    EXPECT_EQ(found.bid_timeout, 20);
    // The bid window is 20 s, so the only deadline is 20,000 ms after the start.
    EXPECT_EQ(d.m.next_deadline(), d.now + 20'000);

    d.m.bid(0, kMatch, 100, d.now);
    d.step();
    EXPECT_TRUE(d.out.packets[0].empty());  // never to the bidder
    EXPECT_THAT(names(d.out.packets[1]), ElementsAre("GameEnemyPlacedBid"));

    // Bids of 100 and 50: the stake is the lower bid, 50, and the bank holds both stakes, 2 × 50 =
    // 100.
    d.m.bid(1, kMatch, 50, d.now);
    d.step();
    ASSERT_EQ(d.out.events.size(), 1u);
    const auto& formed = std::get<event::BankFormed>(d.out.events[0]);
    EXPECT_EQ(formed.stake, 50);
    EXPECT_EQ(formed.bank, 100);
    // A learns of B's bid in the same step that starts the game, so its list begins with
    // GameEnemyPlacedBid; B is never told of its own bid.
    EXPECT_THAT(names(d.out.packets[0]), ElementsAre("GameEnemyPlacedBid", "GameStarted", "GameRoundStart"));
    EXPECT_THAT(names(d.out.packets[1]), ElementsAre("GameStarted", "GameRoundStart"));

    const auto started_a = all_of<packet::GameStarted>(d.out.packets[0]).at(0).msg;
    const auto started_b = all_of<packet::GameStarted>(d.out.packets[1]).at(0).msg;
    EXPECT_EQ(started_a.turn.pid, B);  // the lower bid opens
    // The first move gets 30 s from the instant the bids closed.
    EXPECT_EQ(started_a.turn.move_end, d.now + 30'000);
    EXPECT_EQ(started_a.bank, 100);
    EXPECT_EQ(started_a.player_id, A);
    EXPECT_EQ(started_a.enemy_id, B);
    EXPECT_EQ(started_b.player_id, B);
    // Only A's deck holds a Sage, so only A's start packet carries a hero.
    ASSERT_TRUE(started_a.player_hero);
    EXPECT_EQ(started_a.player_hero->second.ty, "Sage");
    EXPECT_FALSE(started_b.player_hero);

    const auto start_a = all_of<packet::GameRoundStart>(d.out.packets[0]).at(0).msg;
    // Ten cards are dealt to each hand.
    EXPECT_EQ(start_a.player_hand.map.size(), 10u);
    EXPECT_EQ(start_a.player_hand.vec.size(), 10u);
    EXPECT_EQ(start_a.player_deck.map.size(), 21u);  // the hero left the deck
    EXPECT_EQ(start_a.enemy_hand.size(), 10u);
    // B's 32 cards minus 10 dealt leave 22; A's deck shrank to 32 − 1 hero − 10 = 21.
    EXPECT_EQ(start_a.enemy_deck.size(), 22u);
    // The opponent's deck arrives as a plain sorted list rather than a map of ids to cards.
    EXPECT_TRUE(std::is_sorted(start_a.enemy_deck.begin(), start_a.enemy_deck.end()));
    for (const auto& [id, card] : start_a.player_hand.map) EXPECT_EQ(card.ty, "Plain");
    EXPECT_EQ(d.m.state().phase, Phase::Playing);
    // The mirrors, fed at every step, must match the server state as each seat sees it.
    EXPECT_MIRRORS_AGREE(d.views, d.m);
}

TEST(MatchFlowTest, BidTimeOutFillsMissingBidsWithTheLowest) {
    Duel d;
    // Only B bids; the time-out fills A with the lowest bid, 10, so the stake is min(10, 500) =
    // 10, the bank 20, and A opens as the lower bidder.
    d.m.bid(1, kMatch, 500, d.now);
    d.step();
    d.time_out();
    EXPECT_EQ(d.m.state().stake, 10);
    EXPECT_EQ(d.m.state().bank, 20);
    EXPECT_EQ(d.mover(), 0);
    EXPECT_EQ(d.m.state().phase, Phase::Playing);
}

TEST(MatchFlowTest, RefusedBidsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(Duel&)> before;
        Id match;
        int64_t amount;
        const char* reason;
    };
    // Each case runs on a fresh match; before, when set, puts the match into the state the refusal
    // needs.
    const Case cases[] = {
        {"off the list", {}, kMatch, 30, "That bid is not on the list"},
        {"above the gold", {}, kMatch, 2000, "You do not have that much gold"},
        {"another match", {}, Id::of("m0"), 10, "That is not your current match"},
        {"a second bid", [](Duel& d) { d.m.bid(0, kMatch, 10, d.now); }, kMatch, 20, "Your bid is already placed"},
        {"after the bids closed", [](Duel& d) { d.bids(10, 10); }, kMatch, 20, "The bids are closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A has 1000 gold, so a bid of 2000 is above it.
        Duel d(1000);
        if (c.before) c.before(d);
        // Drains the setup output so the checks below see only the refused bid.
        d.step();
        const Position before = d.m.position();
        const auto bid_before = d.m.state().side(0).bid;
        d.m.bid(0, c.match, c.amount, d.now);
        d.step();
        // A refusal is one Danger title to the sender alone, and neither the bid nor the position
        // moves.
        ASSERT_EQ(d.out.packets[0].size(), 1u);
        const auto title = std::get<packet::ServerTitleMessage>(d.out.packets[0][0].base());
        EXPECT_EQ(title.kind, common::model::ServerMessageType::Danger);
        EXPECT_EQ(title.text, c.reason);
        EXPECT_TRUE(d.out.packets[1].empty());
        EXPECT_EQ(d.m.state().side(0).bid, bid_before);
        EXPECT_EQ(d.m.position(), before);
    }
}

TEST(MatchFlowTest, APlayerWithoutTheLowestBidEndsTheMatchBeforeItStarts) {
    Duel d(1000, 1000);
    d.m.set_gold(1, 5);  // spent elsewhere during the bids
    // At the bid time-out both sides get the lowest bid, which B can no longer pay: the match ends
    // with no winner and no gold paid to either seat.
    d.time_out();
    ASSERT_TRUE(d.m.outcome());
    EXPECT_EQ(d.m.outcome()->reason, EndReason::NoGold);
    EXPECT_FALSE(d.m.outcome()->winner);
    EXPECT_EQ(d.m.outcome()->gold, (std::array<int64_t, 2>{0, 0}));
    EXPECT_THAT(names(d.out.packets[0]), ElementsAre("GameFinished"));
    // Only B, the seat short of gold, gets a title before GameFinished.
    EXPECT_THAT(names(d.out.packets[1]), ElementsAre("ServerTitleMessage", "GameFinished"));
    EXPECT_FALSE(all_of<packet::GameFinished>(d.out.packets[0]).at(0).msg.winner);
    // A finished match has no deadline.
    EXPECT_FALSE(d.m.next_deadline());
}

TEST(MatchFlowTest, TheStakeNeverExceedsWhatAHumanStillHas) {
    // B has no gold amount at all, so only A's gold can cap the stake.
    Duel d(1000, std::nullopt);
    d.m.bid(0, kMatch, 500, d.now);
    // A's gold drops to 120 after its bid of 500; bids of 500 and 1000 would give a stake of 500,
    // but it is cut to 120 and the bank to 240.
    d.m.set_gold(0, 120);
    d.m.bid(1, kMatch, 1000, d.now);
    d.step();
    EXPECT_EQ(d.m.state().stake, 120);
    EXPECT_EQ(d.m.state().bank, 240);
}

TEST(MatchFlowTest, RefusedPlaysChangeNothingAndSendTheCardBack) {
    struct Case {
        const char* name;
        Seat seat;
        std::function<IncomingCard(Duel&)> card;
        Id match;
        const char* reason;
        const char* back;  // the mutation list the sender gets after the title
    };
    // After the bids A (seat 0) is to move: it bid less.
    const Case cases[] = {
        {"out of turn", 1, [](Duel& d) { return incoming::Card{d.hand_card(1)}; }, kMatch, "It is not your turn",
         "move bh Hand(B)"},
        {"a card of the other player", 0, [](Duel& d) { return incoming::Card{d.hand_card(1)}; }, kMatch,
         "You do not hold that card", ""},
        {"another match", 0, [](Duel& d) { return incoming::Card{d.hand_card(0)}; }, Id::of("m0"),
         "That is not your current match", "move ah Hand(A)"},
        {"the penalty card", 0, [](Duel&) { return incoming::PenaltyCard{}; }, kMatch,
         "The Penalty card is only played by the server", nullptr},
        {"a hero it does not have", 0, [](Duel&) { return incoming::HeroCard{Id::of("nohero")}; }, kMatch,
         "That is not your hero", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Duel d;
        // Bids of 10 against 20 make A the mover in every case.
        d.bids(10, 20);
        const Position before = d.m.position();
        const IncomingCard card = c.card(d);
        // Only a plain card has an id to look for in the returned move; for the penalty and hero
        // cases it stays empty.
        const std::string id = std::holds_alternative<incoming::Card>(card.base())
                                   ? std::get<incoming::Card>(card.base()).id.text
                                   : std::string();
        d.m.play(c.seat, c.match, card, ++d.now);
        d.step();
        EXPECT_EQ(d.m.position(), before);
        // The other seat hears nothing of a refused play.
        EXPECT_TRUE(d.out.packets[other(c.seat)].empty());
        const auto& mine = d.out.packets[c.seat];
        ASSERT_GE(mine.size(), 1u);
        EXPECT_EQ(std::get<packet::ServerTitleMessage>(mine[0].base()).text, c.reason);
        // A null back means the title alone; an empty back means an empty mutation list; any other
        // text means one move of the sent card back into the sender's hand.
        if (!c.back) {
            EXPECT_EQ(mine.size(), 1u);
            continue;
        }
        ASSERT_EQ(mine.size(), 2u);
        const auto& list = std::get<packet::GameStateMutation>(mine[1].base()).mutations;
        if (std::string(c.back).empty()) {
            EXPECT_TRUE(list.empty());  // never pull another player's card into this hand
        } else {
            ASSERT_EQ(list.size(), 1u);
            const auto& move = std::get<common::protocol::mutation::MoveCard>(list[0].base());
            EXPECT_EQ(move.card.text, id);
            EXPECT_EQ(move.to, (common::model::Location{common::model::location::Hand{c.seat == 0 ? A : B}}));
        }
        EXPECT_MIRRORS_AGREE(d.views, d.m);
    }
}

TEST(MatchFlowTest, PassesEndTheRoundAndTheWinnerOpensTheNext) {
    Duel d;
    d.bids(10, 20);  // A opens
    d.play(0);       // A: Plain 3/1
    d.play(1);       // B: Brute 4/1
    d.pass(0);
    // A is told of its own pass, and then the turn goes to B.
    EXPECT_THAT(names(d.out.packets[0]), ElementsAre("GamePlayerPassed", "GameNextTurn"));
    EXPECT_EQ(d.mover(), 1);  // B goes on alone
    d.play(1);
    // Once A has passed, B keeps the turn after each of its plays.
    EXPECT_EQ(d.mover(), 1);
    d.pass(1);
    // 3 - 2 against 8 - 1: B wins the round.
    const auto end = all_of<packet::GameRoundEnd>(d.out.packets[0]).at(0).result;
    EXPECT_EQ(end, (common::model::GameResult{result::Winner{B, 7, 1}}));
    EXPECT_EQ(d.m.state().phase, Phase::RoundOver);
    // The round pause lasts 3 s before the next round begins.
    EXPECT_EQ(d.m.next_deadline(), d.now + 3'000);
    EXPECT_MIRRORS_AGREE(d.views, d.m);

    d.m.play(0, kMatch, incoming::Card{d.hand_card(0)}, ++d.now);  // during the pause
    d.step();
    EXPECT_EQ(std::get<packet::ServerTitleMessage>(d.out.packets[0][0].base()).text, "The round is over");

    // The pause's time-out starts round 2, which B opens as the winner of round 1.
    d.time_out();
    EXPECT_EQ(d.m.state().round, 2);
    EXPECT_EQ(d.mover(), 1);
    EXPECT_THAT(names(d.out.packets[1]), ElementsAre("GameRoundStart", "GameNextTurn"));
    // Hands carry over (9 left) and the deal fills them up to ten.
    EXPECT_EQ(d.m.state().side(0).hand.size(), 10u);
    EXPECT_EQ(d.m.state().side(1).hand.size(), 10u);
    // Rows are cleared between rounds.
    EXPECT_TRUE(d.m.state().side(0).row.empty());
    EXPECT_MIRRORS_AGREE(d.views, d.m);

    d.play(1);
    d.pass(0);
    d.pass(1);  // B wins again: 2 points end the match
    ASSERT_TRUE(d.m.outcome());
    EXPECT_EQ(d.m.outcome()->winner, Seat{1});
    EXPECT_EQ(d.m.outcome()->reason, EndReason::Rounds);
    // Bids of 10 and 20 give a stake of 10 and a bank of 20, all of it paid to B.
    EXPECT_EQ(d.m.outcome()->gold, (std::array<int64_t, 2>{0, 20}));
    EXPECT_THAT(names(d.out.packets[0]), ElementsAre("GamePlayerPassed", "GameRoundEnd", "GameFinished"));
    const auto finished = all_of<packet::GameFinished>(d.out.packets[1]).at(0).msg;
    EXPECT_EQ(finished.winner->id, B);
    EXPECT_EQ(finished.result, (common::model::GameResult{result::Winner{B, 2, 0}}));
    EXPECT_EQ(finished.gold, 20);
    // The loser's GameFinished, the last packet to A, reports no gold.
    EXPECT_EQ(std::get<packet::GameFinished>(d.out.packets[0].back().base()).msg.gold, 0);

    // Nothing more, whatever arrives.
    d.m.pass(1, kMatch, ++d.now);
    d.m.chat(0, kMatch, "gg", ++d.now);
    d.m.surrender(0, ++d.now);
    d.m.advance(d.now + 1'000'000);
    // Even advancing far past any deadline produces nothing once the match is finished.
    EXPECT_TRUE(d.m.take_output().empty());
}

TEST(MatchFlowTest, DrawnRoundsScoreForBothAndADrawnMatchReturnsTheStakes) {
    Duel d(1000, 1000, std::vector<std::string>(32, "Plain"), std::vector<std::string>(32, "Plain"));
    // With equal bids the test reads the opener from the match instead of assuming one.
    d.bids(50, 50);
    const Seat first = d.mover();
    d.pass(first);
    d.pass(other(first));  // 0 : 0
    EXPECT_EQ(all_of<packet::GameRoundEnd>(d.out.packets[0]).at(0).result, (common::model::GameResult{result::Draw{}}));
    d.time_out();
    EXPECT_EQ(d.mover(), other(first));  // after a draw, the one who did not open
    d.pass(other(first));
    d.pass(first);  // 2 : 2
    ASSERT_TRUE(d.m.outcome());
    EXPECT_FALSE(d.m.outcome()->winner);
    // With no winner each seat gets its own stake of 50 back.
    EXPECT_EQ(d.m.outcome()->gold, (std::array<int64_t, 2>{50, 50}));
    EXPECT_FALSE(all_of<packet::GameFinished>(d.out.packets[1]).at(0).msg.winner);
}

TEST(MatchFlowTest, AnIdlePlayerGetsPenaltiesAndLosesOnTheThirdTimeOut) {
    Duel d;
    d.bids(10, 20);
    d.time_out();  // A idles
    // The idle mover gets a Penalty card spawned into its row, announced in a system chat line
    // that counts time-outs out of three.
    EXPECT_EQ(mutations_of(d.out.packets[1]), "spawn new Penalty Row(A) from Void");
    EXPECT_THAT(names(d.out.packets[1]), ElementsAre("Chat", "GameStateMutation", "GameNextTurn"));
    const auto line = all_of<packet::Chat>(d.out.packets[0]).at(0).message;
    EXPECT_EQ(line.pid, Id::of("sys"));
    EXPECT_EQ(line.text, "Ann ran out of time (1/3)");
    // The penalty leaves A's score at -3.
    EXPECT_EQ(d.m.score(0), -3);
    EXPECT_EQ(d.mover(), 1);
    // B plays and hands the turn back to A, so each time_out below is A's deadline again.
    d.play(1);
    d.time_out();
    d.play(1);
    d.time_out();
    ASSERT_TRUE(d.m.outcome());
    EXPECT_EQ(d.m.outcome()->winner, Seat{1});
    EXPECT_EQ(d.m.outcome()->reason, EndReason::TimeOuts);
    EXPECT_EQ(d.m.state().side(0).timeouts, 3);
    EXPECT_MIRRORS_AGREE(d.views, d.m);
}

TEST(MatchFlowTest, APlayHeardAfterTheDeadlineIsTooLate) {
    Duel d;
    d.bids(10, 20);
    const Id card = d.hand_card(0);
    // The play arrives 5 ms after the move deadline.
    d.now = *d.m.next_deadline() + 5;
    d.m.play(0, kMatch, incoming::Card{card}, d.now);
    d.step();
    // The time-out came first: a penalty for A, and the late card goes back to A's hand.
    EXPECT_EQ(mutations_of(d.out.packets[0]), "spawn new Penalty Row(A) from Void | move new Hand(A)");
    // The card returned to A's hand is the one A sent.
    EXPECT_EQ(std::get<common::protocol::mutation::MoveCard>(
                  std::get<packet::GameStateMutation>(d.out.packets[0].back().base()).mutations.at(0).base())
                  .card,
              card);
    EXPECT_EQ(d.mover(), 1);
}

TEST(MatchFlowTest, TheHeroEntersAsANewCardOnceAndIsLostWhenPlayedOutOfTurn) {
    std::vector<std::string> deck(31, "Plain");
    deck.push_back("Sage");
    {
        Duel d(1000, 1000, deck, deck);
        d.bids(10, 20);
        // A is the mover after bids of 10 and 20.
        const Id hero = d.m.card_id(*d.m.state().side(0).hero);
        d.m.play(0, kMatch, incoming::HeroCard{hero}, ++d.now);
        // The mirror is told what the client sent, so its hero slot changes before the server
        // answers.
        d.views[0].sent(packet::GamePlayCard{kMatch, incoming::HeroCard{hero}});
        d.step();
        EXPECT_EQ(mutations_of(d.out.packets[1]), "spawn new Sage Row(A) from Hand(A)");
        EXPECT_EQ(d.m.state().side(0).hero_state, HeroState::Played);
        // The hero adds to A's score at once.
        EXPECT_EQ(d.m.score(0), 5);
        EXPECT_MIRRORS_AGREE(d.views, d.m);
        d.play(1);
        // A second hero play, on A's next turn, is refused.
        d.m.play(0, kMatch, incoming::HeroCard{hero}, ++d.now);
        d.step();
        EXPECT_EQ(std::get<packet::ServerTitleMessage>(d.out.packets[0][0].base()).text,
                  "Your hero has already been played");
    }
    {
        Duel d(1000, 1000, deck, deck);
        d.bids(10, 20);
        const Id hero = d.m.card_id(*d.m.state().side(1).hero);
        // B plays its hero while A is the one to move.
        d.m.play(1, kMatch, incoming::HeroCard{hero}, ++d.now);
        d.views[1].sent(packet::GamePlayCard{kMatch, incoming::HeroCard{hero}});
        d.step();
        // The client emptied its slot when it sent the hero: the server follows.
        EXPECT_EQ(d.m.state().side(1).hero_state, HeroState::Lost);
        EXPECT_EQ(std::get<packet::ServerTitleMessage>(d.out.packets[1][0].base()).text,
                  "It is not your turn: your hero is lost for this match");
        EXPECT_MIRRORS_AGREE(d.views, d.m);
    }
}

TEST(MatchFlowTest, SurrenderEndsTheMatchAtOnceForTheOtherPlayer) {
    Duel d;
    d.bids(100, 100);
    d.play(d.mover());
    // A surrenders after the opener's first play, whoever opened; B wins the bank of 2 × 100 =
    // 200.
    d.m.surrender(0, ++d.now);
    d.step();
    EXPECT_THAT(names(d.out.packets[1]), ElementsAre("Chat", "GameFinished"));
    EXPECT_EQ(all_of<packet::Chat>(d.out.packets[1]).at(0).message.text, "Ann surrendered");
    ASSERT_TRUE(d.m.outcome());
    EXPECT_EQ(d.m.outcome()->winner, Seat{1});
    EXPECT_EQ(d.m.outcome()->reason, EndReason::Surrender);
    EXPECT_EQ(d.m.outcome()->gold, (std::array<int64_t, 2>{0, 200}));
    // Alongside the packets the engine raises a Finished event naming the winner.
    EXPECT_EQ(std::get<event::Finished>(d.out.events.at(0)).outcome.winner, Seat{1});
    // Rewards filled in for seat 1 after the end appear in that seat's last GameFinished packet.
    ASSERT_TRUE(fill_rewards(d.out, 1, 16, {{common::model::CraftItem{"IronOre", {1}, {}}, 2}}));
    const auto finished = std::get<packet::GameFinished>(d.out.packets[1].back().base()).msg;
    EXPECT_EQ(finished.rating_change, 16);
    EXPECT_EQ(finished.items.size(), 1u);
}

TEST(MatchFlowTest, ChatIsEchoedToBothCleanedAndRateLimited) {
    Duel d;
    d.bids(10, 10);
    // A control byte inside the text is dropped before the line is echoed.
    d.m.chat(0, kMatch, "hello\x01 there", d.now);
    d.step();
    for (Seat seat : {Seat{0}, Seat{1}}) {
        const auto line = all_of<packet::Chat>(d.out.packets[seat]).at(0);
        EXPECT_EQ(line.game, kMatch);
        EXPECT_EQ(line.message.pid, A);  // the sender, whatever a client claims
        // The timestamp is the server time of the call.
        EXPECT_EQ(line.message.ts, d.now);
        EXPECT_EQ(line.message.text, "hello there");
    }
    struct Case {
        const char* name;
        std::string text;
        const char* refusal;
    };
    // Invalid UTF-8 and a text of 201 characters are refused with a title to the sender only.
    const Case refused[] = {
        {"not UTF-8", "caf\xc3", "That message is not valid text"},
        {"too long", std::string(201, 'x'), "That message is too long"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        d.m.chat(0, kMatch, c.text, d.now);
        d.step();
        EXPECT_TRUE(d.out.packets[1].empty());
        EXPECT_EQ(std::get<packet::ServerTitleMessage>(d.out.packets[0].at(0).base()).text, c.refusal);
    }
    d.m.chat(0, kMatch, "\x02\x03", d.now);  // nothing left to show
    // A text made only of control bytes yields no output for either seat.
    EXPECT_TRUE(d.step().empty());
    for (int i = 0; i < 4; ++i) d.m.chat(0, kMatch, "spam", d.now);  // the burst of five, with the first line
    // All four go out, so the refused lines above and the empty one were not counted against the
    // burst.
    EXPECT_EQ(all_of<packet::Chat>(d.step().packets[1]).size(), 4u);
    d.m.chat(0, kMatch, "one more", d.now);
    // A sixth line at the same instant gets only a title back.
    EXPECT_EQ(names(d.step().packets[0]), std::vector<std::string>{"ServerTitleMessage"});
    // One second later the sender may speak again.
    d.m.chat(0, kMatch, "a second later", d.now + 1000);
    EXPECT_EQ(all_of<packet::Chat>(d.step().packets[1]).size(), 1u);
}

TEST(MatchFlowTest, APlayerWhoComesBackIsRebuiltFromTheMatch) {
    std::vector<std::string> deck(31, "Plain");
    deck.push_back("Sage");
    Duel d(1000, 1000, deck, std::vector<std::string>(32, "Brute"));
    // Round 1 runs as in the passes test, so B wins it and opens round 2.
    d.bids(10, 20);
    d.play(0);
    d.play(1);
    d.pass(0);
    d.play(1);
    d.pass(1);
    d.time_out();  // round 2
    d.play(1);
    // A leaves after B's first play of round 2.
    d.m.player_gone(0, ++d.now);
    EXPECT_EQ(all_of<packet::Chat>(d.step().packets[1]).at(0).message.text, "Ann left; their moves will time out");
    d.play(0);  // still A's match: the engine does not stop for a missing player
    d.m.player_back(0, ++d.now);
    EXPECT_EQ(all_of<packet::Chat>(d.step().packets[1]).at(0).message.text, "Ann is back");

    PlayerView fresh(A);
    // A fresh mirror built only from the rejoin packets must hold A's whole view, including past
    // round results and the round number.
    for (const Packet& p : d.m.rejoin_packets(0, d.now)) fresh.apply(p);
    EXPECT_EQ(mirror_differences(fresh, d.m, 0), std::vector<std::string>{});
    EXPECT_EQ(fresh.round_results, d.views[0].round_results);
    EXPECT_EQ(fresh.round, 2u);
    // And it keeps up with what follows.
    d.play(d.mover());
    for (const Packet& p : d.out.packets[0]) fresh.apply(p);
    EXPECT_EQ(mirror_differences(fresh, d.m, 0), std::vector<std::string>{});
}

TEST(MatchFlowTest, AwayTimeAddsUpOverTheMatchAndMoreThanTheLimitLoses) {
    Rules rules;
    rules.move_ms = 10'000'000;  // no time-out comes in between
    Duel d(1000, 1000, std::vector<std::string>(32, "Plain"), std::vector<std::string>(32, "Brute"), make_book(),
           rules);
    d.bids(10, 20);
    d.m.player_gone(0, d.now);
    // First absence: 70 s.
    d.m.player_back(0, d.now + 70'000);
    d.now += 100'000;
    // The second absence starts 30 s after A came back.
    d.m.player_gone(0, d.now);
    d.step();
    // 70 s before, 50 s now: exactly the allowance is not more than it.
    EXPECT_EQ(d.m.next_deadline(), d.now + 50'001);
    // At 50,000 ms the total away time is 70 + 50 = 120 s, exactly the allowance, which does not
    // lose; one millisecond more does.
    d.m.advance(d.now + 50'000);
    EXPECT_FALSE(d.m.finished());
    d.m.advance(d.now + 50'001);
    ASSERT_TRUE(d.m.finished());
    EXPECT_EQ(d.m.outcome()->winner, Seat{1});
    EXPECT_EQ(d.m.outcome()->reason, EndReason::Away);
    // The end's output is taken only now, after finished() was checked.
    d.step();
    EXPECT_EQ(all_of<packet::Chat>(d.out.packets[1]).at(0).message.text, "Ann was away too long");
    EXPECT_EQ(all_of<packet::GameFinished>(d.out.packets[1]).at(0).msg.winner->id, B);
}

TEST(MatchFlowTest, AwayTimeStopsCountingWhenThePlayerIsBack) {
    Rules rules;
    rules.move_ms = 10'000'000;
    Duel d(1000, 1000, std::vector<std::string>(32, "Plain"), std::vector<std::string>(32, "Brute"), make_book(),
           rules);
    d.bids(10, 20);
    // Back before the limit, the clock of the away time stops: B's turn goes on as usual.
    d.m.player_gone(0, d.now);
    // 119 s away stays under the allowance, and the away clock stops once A is back, so 200 s
    // later nothing has ended.
    d.m.player_back(0, d.now + 119'000);
    d.m.advance(d.now + 200'000);
    EXPECT_FALSE(d.m.finished());
    // With no away clock running, the next deadline is the move deadline again.
    EXPECT_EQ(d.m.next_deadline(), d.m.state().deadline);
}

TEST(MatchFlowTest, APlayerBackDuringTheBidsGetsTheBidTimeLeftAndTheOpponentsBid) {
    Duel d;
    // B bids 50, and A leaves 1 ms later.
    d.m.bid(1, kMatch, 50, d.now);
    d.m.player_gone(0, d.now + 1);
    d.step();
    d.m.player_back(0, d.now + 7'500);
    d.step();
    // Rejoining 7.5 s into the 20 s window resends GameFound and B's bid.
    const std::vector<Packet> replay = d.m.rejoin_packets(0, d.now + 7'500);
    EXPECT_THAT(names(replay), ElementsAre("GameFound", "GameEnemyPlacedBid"));
    EXPECT_EQ(all_of<packet::GameFound>(replay).at(0).msg.bid_timeout, 13) << "12.5 s left, rounded up";

    PlayerView fresh(A);
    for (const Packet& p : replay) fresh.apply(p);
    // A bids within the window, and the mirror built from the replay must still agree with the
    // server.
    d.m.bid(0, kMatch, 10, d.now + 8'000);
    for (const Packet& p : d.step().packets[0]) fresh.apply(p);
    EXPECT_EQ(mirror_differences(fresh, d.m, 0), std::vector<std::string>{});
}

}  // namespace
}  // namespace server::duel::testing
