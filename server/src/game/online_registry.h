// The signed-in players: one connection per player id.
#pragma once

#include "protocol/packet.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server::game {

// What happened to a player's things while someone else acted: their lot
// sold, their lot came back. Already in the store when it is told.
struct PlayerNotice {
    bool profile_changed = false;                     // gold: a fresh profile goes first
    std::vector<common::protocol::Packet> inventory;  // incremental inventory packets
    std::vector<common::protocol::Packet> messages;   // notices for the player
    int64_t changed_at = 0;                           // the store's inventory stamp of the change
};

class OnlinePlayer {
  public:
    virtual ~OnlinePlayer() = default;
    // Ends this connection because the player signed in elsewhere. Any thread.
    virtual void kick(std::string_view reason) = 0;
    // Passes a notice on to the player, in order with their own answers. Any thread.
    virtual void notify(PlayerNotice notice) = 0;
    // Sends a match's packets (or the answer to a search) to this connection,
    // in order and after the answers already on their way, then the player's
    // fresh profile when `profile_after`. Dropped once the connection has
    // ended. Any thread.
    virtual void deliver(std::vector<common::protocol::Packet> packets, bool profile_after) = 0;
};

class OnlineRegistry {
  public:
    // Registers `player` under `pid` and returns whom it replaces, if anyone.
    std::shared_ptr<OnlinePlayer> add(const std::string& pid, const std::shared_ptr<OnlinePlayer>& player);
    // Removes `pid` only while it still belongs to `player`.
    void remove(const std::string& pid, const OnlinePlayer* player);
    // Tells `pid` if they are online; false when they are not.
    bool notify(const std::string& pid, PlayerNotice notice) const;
    size_t count() const;

  private:
    mutable std::mutex mu_;
    std::unordered_map<std::string, std::weak_ptr<OnlinePlayer>> players_;
};

}  // namespace server::game
