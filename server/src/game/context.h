// What every connection's session shares.
#pragma once

#include "content/content.h"
#include "game/match_presence.h"
#include "game/online_registry.h"
#include "game/prepared_frames.h"
#include "game/sign_in_throttle.h"
#include "game/sign_up_limit.h"
#include "market/market.h"
#include "match/match_service.h"
#include "net/worker_pool.h"
#include "store/inventory_store.h"
#include "store/key_hash.h"
#include "store/player_store.h"

#include <functional>
#include <set>
#include <string>

namespace server::game {

struct ServerContext {
    const content::Content& content;
    const PreparedFrames& frames;
    store::PlayerStore& store;
    store::KeyHasher& hasher;
    OnlineRegistry& online;
    SignInThrottle& throttle;
    SignUpLimit& sign_ups;
    net::WorkerPool& pool;          // every session's requests
    net::WorkerPool& sign_in_pool;  // key hashing: a few threads, so it never takes all of `pool`
    std::set<std::string, std::less<>> admins;
    store::InventoryStore& inventories;
    market::Market& market;
    const MatchPresence& matches;
    std::function<int64_t()> clock_ms;  // epoch milliseconds: every time the store keeps
    match::MatchService& match_service;
};

}  // namespace server::game
