/*
 * Assembles and runs the whole server. The constructor fills in defaults, creates the data
 * directory, loads the content and builds Parts, which owns every service. It then binds the
 * listener and returns expired lots and cut-short stakes. Only after that does it start the
 * network loop on its own thread, so the first session sees a settled store. Sessions reach every
 * service through the ServerContext in Parts. stop() winds down in the opposite direction: matches
 * and upkeep, then the loop and its thread, then both worker pools once neither has work left.
 */
#include "server.h"

#include "content/content.h"
#include "game/admin_grants.h"
#include "game/context.h"
#include "game/market_upkeep.h"
#include "game/session.h"
#include "log/log.h"
#include "market/house.h"
#include "net/address.h"
#include "net/event_loop.h"
#include "net/worker_pool.h"
#include "store/data_dir_lock.h"
#include "store/store.h"
#include "util/clock.h"

#include <sys/stat.h>

#include <fmt/format.h>

#include <stdexcept>
#include <thread>

namespace server {

namespace {
constexpr std::string_view kTarget = "server";
constexpr int kListenBacklog = 512;

}  // namespace

std::filesystem::path default_assets_dir() { return BRASSWICK_SERVER_ASSETS_DIR; }

// Members are built in declaration order, and many take references to earlier ones: the store
// feeds market and matches, and nearly everything feeds ctx. That order must be kept. lock comes
// first so the directory is held before the database file opens, and it is released last.
struct Server::Parts {
    store::DataDirLock lock;
    ServerConfig config;
    content::Content content;
    game::PreparedFrames frames;
    store::Store store;
    market::Market market;
    store::KeyHasher hasher;
    game::OnlineRegistry online;
    game::SignInThrottle throttle;
    game::SignUpLimit sign_ups;
    net::WorkerPool pool;
    net::WorkerPool sign_in_pool;
    match::MatchService matches;
    game::ServerContext ctx;
    game::MarketUpkeep upkeep;
    std::unique_ptr<net::NetLoop> loop;
    std::thread loop_thread;
    uint16_t port = 0;
    std::string address;
    bool stopped = false;

    Parts(ServerConfig cfg, content::Content loaded, std::filesystem::path db, size_t workers, size_t hashers)
        : lock(cfg.data_dir), config(std::move(cfg)), content(std::move(loaded)),
          frames(game::PreparedFrames::build(content)), store(db, std::string(market::kHouseId)),
          market(content.catalogue, store.market, {config.clock_ms, config.house_lots, game::GOLD_CAP}),
          hasher(config.key_cost, static_cast<ptrdiff_t>(hashers)), sign_ups(config.sign_ups), pool(workers),
          sign_in_pool(hashers), matches(content.catalogue, store.players, store.matches, pool, config.matches),
          ctx{content,      frames,        store.players,     hasher, online,  throttle,        sign_ups, pool,
              sign_in_pool, config.admins, store.inventories, market, matches, config.clock_ms, matches},
          upkeep(market, online, config.market_upkeep) {}
};

Server::Server(ServerConfig config) {
    // A bad listen address is rejected before anything is created on disk.
    auto listen = net::parse_listen_address(config.listen);
    if (!listen) throw std::invalid_argument(fmt::format("not an address and port: {}", config.listen));
    if (config.assets_dir.empty()) config.assets_dir = default_assets_dir();
    if (!config.clock_ms) config.clock_ms = common::now_ms;

    // The lock file and the database live here, so the directory must exist before Parts is built;
    // mode 0700 leaves it to the owner alone.
    std::filesystem::create_directories(config.data_dir);
    ::chmod(config.data_dir.c_str(), 0700);

    auto content = content::load_content(config.assets_dir);
    common::log::info(kTarget,
                      "Content: {} cards, {} items, {} round abilities; bundle of {} textures, {} sounds, "
                      "{} languages, {} bytes, crc {}",
                      content.catalogue.cards.size(), content.catalogue.items.size(),
                      content.catalogue.round_abilities.size(), content.bundle.file.textures.size(),
                      content.bundle.file.sounds.size(), content.bundle.file.translations.size(),
                      content.bundle.encoded.size(), content.bundle.crc);

    // hardware_concurrency may report 0, hence the floor of 1. With 8 cores and no configured
    // count, workers is max(4, 16) = 16; with 1 core it is 4.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    size_t workers = config.workers ? config.workers : std::max<size_t>(4, 2 * cores);
    // Sign-ins hash keys: CPU and memory bound, so no more at once than there
    // are cores, on threads of their own so everybody else is still served.
    size_t hashers = cores;
    auto db = config.data_dir / "server.db";
    parts_ = std::make_unique<Parts>(std::move(config), std::move(content), db, workers, hashers);

    // A client that has not read its bundle yet must not be dropped for it.
    auto& limits = parts_->config.limits;
    // Raises the outbound cap per connection to at least twice the bundle frame plus 1 MiB. A 30
    // MiB frame gives 61 MiB, while a configured cap already above that stays.
    limits.max_outbound_bytes =
        std::max(limits.max_outbound_bytes, 2 * parts_->frames.init_with_bundle->size() + (1u << 20));

    int fd = net::open_listener(*listen, kListenBacklog);
    parts_->port = net::bound_port(fd);
    parts_->address = net::address_text(reinterpret_cast<const sockaddr*>(&listen->storage));
    parts_->address = parts_->address.substr(0, parts_->address.rfind(':') + 1) + std::to_string(parts_->port);

    // Lots that ran out while the server was down go back before anyone can look.
    parts_->upkeep.run_once();
    parts_->upkeep.start();
    // Matches a stop cut short give their stakes back before anyone can look.
    parts_->matches.return_stakes();

    game::ServerContext& ctx = parts_->ctx;
    // Each accepted connection gets a Session over the shared context. Capturing ctx by reference
    // holds because Parts outlives the loop, which stop() halts before anything is torn down.
    parts_->loop = std::make_unique<net::NetLoop>(fd, limits, [&ctx](const std::shared_ptr<net::Connection>& c) {
        return std::make_shared<game::Session>(ctx, c);
    });
    // The thread holds a raw pointer into Parts; stop() joins it before Parts can go away.
    parts_->loop_thread = std::thread([loop = parts_->loop.get()] { loop->run(); });
    common::log::info(kTarget, "Listening on {} with {} workers; {} accounts in {}", parts_->address, workers,
                      parts_->store.players.account_count(), db.string());
}

Server::~Server() { stop(); }

void Server::stop() {
    // A second call, such as the destructor's after an explicit stop(), returns at once.
    if (!parts_ || parts_->stopped) return;
    parts_->stopped = true;
    // The loop is stopped and joined before the pools drain, so no new request is queued while
    // they empty.
    parts_->matches.stop();
    parts_->upkeep.stop();
    parts_->loop->stop();
    parts_->loop_thread.join();
    // Sign-ins hand back to the session pool and requests start sign-ins, so
    // drain both until neither has anything left.
    while (!parts_->pool.idle() || !parts_->sign_in_pool.idle()) {
        parts_->pool.wait_idle();
        parts_->sign_in_pool.wait_idle();
    }
    parts_->pool.shutdown();
    parts_->sign_in_pool.shutdown();
    common::log::info(kTarget, "Stopped");
}

// parts_ is set in every constructed Server, since the constructor throws otherwise, so these also
// work after stop().
uint16_t Server::port() const { return parts_->port; }
const std::string& Server::address() const { return parts_->address; }
uint32_t Server::assets_crc() const { return parts_->content.bundle.crc; }
size_t Server::online_count() const { return parts_->online.count(); }

match::MatchService& Server::matches() { return parts_->matches; }

}  // namespace server
