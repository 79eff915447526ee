/*
 * Routes players' match packets and runs the searches, pairing and bot matches behind them.
 * Searches are checked and queued or answered under mu_. A pairing pass, posted to the worker pool
 * by the timer, takes pairs from the queue and starts a RunningMatch for each; a bot request
 * starts one at once. Moves, bids, chat and surrenders become inputs handed to the player's match,
 * found through playing_. A match that ends calls over(), which drops it from playing_ and
 * matches_; lookups hold mu_ only to fetch the match and call it after releasing the lock.
 */
#include "match/match_service.h"

#include "game/admin_grants.h"
#include "log/log.h"
#include "log_targets.h"
#include "match/decks.h"
#include "util/clock.h"

#include "bots/profile.h"

#include <fmt/format.h>

#include <thread>

namespace server::match {

namespace {

namespace packet = common::protocol::packet;
using common::model::ServerMessageType;
using common::model::ServerSystemMessageKind;
using common::protocol::Packet;

// Merges the lambdas into one visitor for std::visit; the deduction guide lets Overloaded{...} be
// written without template arguments.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

Packet danger(std::string text) { return packet::ServerTitleMessage{ServerMessageType::Danger, std::move(text)}; }

// Sends a single packet to one connection by wrapping it in the vector that deliver() takes.
void answer(const std::shared_ptr<game::OnlinePlayer>& link, Packet p) {
    std::vector<Packet> packets;
    packets.push_back(std::move(p));
    link->deliver(std::move(packets), false);
}

}  // namespace

// Must name the same packet types that handle() acts on; the generic lambda answers false for
// every other type.
bool is_match_packet(const Packet& p) {
    return std::visit(
        Overloaded{
            [](const packet::GameRequest&) { return true; }, [](const packet::GameRandomRequest&) { return true; },
            [](const packet::GameBotRequest&) { return true; },
            [](const packet::GameRandomBotRequest&) { return true; },
            [](const packet::GameCancelSearch&) { return true; },
            [](const packet::GamePlayerPlaceBid&) { return true; }, [](const packet::GamePlayCard&) { return true; },
            [](const packet::GamePlayPass&) { return true; }, [](const packet::GameSurrender&) { return true; },
            [](const packet::Chat&) { return true; }, [](const auto&) { return false; }},
        p.base());
}

// bot_pool_ reads config_ in its initializer, which works because config_ is declared before
// bot_pool_; hardware_concurrency() may return 0, hence the floor of one thread.
MatchService::MatchService(const content::Catalogue& catalogue, store::PlayerStore& players, store::MatchStore& matches,
                           net::WorkerPool& pool, MatchConfig config)
    : catalogue_(catalogue), book_(duel::CardBook::from_catalogue(catalogue)), players_(players), store_(matches),
      pool_(pool), config_(std::move(config)),
      bot_pool_(config_.bot_threads ? config_.bot_threads : std::max(1u, std::thread::hardware_concurrency())),
      rng_(std::random_device{}()) {
    schedule_pairing();
}

// Timer callbacks capture this, so the timer and the bot threads are stopped here even when the
// owner never called stop().
MatchService::~MatchService() { stop(); }

void MatchService::stop() {
    timer_.stop();
    bot_pool_.shutdown();
}

void MatchService::return_stakes() {
    for (const auto& r : store_.return_stakes(game::GOLD_CAP))
        common::log::info(kTarget, "Match {} was cut short: {} gets the stake of {} back", r.match, r.pid, r.amount);
}

// ---- packets -------------------------------------------------------------------

void MatchService::handle(const std::string& pid, const std::shared_ptr<game::OnlinePlayer>& link, const Packet& p) {
    // Player only refers to pid and link for the length of this call, so each input below copies
    // the fields it needs out of the packet: a match runs it later on its own strand.
    const Player who{pid, link};
    std::visit(
        Overloaded{
            [&](const packet::GameRequest&) { search(who, SearchMode::BattleDeck); },
            [&](const packet::GameRandomRequest&) { search(who, SearchMode::RandomDeck); },
            [&](const packet::GameBotRequest& r) { search_bot(who, r.level, SearchMode::BattleDeck); },
            [&](const packet::GameRandomBotRequest& r) { search_bot(who, r.level, SearchMode::RandomDeck); },
            [&](const packet::GameCancelSearch&) { cancel_search(who); },
            [&](const packet::GamePlayerPlaceBid& b) {
                route(who, [m = b.msg](duel::Match& match, duel::Seat seat, int64_t now) {
                    match.bid(seat, m.id, m.bid, now);
                });
            },
            [&](const packet::GamePlayCard& c) {
                route(who,
                      [c](duel::Match& match, duel::Seat seat, int64_t now) { match.play(seat, c.game, c.card, now); });
            },
            [&](const packet::GamePlayPass& pass) {
                route(who, [id = pass.game](duel::Match& match, duel::Seat seat, int64_t now) {
                    match.pass(seat, id, now);
                });
            },
            [&](const packet::GameSurrender&) {
                route(who, [](duel::Match& match, duel::Seat seat, int64_t now) { match.surrender(seat, now); });
            },
            [&](const packet::Chat& chat) {
                // The author is whoever sent it, whatever the packet says.
                route(who, [id = chat.game, text = chat.message.text](
                               duel::Match& match, duel::Seat seat, int64_t now) { match.chat(seat, id, text, now); });
            },
            [](const auto&) {},
        },
        p.base());
}

// The search is dropped and the match fetched under mu_, but the match is told outside it, so no
// match code runs while mu_ is held; over() takes the same lock.
void MatchService::left(const std::string& pid, const std::shared_ptr<game::OnlinePlayer>& link) {
    std::shared_ptr<RunningMatch> match;
    {
        std::lock_guard lock(mu_);
        if (queue_.remove(pid, link.get())) common::log::info(kTarget, "{} left while searching", pid);
        if (auto it = playing_.find(pid); it != playing_.end()) match = it->second;
    }
    if (match) match->left(link);
}

void MatchService::joined(const std::string& pid, const std::shared_ptr<game::OnlinePlayer>& link) {
    std::shared_ptr<RunningMatch> match;
    {
        std::lock_guard lock(mu_);
        if (auto it = playing_.find(pid); it != playing_.end()) match = it->second;
    }
    if (match) match->rejoin(pid, link);
}

bool MatchService::inspect(std::string_view pid, const std::function<void(const duel::Match&, duel::Seat)>& look) {
    std::shared_ptr<RunningMatch> match;
    {
        std::lock_guard lock(mu_);
        if (auto it = playing_.find(pid); it != playing_.end()) match = it->second;
    }
    // False both when pid plays no match and when the match's own inspect() reports false.
    return match && match->inspect(std::string(pid), look);
}

bool MatchService::in_match(std::string_view pid) const {
    std::lock_guard lock(mu_);
    return playing_.find(pid) != playing_.end();
}

// ---- searches --------------------------------------------------------------------

std::optional<Packet> MatchService::refusal(const store::ProfileRow& profile, SearchMode mode) {
    // The deck is checked before the gold, so a player lacking both is told only that the deck is
    // invalid; random-deck searches skip the deck check since their deck is drawn when the match
    // starts.
    if (mode == SearchMode::BattleDeck && !battle_deck(players_.inventory(profile.id).deck, catalogue_))
        return packet::ServerSystemMessage{ServerSystemMessageKind::DeckInvalid};
    // The gold must cover the rules' default bid and the comparison is strict: with a default bid
    // of 50, 49 gold is refused and exactly 50 passes.
    if (profile.gold < config_.rules.default_bid)
        return packet::ServerSystemMessage{ServerSystemMessageKind::NoGoldForPvp};
    return std::nullopt;
}

// The checks every search passes, under the lock: not in a match, a profile,
// a deck and the gold the mode needs. A search replaces any earlier one,
// whether or not it is accepted. An accepted search is answered
// GameSearching; a refused one gets its reason and nullopt.
std::optional<store::ProfileRow> MatchService::admit(Player who, SearchMode mode) {
    if (playing_.contains(who.pid)) {
        common::log::info(kTarget, "{} searched while in a match", who.pid);
        answer(who.link, danger("You are already in a match"));
        return std::nullopt;
    }
    queue_.remove(who.pid);
    auto profile = players_.profile(who.pid);
    // A missing profile ends the search with no packet sent back.
    if (!profile) return std::nullopt;
    if (auto no = refusal(*profile, mode)) {
        // The reason logged comes from the packet's kind: anything other than DeckInvalid is
        // logged as lack of gold.
        common::log::info(kTarget, "{}: search refused: {}", who.pid,
                          std::get<packet::ServerSystemMessage>(no->base()).kind == ServerSystemMessageKind::DeckInvalid
                              ? "the battle deck does not hold 32 cards"
                              : "not enough gold");
        answer(who.link, std::move(*no));
        return std::nullopt;
    }
    answer(who.link, packet::GameSearching{});
    return profile;
}

void MatchService::search(Player who, SearchMode mode) {
    std::lock_guard lock(mu_);
    auto profile = admit(who, mode);
    if (!profile) return;
    // The entry records when the search began, on the same clock that pair() later receives as
    // now.
    queue_.add({who.pid, profile->rating, mode, common::now_ms(), who.link});
    common::log::info(kTarget, "{} searches ({}, rating {}); {} waiting", who.pid,
                      mode == SearchMode::BattleDeck ? "battle deck" : "random deck", profile->rating, queue_.size());
}

void MatchService::search_bot(Player who, common::model::Rarity level, SearchMode mode) {
    std::lock_guard lock(mu_);
    // A bot match needs no queue: once admitted, it starts within the same lock.
    if (auto profile = admit(who, mode)) start_bot_match(who, *profile, level, mode);
}

void MatchService::cancel_search(Player who) {
    std::lock_guard lock(mu_);
    // A cancel that crossed GameFound on the way changes nothing.
    if (queue_.remove(who.pid, who.link.get())) common::log::info(kTarget, "{} cancelled the search", who.pid);
}

void MatchService::schedule_pairing() {
    // The timer thread only posts the pass to the worker pool, so store reads and match setup
    // never hold up other timers.
    timer_.at(common::now_ms() + config_.pairing_interval_ms, [this] { pool_.post([this] { pair_queue(); }); });
}

void MatchService::pair_queue() {
    {
        std::lock_guard lock(mu_);
        // pair() hands back pairs already out of the queue; each start is guarded on its own, so
        // one that throws, such as a random deck from a catalogue with no listed card, does not
        // stop the rest.
        for (auto& [a, b] : queue_.pair(common::now_ms())) {
            try {
                start_match(a, b);
            } catch (const std::exception& e) {
                common::log::error(kTarget, "A match of {} and {} could not start: {}", a.pid, b.pid, e.what());
            }
        }
    }
    // Rescheduled after the lock is released and after every pair has been tried, so passes are
    // spaced one interval after each pass ends rather than on a fixed grid.
    schedule_pairing();
}

// ---- matches -----------------------------------------------------------------------

void MatchService::start_match(const Seeker& a, const Seeker& b) {
    const std::array<const Seeker*, 2> seekers = {&a, &b};
    // Seekers hold weak references; a connection closed while waiting locks to null and marks that
    // side not ready.
    std::array<std::shared_ptr<game::OnlinePlayer>, 2> links = {a.player.lock(), b.player.lock()};
    duel::MatchSetup setup;
    std::array<SeatPlayer, 2> seats;
    std::array<bool, 2> ready = {true, true};
    for (size_t i = 0; i < 2; ++i) {
        const Seeker& s = *seekers[i];
        auto profile = links[i] ? players_.profile(s.pid) : std::nullopt;
        if (!profile) {
            ready[i] = false;
            continue;
        }
        // The deck or the gold may have changed while they waited.
        if (auto no = refusal(*profile, s.mode)) {
            answer(links[i], std::move(*no));
            ready[i] = false;
            continue;
        }
        auto& player = setup.players[i];
        player.profile = {common::model::Id::of(profile->id),
                          profile->name,
                          profile->rating,
                          profile->games,
                          profile->wins,
                          profile->loses};
        player.gold = profile->gold;
        // The dereference relies on refusal() having just accepted this battle deck; random-deck
        // players here get Normal rarity, unlike in bot matches.
        player.deck = s.mode == SearchMode::BattleDeck ? *battle_deck(players_.inventory(s.pid).deck, catalogue_)
                                                       : random_deck(catalogue_, common::model::Rarity::Normal, rng_);
        seats[i] = {s.pid, profile->rating, links[i], std::nullopt, nullptr};  // a human: no bot
    }
    // Refused players were told why above; one whose connection or profile is gone is dropped
    // without a packet.
    if (!ready[0] || !ready[1]) {
        // Whoever is still fine waits on, their time in the queue kept.
        for (size_t i = 0; i < 2; ++i)
            if (ready[i]) queue_.add(*seekers[i]);
        return;
    }
    setup.match_id = fresh_match_id();
    setup.seed = rng_();
    setup.rules = config_.rules;
    const int64_t now = common::now_ms();
    common::log::info(kTarget, "Match {} (seed {}): {} ({}) against {} ({})", setup.match_id.text, setup.seed, a.pid,
                      a.rating, b.pid, b.rating);
    duel::Match engine(book_, setup, now);
    auto match = std::make_shared<RunningMatch>(env(), pool_, std::move(engine), std::move(seats), setup.seed);
    // Both players are registered in playing_ before start(), so moves sent as soon as the match
    // begins are routed to it rather than ignored.
    matches_.emplace(match->id(), match);
    playing_[a.pid] = match;
    playing_[b.pid] = match;
    match->start();
}

void MatchService::start_bot_match(Player who, const store::ProfileRow& profile, common::model::Rarity level,
                                   SearchMode mode) {
    using common::model::Rarity;
    // bot_serial_ grows under mu_, giving each bot a distinct id for the service's life.
    const auto bot_id = bots::bot_id(level, ++bot_serial_);
    bots::Bot bot(level, bot_id, rng_(), book_);
    duel::MatchSetup setup;
    setup.match_id = fresh_match_id();
    setup.seed = rng_();
    setup.rules = config_.rules;
    auto& human = setup.players[0];
    human.profile = {
        common::model::Id::of(profile.id), profile.name, profile.rating, profile.games, profile.wins, profile.loses};
    human.gold = profile.gold;
    // A random-deck human gets cards at the bot's level, the same rarity as the bot's own deck.
    human.deck = mode == SearchMode::BattleDeck ? *battle_deck(players_.inventory(profile.id).deck, catalogue_)
                                                : random_deck(catalogue_, level, rng_);
    setup.players[1].profile = bot.profile();
    setup.players[1].deck = random_deck(catalogue_, level, rng_);

    std::array<SeatPlayer, 2> seats;
    seats[0] = {profile.id, profile.rating, who.link, std::nullopt, nullptr};
    // The bot seat has no connection and carries the level; its rating comes from the level alone.
    seats[1] = {bot_id.text, bots::bot_rating(level), {}, level, nullptr};
    common::log::info(kTarget, "Match {} (seed {}): {} ({}) against {} ({})", setup.match_id.text, setup.seed,
                      profile.id, profile.rating, bot_id.text,
                      mode == SearchMode::BattleDeck ? "battle deck" : "random decks");
    duel::Match engine(book_, setup, common::now_ms());
    auto match = std::make_shared<RunningMatch>(env(), pool_, std::move(engine), std::move(seats), setup.seed);
    // The human's gold is passed as opponent_gold, which caps the bot's bids.
    match->add_bot(1, std::move(bot), bot_pool_, profile.gold, rng_());
    matches_.emplace(match->id(), match);
    // Only the human is entered in playing_; over() finds no entry for the bot's id and skips it.
    playing_[profile.id] = match;
    match->start();
}

MatchEnv MatchService::env() {
    // Each match gets the service's stores, timer and config by reference and over() as its end
    // callback, so the service must outlive its matches.
    return MatchEnv{players_, store_, catalogue_, timer_, config_, [this](const RunningMatch& m) { over(m); }};
}

void MatchService::route(Player who, RunningMatch::Input input) {
    std::shared_ptr<RunningMatch> match;
    {
        std::lock_guard lock(mu_);
        if (auto it = playing_.find(who.pid); it != playing_.end()) match = it->second;
    }
    if (!match) {
        // A late move of a match that has just ended, or no match at all.
        common::log::debug(kTarget, "{} is in no match: ignored", who.pid);
        return;
    }
    match->input(who.pid, who.link, std::move(input));
}

void MatchService::over(const RunningMatch& match) {
    std::lock_guard lock(mu_);
    for (duel::Seat seat : {duel::Seat{0}, duel::Seat{1}}) {
        auto it = playing_.find(match.pid(seat));
        // The pointer check keeps an entry that already names a newer match of the same player.
        if (it != playing_.end() && it->second.get() == &match) playing_.erase(it);
    }
    matches_.erase(match.id());
}

common::model::Id MatchService::fresh_match_id() {
    // Runs under mu_; ids are compared only against matches still running, and a collision just
    // draws again.
    for (;;) {
        auto id = common::model::Id::random();
        if (!matches_.contains(id)) return id;
    }
}

}  // namespace server::match
