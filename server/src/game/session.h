// One client's conversation with the server: the opening, the sign-in and
// the requests of a signed-in player.
//
// The network loop hands every packet over on its own thread; the session
// runs them one at a time, in order, on a worker (its strand), so a slow
// request (a key hash, a store write) holds up only this client.
#pragma once

#include "game/context.h"
#include "game/online_registry.h"
#include "net/connection.h"
#include "net/worker_pool.h"

#include <atomic>
#include <memory>
#include <random>
#include <string>

namespace server::game {

class Session final : public net::ConnectionHandler, public OnlinePlayer, public std::enable_shared_from_this<Session> {
  public:
    Session(ServerContext& ctx, std::shared_ptr<net::Connection> conn);

    void on_packet(common::protocol::Packet packet) override;
    void on_closed() override;
    void kick(std::string_view reason) override;
    void notify(PlayerNotice notice) override;
    void deliver(std::vector<common::protocol::Packet> packets, bool profile_after) override;

  private:
    enum class Phase {
        Opened,    // waiting for InitRequest
        Ready,     // opening done, waiting for a sign-in
        SignedIn,  // a player's connection
        Ended,     // refused or replaced: nothing more is done
    };

    void handle(const common::protocol::Packet& packet);

    void on(const common::protocol::packet::InitRequest& p);
    void on(const common::protocol::packet::HandshakeRequest& p);
    void on(const common::protocol::packet::Ping& p);
    void on(const common::protocol::packet::RequestOnlineCount& p);
    void on(const common::protocol::packet::LeaderBoardRequest& p);
    void on(const common::protocol::packet::AdminGenCards& p);
    void on(const common::protocol::packet::AdminGenGold& p);
    template <class P> void on(const P& p);

    // Deck moves, crafting and upgrades: inventory_actions.cpp.
    void on(const common::protocol::packet::RequestInventoryCardToDeck& p);
    void on(const common::protocol::packet::RequestInventoryCardToBackpack& p);
    void on(const common::protocol::packet::InventoryClearDeck& p);
    void on(const common::protocol::packet::RequestCardCraft& p);
    void on(const common::protocol::packet::RequestUpgradeCardChance& p);
    void on(const common::protocol::packet::RequestUpgradeCard& p);
    void refuse_inventory_change(std::string why);

    // The market: market_actions.cpp.
    void on(const common::protocol::packet::MarketRequest& p);
    void on(const common::protocol::packet::MarketSearchRequest& p);
    void on(const common::protocol::packet::MarketSell& p);
    void on(const common::protocol::packet::MarketBuy& p);
    void send_market_page(const common::protocol::MarketFilter& filter);
    void send_market_error(common::model::MarketError error, std::string_view why);

    void finish_handshake(const common::protocol::HandshakeMessage& m);
    void enter(const store::Account& account, const std::string& key, bool created);
    bool admin_only(std::string_view action);
    void send_profile();
    void send_inventory();
    void send_title(common::model::ServerMessageType kind, std::string text);
    void send(const common::protocol::Packet& packet);
    void send(const net::Frame& frame, std::string_view what);

    ServerContext& ctx_;
    std::shared_ptr<net::Connection> conn_;
    std::shared_ptr<net::Strand> strand_;

    // Strand only.
    Phase phase_ = Phase::Opened;
    std::string pid_;
    std::string key_;  // the signed-in player's key, for their profile; never logged
    std::string name_;
    bool admin_ = false;
    bool fresh_ = false;
    int sign_ups_ = 0;  // new accounts this connection asked for
    std::mt19937_64 rng_;
    // The page the client last asked for: a listing answers with it refreshed.
    common::protocol::MarketFilter market_filter_;
    // The stamp of the last whole inventory sent: changes it already holds
    // are not sent again.
    int64_t inventory_sent_at_ = 0;
};

}  // namespace server::game
