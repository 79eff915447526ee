/*
 * Keeps weak references from player ids to their current connection under one mutex, so an entry
 * never keeps a closed session alive.
 */
#include "game/online_registry.h"

namespace server::game {

std::shared_ptr<OnlinePlayer> OnlineRegistry::add(const std::string& pid, const std::shared_ptr<OnlinePlayer>& player) {
    std::lock_guard lock(mu_);
    auto& slot = players_[pid];
    auto old = slot.lock();
    slot = player;
    // Adding the same player again returns null, so the caller kicks nobody. An expired older
    // entry also locks to null.
    return old == player ? nullptr : old;
}

void OnlineRegistry::remove(const std::string& pid, const OnlinePlayer* player) {
    std::lock_guard lock(mu_);
    auto it = players_.find(pid);
    if (it == players_.end()) return;
    auto current = it->second.lock();
    // If an old connection closes after its replacement registered, the new entry stays. An
    // expired entry is dropped by whichever connection removes it.
    if (!current || current.get() == player) players_.erase(it);
}

bool OnlineRegistry::notify(const std::string& pid, PlayerNotice notice) const {
    std::shared_ptr<OnlinePlayer> player;
    {
        std::lock_guard lock(mu_);
        auto it = players_.find(pid);
        if (it == players_.end()) return false;
        player = it->second.lock();
    }
    // The player is notified outside the lock, so its notify never holds up other lookups.
    if (!player) return false;
    player->notify(std::move(notice));
    return true;
}

size_t OnlineRegistry::count() const {
    std::lock_guard lock(mu_);
    return players_.size();
}

}  // namespace server::game
