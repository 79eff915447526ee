#pragma once

// The match table. For now the scene only claims its states and takes in the
// match packets the network thread queues for it; its screen comes later.

#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "app/scene.h"
#include "protocol/packet.h"
#include "service/service_container.h"

namespace client::scene::pvp {

using app::AppState;
using app::AppStateKind;

class PvpScene final : public app::Scene {
public:
    static constexpr std::string_view service_name = "client::scene::pvp::PvpScene";

    explicit PvpScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    void update(float dt) override;
    void render() override {}
    bool is_applied(const AppState& state) const override {
        return state.kind == AppStateKind::Pvp;
    }

    // Network thread: appends a packet for the next drain.
    void push_incoming(common::protocol::Packet packet);
    // Takes every queued packet, oldest first, leaving the queue empty.
    std::deque<common::protocol::Packet> take_incoming();
    std::size_t incoming_size() const;
    // Drains the queue and applies each packet in arrival order.
    void consume_net();

private:
    std::shared_ptr<common::ServiceContainer> container_;

    mutable std::mutex incoming_mutex_;
    std::deque<common::protocol::Packet> incoming_;
};

}  // namespace client::scene::pvp
