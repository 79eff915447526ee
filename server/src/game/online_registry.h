// The signed-in players: one connection per player id.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server::game {

class OnlinePlayer {
  public:
    virtual ~OnlinePlayer() = default;
    // Ends this connection because the player signed in elsewhere. Any thread.
    virtual void kick(std::string_view reason) = 0;
};

class OnlineRegistry {
  public:
    // Registers `player` under `pid` and returns whom it replaces, if anyone.
    std::shared_ptr<OnlinePlayer> add(const std::string& pid, const std::shared_ptr<OnlinePlayer>& player);
    // Removes `pid` only while it still belongs to `player`.
    void remove(const std::string& pid, const OnlinePlayer* player);
    size_t count() const;

  private:
    mutable std::mutex mu_;
    std::unordered_map<std::string, std::weak_ptr<OnlinePlayer>> players_;
};

} // namespace server::game
