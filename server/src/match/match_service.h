// Matches for the players of one server: their searches, the rating queue
// that pairs them, and the matches they play. Sessions hand every match
// packet of a signed-in player to handle(); the service answers through
// the player's connection (OnlinePlayer::deliver).
//
// Threads: searches and the queue are guarded by one lock; each match runs
// its inputs on a strand of its own (running_match.h); bots think on a pool
// of their own (bot_seat.h); a timer thread wakes matches at their
// deadlines, hands bots' decisions back after their delay and pairs the
// queue every pairing interval.
#pragma once

#include "content/catalogue.h"
#include "duel/card_book.h"
#include "game/match_presence.h"
#include "game/online_registry.h"
#include "match/match_config.h"
#include "match/running_match.h"
#include "match/search_queue.h"
#include "match/timer.h"
#include "net/worker_pool.h"
#include "protocol/packet.h"
#include "store/match_store.h"
#include "store/player_store.h"

#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

namespace server::match {

// Whether a packet is one handle() takes.
bool is_match_packet(const common::protocol::Packet& packet);

class MatchService final : public game::MatchPresence {
  public:
    MatchService(const content::Catalogue& catalogue, store::PlayerStore& players, store::MatchStore& matches,
                 net::WorkerPool& pool, MatchConfig config);
    ~MatchService() override;
    MatchService(const MatchService&) = delete;
    MatchService& operator=(const MatchService&) = delete;

    // Gives back the stakes of matches a stop cut short; call once, before
    // anyone can play.
    void return_stakes();

    // A match packet of the signed-in player `pid` on the connection `player`.
    void handle(const std::string& pid, const std::shared_ptr<game::OnlinePlayer>& player,
                const common::protocol::Packet& packet);
    // The connection `player` of `pid` has closed: their search ends, and a
    // match they play goes on without them.
    void left(const std::string& pid, const std::shared_ptr<game::OnlinePlayer>& player);
    // `pid` has signed in on `player`: a match they play goes on there.
    void joined(const std::string& pid, const std::shared_ptr<game::OnlinePlayer>& player);
    // From GameFound to GameFinished.
    bool in_match(std::string_view pid) const override;
    // Runs `look` with the engine of `pid`'s match and their seat, between
    // two of its inputs, and waits for it; false when they play none.
    // Tests and diagnostics.
    bool inspect(std::string_view pid, const std::function<void(const duel::Match&, duel::Seat)>& look);

    // Ends the timer: no deadline, pairing or bot acts after this. Matches
    // still running stay unfinished; their stakes go back at the next start.
    void stop();

  private:
    struct Player {
        const std::string& pid;
        const std::shared_ptr<game::OnlinePlayer>& link;
    };

    void search(Player who, SearchMode mode);
    void search_bot(Player who, common::model::Rarity level, SearchMode mode);
    void cancel_search(Player who);
    void route(Player who, RunningMatch::Input input);
    void pair_queue();
    void schedule_pairing();
    // The deck the player would bring to a match, or the refusal that answers the search.
    std::optional<common::protocol::Packet> refusal(const store::ProfileRow& profile, SearchMode mode);
    std::optional<store::ProfileRow> admit(Player who, SearchMode mode);
    std::optional<std::vector<common::model::Card>> deck_for(const std::string& pid, SearchMode mode);
    void start_match(const Seeker& a, const Seeker& b);
    void start_bot_match(Player who, const store::ProfileRow& profile, common::model::Rarity level, SearchMode mode);
    MatchEnv env();
    void over(const RunningMatch& match);
    common::model::Id fresh_match_id();

    const content::Catalogue& catalogue_;
    std::shared_ptr<const duel::CardBook> book_;
    store::PlayerStore& players_;
    store::MatchStore& store_;
    net::WorkerPool& pool_;
    const MatchConfig config_;
    Timer timer_;
    net::WorkerPool bot_pool_;

    mutable std::mutex mu_;
    SearchQueue queue_;
    std::map<std::string, std::shared_ptr<RunningMatch>, std::less<>> playing_;  // by player id
    std::map<common::model::Id, std::shared_ptr<RunningMatch>> matches_;
    std::mt19937_64 rng_;
    uint64_t bot_serial_ = 0;
};

}  // namespace server::match
