// Players waiting for an opponent. Every pairing pass matches the two closest
// ratings whose difference fits the window of the one who has waited longer:
// ±100 at first, 50 wider for every 2 s waited, so nobody waits for ever
// while close opponents still meet first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::game {
class OnlinePlayer;
}

namespace server::match {

// Players meet only players who searched the same way.
enum class SearchMode : uint8_t {
    BattleDeck,  // GameRequest: each brings their own deck
    RandomDeck,  // GameRandomRequest: both get a random deck
};

struct Seeker {
    std::string pid;
    int64_t rating = 0;
    SearchMode mode = SearchMode::BattleDeck;
    int64_t since = 0;                         // epoch ms when the search started
    std::weak_ptr<game::OnlinePlayer> player;  // the connection that searches
};

struct PairingRules {
    int64_t window = 100;
    int64_t widening = 50;
    int64_t widen_every_ms = 2'000;
};

// How far from their own rating `s` accepts an opponent at `now`.
int64_t rating_window(const Seeker& s, int64_t now, const PairingRules& rules);

// Not thread-safe: the match service guards it.
class SearchQueue {
  public:
    explicit SearchQueue(PairingRules rules = {}) : rules_(rules) {}

    // A player searches; an earlier search of theirs is replaced.
    void add(Seeker s);
    // Takes the player's search out, if `player` is the connection that made
    // it (any connection when `player` is null).
    std::optional<Seeker> remove(std::string_view pid, const game::OnlinePlayer* player = nullptr);
    bool contains(std::string_view pid) const;
    size_t size() const { return seekers_.size(); }

    // One pairing pass: takes out and returns the pairs it makes, the one
    // who waited longer first in each.
    std::vector<std::pair<Seeker, Seeker>> pair(int64_t now);

  private:
    PairingRules rules_;
    std::vector<Seeker> seekers_;  // in order of arrival
};

}  // namespace server::match
