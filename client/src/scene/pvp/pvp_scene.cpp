#include "scene/pvp/pvp_scene.h"

namespace client::scene::pvp {

void PvpScene::update(float /*dt*/) { consume_net(); }

void PvpScene::push_incoming(common::protocol::Packet packet) {
    std::lock_guard lock(incoming_mutex_);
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
    // The match screen is not built yet: every packet is let go, so the queue
    // cannot grow across matches.
    while (!incoming_.empty()) incoming_.pop_front();
}

}  // namespace client::scene::pvp
