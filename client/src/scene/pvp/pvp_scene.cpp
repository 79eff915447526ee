#include "scene/pvp/pvp_scene.h"

#include <chrono>
#include <type_traits>

#include "app/app.h"
#include "log/log.h"
#include "log_targets.h"
#include "render/renderer.h"

namespace client::scene::pvp {

namespace {

namespace packet = common::protocol::packet;

// The packets a match is made of; everything else the dispatch hands over
// (sale confirmations, search notices, a client's own requests) has no use here.
bool used_by_match(const common::protocol::Packet& incoming) {
    return std::visit(
        [](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            return std::is_same_v<P, packet::GameFound> || std::is_same_v<P, packet::GameEnemyPlacedBid> ||
                   std::is_same_v<P, packet::GameStarted> || std::is_same_v<P, packet::GameRoundStart> ||
                   std::is_same_v<P, packet::GameNextTurn> || std::is_same_v<P, packet::GamePlayerPassed> ||
                   std::is_same_v<P, packet::GameStateMutation> || std::is_same_v<P, packet::GameRoundEnd> ||
                   std::is_same_v<P, packet::GameFinished> || std::is_same_v<P, packet::Chat>;
        },
        incoming.base());
}

}  // namespace

void CurrentMove::update(const common::protocol::GameNextTurnMessage& turn, std::int64_t now_ms) {
    started_at = now_ms;
    move_end = turn.move_end;
    pid = turn.pid.text;
}

// ---- The incoming queue ----------------------------------------------------------------------

void PvpScene::push_incoming(common::protocol::Packet packet) {
    if (!used_by_match(packet)) {
        common::log::trace(kTarget, "Dropped {}: no match uses it", common::protocol::packet_name(packet));
        return;
    }
    std::lock_guard lock(incoming_mutex_);
    // Outside the match screen nothing drains the queue; a stream of stray
    // packets must not grow it without end. The newest ones matter most: a
    // match found is what the next screen starts from.
    if (incoming_.size() >= kIncomingLimit) {
        common::log::warn(kTarget, "Match packet queue full: dropped {}",
                          common::protocol::packet_name(incoming_.front()));
        incoming_.pop_front();
    }
    incoming_.push_back(std::move(packet));
}

std::deque<common::protocol::Packet> PvpScene::take_incoming() {
    std::lock_guard lock(incoming_mutex_);
    return std::exchange(incoming_, {});
}

std::size_t PvpScene::incoming_size() const {
    std::lock_guard lock(incoming_mutex_);
    return incoming_.size();
}

void PvpScene::consume_net() {
    std::lock_guard lock(incoming_mutex_);
    if (incoming_.empty()) return;
    const auto app = container_->get<app::App>();
    auto& rl = renderer::rl();
    while (!incoming_.empty()) {
        const common::protocol::Packet next = std::move(incoming_.front());
        incoming_.pop_front();
        apply_packet(next, *app, rl);
    }
}

// ---- State --------------------------------------------------------------------------------------

MatchState PvpScene::state() const {
    std::lock_guard lock(state_mutex_);
    return state_;
}

void PvpScene::with_state(const std::function<void(MatchState&)>& change) {
    std::lock_guard lock(state_mutex_);
    change(state_);
}

std::vector<Coin> PvpScene::coins() const {
    std::lock_guard lock(coins_mutex_);
    return coins_;
}

bool PvpScene::has_bid_loader() const {
    std::lock_guard lock(bid_loader_mutex_);
    return bid_loader_.has_value();
}

void PvpScene::update(float dt) { update_turn(dt, TurnInput::read(renderer::rl())); }

}  // namespace client::scene::pvp
