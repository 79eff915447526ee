// Thousands of seeded matches between random players who decide from their
// own client mirrors, with the shipped content: after every input both mirrors
// agree with the engine and report no problem, cards are conserved, the bank
// follows the bids and the bank multipliers, every match ends, and replaying
// a seed with its inputs gives the same bytes (and, silently, the same game).
#include "duel_fixture.h"
#include "random_player.h"

#include "protocol/compact/codec.h"

#include <fmt/format.h>

namespace server::duel::testing {
namespace {

namespace packet = common::protocol::packet;
namespace incoming = common::protocol::incoming;
namespace mut = common::protocol::mutation;

#ifdef NDEBUG
// Each seed from 1 to kMatches drives one whole match in the first test, so this count sets its
// running time.
constexpr uint64_t kMatches = 2000;
#else
constexpr uint64_t kMatches = 150;  // a sanitizer build is many times slower
#endif

// One recorded input. kind picks which Match method apply() calls, and only the fields that method
// reads matter. RandomMatch::input overwrites now before recording, so a replay feeds the engine
// the same clock.
struct Input {
    enum class Kind { Bid, Play, Pass, Surrender, Chat, Advance, Gone, Back } kind;
    Seat seat = 0;
    int64_t now = 0;
    int64_t amount = 0;
    // Only Play reads card, so this default is never sent to the engine. Likewise, amount is read
    // only by Bid and text only by Chat.
    IncomingCard card = incoming::PenaltyCard{};
    std::string text = {};
};

// Dispatches one input to its Match method with the match's own id. The live run and both replays
// in the test use it, so they feed the engine identical calls.
void apply(Match& m, const Input& in) {
    const Id& id = m.state().match_id;
    switch (in.kind) {
    case Input::Kind::Bid: m.bid(in.seat, id, in.amount, in.now); break;
    case Input::Kind::Play: m.play(in.seat, id, in.card, in.now); break;
    case Input::Kind::Pass: m.pass(in.seat, id, in.now); break;
    case Input::Kind::Surrender: m.surrender(in.seat, in.now); break;
    case Input::Kind::Chat: m.chat(in.seat, id, in.text, in.now); break;
    case Input::Kind::Advance: m.advance(in.now); break;
    case Input::Kind::Gone: m.player_gone(in.seat, in.now); break;
    case Input::Kind::Back: m.player_back(in.seat, in.now); break;
    }
}

// Encodes each packet per seat with the compact codec and appends the bytes in arrival order. The
// replay check compares these concatenations, so a change in packet order or content within a seat
// fails it.
void append_bytes(std::array<std::vector<uint8_t>, 2>& bytes, const Output& out) {
    for (Seat seat : {Seat{0}, Seat{1}})
        for (const Packet& p : out.packets[seat]) {
            auto b = common::protocol::compact::encode(p);
            bytes[seat].insert(bytes[seat].end(), b.begin(), b.end());
        }
}

// Every factor a bank may be multiplied by with the shipped content.
std::vector<float> bank_factors() {
    // Each shipped card is tried at every rarity, keeping the factor of any MultiplyBank effect
    // its rarity-scaled effect has; round abilities add their multipliers. Duplicates stay, since
    // check_bank only asks whether any factor matches.
    std::vector<float> out;
    for (const Card& c : shipped_catalogue().cards) {
        // A copy, so changing its rarity leaves the catalogue untouched.
        Card scaled = c;
        for (Rarity r : common::model::kAllRarities) {
            scaled.rarity = r;
            if (auto e = scaled.effect_with_rarity())
                if (auto* m = std::get_if<fx::MultiplyBank>(&e->base())) out.push_back(m->factor);
        }
    }
    for (const RoundAbility& a : shipped_catalogue().round_abilities)
        if (auto* m = std::get_if<ab::MultiplyBank>(&a.base())) out.push_back(m->multiplier);
    return out;
}

// Counts SpawnCard and DestroyCard mutations as seat 0 receives them, filled by take().
// conservation compares the engine's own card flags with these counts.
struct Tally {
    int spawns = 0, destroys = 0;
};

// Cards never vanish: each lies in the one place its zone names, and only
// spawns add cards and destroys take them out of play.
std::vector<std::string> conservation(const Match& m, const Tally& t) {
    // For each card index: a card in Deck, Hand or Row must appear exactly once across all six
    // lists, in its owner's list for that zone. A card in any other zone must appear in none.
    std::vector<std::string> problems;
    const MatchState& s = m.state();
    int spawned = 0, destroyed = 0, heroes = 0;
    for (size_t c = 0; c < s.cards.size(); ++c) {
        const CardState& cs = s.cards[c];
        spawned += cs.spawned;
        destroyed += cs.zone == Zone::Destroyed;
        const Side& side = s.side(cs.owner);
        int places = 0;
        for (Seat seat : {Seat{0}, Seat{1}})
            for (const auto* list : {&s.side(seat).deck, &s.side(seat).hand, &s.side(seat).row})
                places += static_cast<int>(std::count(list->begin(), list->end(), c));
        const auto* own = cs.zone == Zone::Deck   ? &side.deck
                          : cs.zone == Zone::Hand ? &side.hand
                          : cs.zone == Zone::Row  ? &side.row
                                                  : nullptr;
        const bool in_own = own && std::count(own->begin(), own->end(), c) == 1;
        // Example: a Hand card also left in its owner's deck list has places 2, and is reported
        // even though in_own holds.
        if (own ? (!in_own || places != 1) : places != 0)
            problems.push_back(fmt::format("card {} in zone {} is listed {} times", c, int(cs.zone), places));
        // A HeroSlot card must be the one its owner's hero slot points at.
        if (cs.zone == Zone::HeroSlot && side.hero != c) problems.push_back("a hero outside its slot");
    }
    for (const Side& side : s.sides) heroes += side.hero_state == HeroState::Played;
    // random_deck gives each player 32 cards, so a match starts with 64 entries and only spawned
    // cards add more; 3 spawned cards mean 67 entries.
    if (s.cards.size() != 64u + spawned) problems.push_back("a deck card vanished");
    // Each side with a played hero is taken off the seen spawns. Example: 5 SpawnCard mutations
    // with one hero played must match 4 cards flagged spawned.
    if (spawned != t.spawns - heroes)
        problems.push_back(fmt::format("{} spawned, {} spawns seen", spawned, t.spawns - heroes));
    if (destroyed != t.destroys) problems.push_back(fmt::format("{} destroyed, {} seen", destroyed, t.destroys));
    return problems;
}

// One seeded match with its two client mirrors. Every input goes through input(), which stamps the
// clock, records the input, applies it and takes the output, so inputs and bytes together can be
// replayed. Any broken check appends to failures, which stops the test's loop.
struct RandomMatch {
    uint64_t seed;
    MatchSetup setup;
    Match m;
    // Indexed by seat: seat 0 is Ann and seat 1 is Bob, as random_setup orders the players.
    std::array<PlayerView, 2> views{PlayerView(Id::of("Ann")), PlayerView(Id::of("Bob"))};
    // Drives the players' choices and is seeded differently from random_setup's generator, which
    // picks the decks.
    Rng rng;
    // Starting clock in milliseconds, equal to the time the Match is constructed with.
    int64_t now = 1'700'000'000'000;
    std::vector<Input> inputs;
    std::array<std::vector<uint8_t>, 2> bytes;
    Tally tally;
    // Last bank check_bank saw, set from GameStarted and updated at each NewBank; the test
    // compares it with the outcome's bank.
    int64_t bank_seen = 0;
    std::vector<std::string> failures;

    explicit RandomMatch(uint64_t s)
        : seed(s), setup(random_setup(shipped_catalogue(), s)), m(shipped_book(), setup, 1'700'000'000'000),
          rng(s ^ 0xabcdef) {
        // Takes whatever the new match queued before any input. The replay in the test takes a
        // fresh match's output first in the same way, so the byte streams line up.
        take();
    }

    // Drains the match output once: bytes go to the replay record, the bank and tallies read seat
    // 0's packets only, and feed updates both mirrors.
    void take() {
        Output out = m.take_output();
        append_bytes(bytes, out);
        check_bank(out.packets[0]);
        feed(views, out);
        for (const Packet& p : out.packets[0])
            if (const auto* list = std::get_if<packet::GameStateMutation>(&p.base()))
                for (const auto& mu : list->mutations) {
                    tally.spawns += std::holds_alternative<mut::SpawnCard>(mu.base());
                    tally.destroys += std::holds_alternative<mut::DestroyCard>(mu.base());
                }
    }

    // GameStarted must carry twice the lower bid, with a missing bid counting as 10: bids 50 and
    // none give 20. Each NewBank must equal the previous bank times some known factor, rounded and
    // capped at 1,000,000. From 20 with only factor 2 known, only 40 passes.
    void check_bank(const std::vector<Packet>& packets) {
        // Static, so the catalogue is scanned once for all matches.
        static const std::vector<float> factors = bank_factors();
        for (const Packet& p : packets) {
            if (const auto* started = std::get_if<packet::GameStarted>(&p.base())) {
                const int64_t low = std::min(m.state().side(0).bid.value_or(10), m.state().side(1).bid.value_or(10));
                if (started->msg.bank != 2 * low) failures.push_back("the bank is not twice the lower bid");
                bank_seen = started->msg.bank;
            }
            const auto* list = std::get_if<packet::GameStateMutation>(&p.base());
            if (!list) continue;
            for (const auto& mu : list->mutations) {
                const auto* nb = std::get_if<mut::NewBank>(&mu.base());
                if (!nb) continue;
                const bool explained = std::any_of(factors.begin(), factors.end(), [&](float f) {
                    return nb->bank == std::min<int64_t>(1'000'000, std::llround(double(bank_seen) * double(f)));
                });
                if (!explained)
                    failures.push_back(fmt::format("bank {} -> {} by no known factor", bank_seen, nb->bank));
                bank_seen = nb->bank;
            }
        }
    }

    // The clock is stamped here rather than by the caller, so each recorded input carries the time
    // it was applied at.
    void input(Input in) {
        in.now = now;
        inputs.push_back(in);
        apply(m, in);
        take();
    }

    Id random_card_of(Seat seat) {
        const auto& hand = m.state().side(seat).hand;
        // An empty hand still yields an id, so illegal() always sends a play.
        if (hand.empty()) return Id::of("nothing");
        return m.card_id(hand[rng.below(static_cast<uint32_t>(hand.size()))]);
    }

    // Each seat bids a valid amount 7 times in 10, bids 30 once in 10, or stays silent. The clock
    // then jumps to the bid deadline, and one Advance closes the bidding.
    void bid_phase() {
        for (Seat seat : {Seat{0}, Seat{1}}) {
            const uint32_t r = rng.below(10);
            if (r < 7)
                input({Input::Kind::Bid, seat, 0, kValidBids[rng.below(kValidBids.size())]});
            else if (r < 8)
                input({Input::Kind::Bid, seat, 0, 30});
        }
        now = *m.next_deadline();
        input({Input::Kind::Advance});
    }

    // A refused input must leave the match as it was.
    void illegal() {
        // Three inputs are tried: the waiting seat plays, the mover plays a card from the other
        // seat's hand, or the waiting seat passes. Position equality before and after is the
        // check.
        const Position before = m.position();
        const Seat mover = m.state().mover;
        switch (rng.below(3)) {
        case 0: input({Input::Kind::Play, other(mover), 0, 0, incoming::Card{random_card_of(other(mover))}}); break;
        case 1: input({Input::Kind::Play, mover, 0, 0, incoming::Card{random_card_of(other(mover))}}); break;
        default: input({Input::Kind::Pass, other(mover)}); break;
        }
        if (!(m.position() == before)) failures.push_back("a refused input changed the match");
    }

    // Choices come from the seat's mirror, not the engine: each hand card it shows plus its hero
    // if it has one. The seat passes one time in six or when there is no choice. sent() records
    // the play in the mirror before the engine's answer arrives.
    void move(Seat seat) {
        const PlayerView& v = views[seat];
        std::vector<IncomingCard> choices;
        for (const ViewCard& c : v.local().hand) choices.push_back(incoming::Card{c.id});
        if (v.local().hero) choices.push_back(incoming::HeroCard{v.local().hero->id});
        if (choices.empty() || rng.below(6) == 0) return input({Input::Kind::Pass, seat});
        const IncomingCard card = choices[rng.below(static_cast<uint32_t>(choices.size()))];
        views[seat].sent(packet::GamePlayCard{m.state().match_id, card});
        input({Input::Kind::Play, seat, 0, 0, card});
    }

    // Moves the clock 1 to 2000 ms, then either bids, or closes a finished round or passed
    // deadline with an Advance no earlier than the deadline. Otherwise r in 0..199 picks: 0-5
    // idle, 6-13 illegal, 14-17 chat, 18-19 leave or return, 20 surrender one time in four. Any
    // other value, including 20 without the surrender, makes the seat whose mirror shows its turn
    // move.
    void step() {
        now += 1 + rng.below(2000);
        const MatchState& s = m.state();
        if (s.phase == Phase::Bidding) return bid_phase();
        if (s.phase == Phase::RoundOver || now >= *m.next_deadline()) {
            now = std::max(now, *m.next_deadline());
            return input({Input::Kind::Advance});
        }
        const uint32_t r = rng.below(200);
        if (r < 6) {
            now = *m.next_deadline();  // the mover idles
            input({Input::Kind::Advance});
        } else if (r < 14) {
            illegal();
        } else if (r < 18) {
            input({Input::Kind::Chat, static_cast<Seat>(rng.below(2)), 0, 0, {}, "well played"});
        } else if (r < 20) {
            const Seat seat = static_cast<Seat>(rng.below(2));
            input({m.state().side(seat).present ? Input::Kind::Gone : Input::Kind::Back, seat});
        } else if (r == 20 && rng.below(4) == 0) {
            input({Input::Kind::Surrender, static_cast<Seat>(rng.below(2))});
        } else {
            for (Seat seat : {Seat{0}, Seat{1}})
                if (views[seat].my_turn()) return move(seat);
            // While the match runs some seat must be to move, so a step where neither mirror shows
            // a turn is a failure.
            failures.push_back("no mirror shows a turn while the match runs");
        }
    }

    // After every step, each mirror is compared with the engine from its own seat, and
    // conservation is checked.
    void check() {
        for (Seat seat : {Seat{0}, Seat{1}})
            for (std::string& d : mirror_differences(views[seat], m, seat))
                failures.push_back(fmt::format("seat {}: {}", seat, std::move(d)));
        for (std::string& p : conservation(m, tally)) failures.push_back(std::move(p));
    }
};

// Each seed runs to its end or 5000 steps, stopping at the first failure. The outcome's gold and
// bank are then checked, and the recorded inputs are replayed twice: with packets for byte
// equality, and in Silent mode for the same result and history.
TEST(RandomMatchesTest, MirrorsAgreeCardsAreConservedAndEveryMatchEnds) {
    std::array<int, 4> reasons{};
    for (uint64_t seed = 1; seed <= kMatches; ++seed) {
        RandomMatch r(seed);
        int steps = 0;
        while (!r.m.finished() && r.failures.empty() && steps++ < 5000) {
            r.step();
            r.check();
        }
        ASSERT_EQ(r.failures, std::vector<std::string>{})
            << "seed " << seed << " after " << r.inputs.size() << " inputs";
        ASSERT_TRUE(r.m.finished()) << "seed " << seed;
        const Outcome& o = *r.m.outcome();
        // reasons counts outcomes per EndReason value; the array has room for four.
        ++reasons[static_cast<size_t>(o.reason)];
        // The winner's gold equals the whole bank. With no winner, each player gets the stake
        // back, except for a NoGold end.
        if (o.winner) {
            EXPECT_EQ(o.gold[*o.winner], o.bank);
        } else if (o.reason != EndReason::NoGold) {
            EXPECT_EQ(o.gold, (std::array<int64_t, 2>{o.stake, o.stake}));
        }
        EXPECT_EQ(o.bank, r.bank_seen) << "seed " << seed;

        // The same seed and inputs give the same bytes...
        Match again(shipped_book(), r.setup, 1'700'000'000'000);
        // Same setup and construction time, and the initial output is taken before the first
        // input, as RandomMatch did.
        std::array<std::vector<uint8_t>, 2> bytes;
        append_bytes(bytes, again.take_output());
        for (const Input& in : r.inputs) {
            apply(again, in);
            append_bytes(bytes, again.take_output());
        }
        ASSERT_EQ(bytes, r.bytes) << "seed " << seed;
        // ... and, without packets, the same game.
        Match silent(shipped_book(), r.setup, 1'700'000'000'000, Mode::Silent);
        for (const Input& in : r.inputs) apply(silent, in);
        ASSERT_TRUE(silent.outcome()) << "seed " << seed;
        EXPECT_EQ(silent.outcome()->result, o.result) << "seed " << seed;
        EXPECT_EQ(silent.state().history, r.m.state().history) << "seed " << seed;
        // Silent mode queues no packets for seat 0.
        EXPECT_TRUE(silent.take_output().packets[0].empty());
    }
    // The random players reach every way a match ends except the gold check.
    EXPECT_GT(reasons[static_cast<size_t>(EndReason::Rounds)], 0);
    EXPECT_GT(reasons[static_cast<size_t>(EndReason::Surrender)], 0);
    EXPECT_GT(reasons[static_cast<size_t>(EndReason::TimeOuts)], 0);
}

TEST(RandomMatchesTest, APositionCarriesAMatchOverIntact) {
    // Midway through random matches, a match rebuilt from its position, and one
    // rebuilt from a mirror plus the true hidden cards, hold the same position.
    for (uint64_t seed = 1; seed <= 50; ++seed) {
        RandomMatch r(seed);
        while (!r.m.finished() && r.m.state().turn < 8) r.step();
        if (r.m.state().phase != Phase::Playing) continue;
        const Position p = r.m.position();
        // The copy gets the live clock, so its deadlines come from the same time.
        Match copy = Match::from_position(shipped_book(), p, seed, r.now);
        EXPECT_EQ(copy.position(), p) << "seed " << seed;
        EXPECT_EQ(copy.score(0), r.m.score(0));
        EXPECT_EQ(copy.score(1), r.m.score(1));

        const Seat me = 0;
        // The guess supplies what seat 0's mirror cannot know: the true faces of seat 1's hand and
        // deck cards, and seat 1's hero while still in its slot.
        Guess guess;
        for (CardIx c : r.m.state().side(1).hand) guess.hidden[r.m.card_id(c)] = r.m.card(c);
        for (CardIx c : r.m.state().side(1).deck) guess.hidden[r.m.card_id(c)] = r.m.card(c);
        if (r.m.state().side(1).hero_state == HeroState::InSlot)
            guess.enemy_hero =
                PositionCard{r.m.card_id(*r.m.state().side(1).hero), r.m.card(*r.m.state().side(1).hero)};
        Position seen = r.views[me].position(me, guess);
        Position truth = p;
        // The mirror knows decks as sets, and not the counts nobody was shown.
        for (Position* q : {&seen, &truth}) {
            for (SidePosition& side : q->sides) {
                std::sort(side.deck.begin(), side.deck.end(), [](auto& a, auto& b) { return a.id < b.id; });
                std::sort(side.hand.begin(), side.hand.end(), [](auto& a, auto& b) { return a.id < b.id; });
                // Both positions also drop what the mirror cannot rebuild: timeouts, any hero
                // state other than InSlot, the stake, plays this round and history.
                side.timeouts = 0;
                if (side.hero_state != HeroState::InSlot) side.hero_state = HeroState::None;
            }
            q->stake = 0;
            q->plays_this_round = 0;
            q->history.clear();
        }
        EXPECT_EQ(seen, truth) << "seed " << seed;
    }
}

}  // namespace
}  // namespace server::duel::testing
