/*
 * Runs whole bot-against-bot matches with the duel engine as referee. The shipped content is
 * loaded once into function-local statics and shared by every match. random_deck deals decks from
 * the listed cards. play_bot_match builds a match from two contenders, then loops: each bot with a
 * pending bid or move acts, its packet goes to the match, and the match's output is handed back to
 * each bot by seat. When neither bot can act, the match clock jumps to the next deadline.
 * Refusals, view problems, per-round lines, timings and the outcome are gathered into the report.
 */
#include "bot_match.h"

#include <fmt/format.h>

namespace server::bots::testing {

namespace packet = common::protocol::packet;
namespace incoming = common::protocol::incoming;

const content::Catalogue& shipped_catalogue() {
    // Loaded on the first call and kept for the process; every later call returns the same object.
    static const content::Catalogue catalogue = content::load_catalogue(
        std::string(SERVER_ASSETS_DIR) + "/catalogue.json", std::string(SERVER_ASSETS_DIR) + "/round_abilities.json");
    return catalogue;
}

const std::shared_ptr<const duel::CardBook>& shipped_book() {
    // Built from the cached catalogue on the first call, so every bot and match shares one book.
    static const std::shared_ptr<const duel::CardBook> book = duel::CardBook::from_catalogue(shipped_catalogue());
    return book;
}

std::vector<Card> random_deck(const content::Catalogue& catalogue, Rarity rarity, duel::Rng& rng, bool hero) {
    std::vector<const Card*> plain, heroes;
    for (const Card& c : catalogue.cards) {
        // Unlisted cards and the penalty type are never dealt; every other card goes to exactly
        // one of the two pools.
        if (!c.listed || c.ty == common::model::kPenaltyCardType) continue;
        (c.kinds.contains(common::model::CardKind::Hero) ? heroes : plain).push_back(&c);
    }
    std::vector<Card> deck;
    for (size_t i = 0; i < content::kDeckSize; ++i) {
        // Each of the kDeckSize slots draws from the plain pool with replacement, so a deck may
        // repeat a type; the copy's rarity is then overwritten with the deck's.
        deck.push_back(*plain[rng.below(static_cast<uint32_t>(plain.size()))]);
        deck.back().rarity = rarity;
    }
    if (hero && !heroes.empty()) {
        // One random slot is overwritten by a random hero. The hero copy keeps its catalogue
        // rarity until the loop below sets it.
        deck[rng.below(static_cast<uint32_t>(deck.size()))] = *heroes[rng.below(static_cast<uint32_t>(heroes.size()))];
        // Heroes ignore rarity; the deal still marks them with the deck's.
        for (Card& c : deck)
            if (c.kinds.contains(common::model::CardKind::Hero)) c.rarity = rarity;
    }
    return deck;
}

namespace {

// Hands a bot's packet to the match as its seat's input.
void submit(duel::Match& match, duel::Seat seat, const Packet& p, int64_t now) {
    // Only bids, card plays and passes reach the match; any other packet kind is dropped.
    if (const auto* bid = std::get_if<packet::GamePlayerPlaceBid>(&p.base()))
        match.bid(seat, bid->msg.id, bid->msg.bid, now);
    else if (const auto* play = std::get_if<packet::GamePlayCard>(&p.base()))
        match.play(seat, play->game, play->card, now);
    else if (const auto* pass = std::get_if<packet::GamePlayPass>(&p.base()))
        match.pass(seat, pass->game, now);
}

}  // namespace

BotMatchReport play_bot_match(std::array<Contender, 2> contenders, uint64_t match_seed,
                              const std::function<int64_t()>& clock_ns) {
    BotMatchReport report;
    const auto& book = shipped_book();
    duel::MatchSetup setup;
    // The id is derived from the seed, e.g. seed 40 gives "bots-40", so runs with the same seed
    // share a match id.
    setup.match_id = Id::of(fmt::format("bots-{}", match_seed));
    setup.seed = match_seed;
    std::vector<Bot> bots;
    for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}}) {
        Contender& c = contenders[seat];
        const Id id = bot_id(c.level, seat);
        setup.players[seat].profile = bot_profile(c.level, id);
        // The deck is moved out, so afterwards only the contender's level, seed, budget and
        // think_ms are read.
        setup.players[seat].deck = std::move(c.deck);
        bots.emplace_back(c.level, id, c.seed, book);
    }
    // The match clock starts at a fixed value. It moves only by the steps and deadlines below, so
    // a run depends on the seeds and not on clock_ns.
    int64_t now = 1'700'000'000'000;
    duel::Match match(book, std::move(setup), now);

    // Card plays per seat within the current round; reset at each round end.
    std::array<int, 2> plays{};
    auto deliver = [&] {
        duel::Output out = match.take_output();
        // Round ends are read from seat 0's packets alone, so each round is recorded once.
        for (const Packet& p : out.packets[0]) {
            if (const auto* end = std::get_if<packet::GameRoundEnd>(&p.base())) {
                std::string line = fmt::format("{}/{} plays, ", plays[0], plays[1]);
                if (const auto* w = std::get_if<common::model::result::Winner>(&end->result.base()))
                    line += fmt::format("seat {} wins {}-{}", w->winner == bots[0].id() ? 0 : 1, w->winner_score,
                                        w->other_score);
                else
                    line += "draw";
                report.rounds.push_back(std::move(line));
                plays = {};
            }
        }
        for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}}) {
            for (const Packet& p : out.packets[seat]) {
                // A title message to a seat counts as the referee refusing that seat's input. The
                // bot still receives it, like any other packet.
                if (const auto* title = std::get_if<packet::ServerTitleMessage>(&p.base()))
                    report.faults.push_back(fmt::format("seat {} refused: {}", seat, title->text));
                bots[seat].receive(p);
            }
        }
    };
    // Hands over the opening packets, so the bots learn they have a bid pending.
    deliver();
    while (!match.finished()) {
        bool acted = false;
        for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}}) {
            // Seat 0 acts before seat 1, and output is delivered after each act, so seat 1 sees
            // seat 0's move before it decides.
            if (bots[seat].pending() == Pending::None) continue;
            // Read before acting, because the timing and counts below apply only to moves, not
            // bids.
            const bool move = bots[seat].pending() == Pending::Move;
            const int64_t start = clock_ns();
            const Contender& c = contenders[seat];
            std::optional<Packet> p =
                bots[seat].act(c.think_ms > 0 ? Budget::until(start + c.think_ms * 1'000'000, clock_ns) : c.budget);
            if (move) {
                report.think_ns[seat].push_back(clock_ns() - start);
                ++report.moves;
                // Passes count as moves but not as plays.
                if (p && std::holds_alternative<packet::GamePlayCard>(p->base())) ++plays[seat];
            }
            // Every act advances the match clock by 10, even when nothing is sent, so successive
            // inputs carry rising times.
            now += 10;
            if (p) {
                report.sent[seat].push_back(*p);
                submit(match, seat, *p, now);
            }
            deliver();
            acted = true;
        }
        if (!acted) {
            // Nobody is to act: the pause between rounds, or a bot that failed to move.
            if (!match.next_deadline()) break;
            // Being in the Playing phase with nobody pending means the mover let its turn lapse,
            // so it is recorded as a fault.
            if (match.state().phase == duel::Phase::Playing)
                report.faults.push_back(fmt::format("seat {} did not move", match.state().mover));
            now = *match.next_deadline();
            // Jumping to the deadline lets the engine apply the time-out or start the next round;
            // the resulting packets are then delivered.
            match.advance(now);
            deliver();
        }
    }
    // Each bot's view is checked only once the loop is over.
    for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}})
        for (const std::string& problem : bots[seat].view().problems())
            report.faults.push_back(fmt::format("seat {} view: {}", seat, problem));
    // Without an outcome the report keeps no winner and the default reason.
    if (const auto& outcome = match.outcome()) {
        report.winner = outcome->winner;
        report.reason = outcome->reason;
    }
    return report;
}

}  // namespace server::bots::testing
