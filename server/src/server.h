// The whole server: content, store, network loop and workers, started
// together and stopped together.
#pragma once

#include "game/sign_up_limit.h"
#include "match/match_config.h"
#include "net/limits.h"
#include "store/key_hash.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace server::match {
class MatchService;
}

namespace server {

struct ServerConfig {
    std::string listen = "127.0.0.1:63444";
    std::filesystem::path data_dir = "var/server";
    std::filesystem::path assets_dir;
    std::set<std::string, std::less<>> admins;
    store::KeyHashCost key_cost;
    net::ConnectionLimits limits;
    game::SignUpLimits sign_ups;
    size_t workers = 0;  // 0: a few per core
    // How often expired lots go back to their sellers (and at every start).
    std::chrono::milliseconds market_upkeep = std::chrono::seconds(60);
    uint64_t house_lots = 30;  // what the house merchant keeps on offer; 0: none
    // Epoch milliseconds for every time the store keeps (accounts, inventory
    // stamps, lot expiry); empty: the system clock. Tests move it forward.
    std::function<int64_t()> clock_ms;
    match::MatchConfig matches;
};

// Where the assets are when --assets does not say: the source tree's.
std::filesystem::path default_assets_dir();

class Server {
  public:
    // Loads and checks the content, opens the store, binds the address and
    // starts serving. Throws with a readable text when any of that fails.
    explicit Server(ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const;
    // The bound address, e.g. "127.0.0.1:63444".
    const std::string& address() const;
    uint32_t assets_crc() const;
    size_t online_count() const;
    match::MatchService& matches();

    // Closes every connection, lets running requests finish and closes the
    // store. Idempotent.
    void stop();

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace server
