#pragma once

// The match screen: one PvP match from the bid to the final result. The
// network thread queues the match packets (push_incoming); each frame the
// update applies them to the match state, recomputes the scores, moves the
// cards and turns the mouse and the space key into card plays and passes;
// the render draws the table, the information column and the match windows.
// The server decides everything: the screen only mirrors its packets and
// sends the player's actions.
//
// Index                                                   file
//   1. Scene interface, the incoming queue                pvp_scene.cpp
//   2. Server events: packets, mutations, apply_change    pvp_events.cpp
//   3. Turn flow and input: update, rows, hero            pvp_turn.cpp
//   4. The screen: table, column, buttons                 pvp_screen.cpp
//   5. The match windows: bid, chat, round ability,       pvp_windows.cpp
//      round results, final result
//
// Locks, in the order they nest: incoming, state, coins or bid loader, then
// the App's own.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/scene.h"
#include "loader/loader.h"
#include "protocol/packet.h"
#include "scene/pvp/pvp_state.h"
#include "scene/pvp/turn_input.h"
#include "service/service_container.h"

namespace client::app {
class App;
}
namespace client::renderer {
class RlBackend;
}

namespace client::scene::pvp {

using app::AppState;
using app::AppStateKind;

class PvpScene final : public app::Scene {
  public:
    static constexpr std::string_view service_name = "client::scene::pvp::PvpScene";
    // Packets kept for a match that is not on screen; older ones give way.
    static constexpr std::size_t kIncomingLimit = 1024;
    static constexpr std::size_t kCoins = 15;

    explicit PvpScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    // ---- 1. Scene interface and the incoming queue
    void update(float dt) override;
    void render() override;
    bool is_applied(const AppState& state) const override { return state.kind == AppStateKind::Pvp; }

    // Network thread: queues a match packet for the next drain. Packets no
    // match uses are dropped with a trace record; a full queue drops its oldest.
    void push_incoming(common::protocol::Packet packet);
    // Takes every queued packet, oldest first, leaving the queue empty.
    std::deque<common::protocol::Packet> take_incoming();
    std::size_t incoming_size() const;
    // Drains the queue and applies each packet in arrival order.
    void consume_net();

    // A copy of the match state, and a change made to it under its lock.
    MatchState state() const;
    void with_state(const std::function<void(MatchState&)>& change);
    std::vector<Coin> coins() const;
    bool has_bid_loader() const;

    // ---- 2. Server events
    // One change of a card's numbers or rarity, with its flying effect.
    void apply_change(card::RenderCard& card, const common::protocol::ChangeCard& change);
    // The start of a match's coins: kCoins of them fly from random points to the bank.
    void launch_coins();

    // ---- 3. Turn flow and input
    // The update with this frame's input given.
    void update_turn(float dt, const TurnInput& input);
    // One row's pass: motion, hover, and holding a card up to read it.
    void update_play_table(bool top, float dt);
    void update_play_table(bool top, float dt, const TurnInput& input);
    Point get_hero_default_pos(float width) const;

    // ---- 5. Rows inside the match windows
    void render_profile(const common::model::PlayerPublicProfile& profile, bool opponent, float x, float y,
                        float height, std::optional<std::int64_t> gold);
    void render_round_results(const MatchState& state, Rect area);
    void render_round_ability(const MatchState& state);

  private:
    // pvp_events.cpp
    void apply_packet(const common::protocol::Packet& packet, app::App& app, renderer::RlBackend& rl);
    void on_game_found(const common::protocol::GameFoundMessage& found, app::App& app);
    void on_game_started(const common::protocol::GameStartedMessage& started, renderer::RlBackend& rl);
    void on_round_start(const common::protocol::GameRoundStartMessage& start, renderer::RlBackend& rl);
    void on_game_finished(const common::protocol::GameFinishedMessage& finished, app::App& app,
                          renderer::RlBackend& rl);
    void on_chat(const common::protocol::ChatMessage& message, renderer::RlBackend& rl);
    void apply_mutation(const common::protocol::GameMutation& mutation, renderer::RlBackend& rl);
    void move_card(const common::model::Id& id, const common::model::Location& to, const common::model::Card* revealed,
                   renderer::RlBackend& rl);
    void swap_played_cards(const common::model::Id& first, const common::model::Id& second);
    void lay_out_all();

    // pvp_turn.cpp
    void update_local_hand(float dt, const TurnInput& input);
    void update_hero(float dt, const TurnInput& input);
    void update_coins(float dt);
    void play_card(const common::protocol::IncomingCard& card);
    void send_pass_if_due(const TurnInput& input);

    // pvp_screen.cpp
    void render_table(const MatchState& state);
    void render_column(MatchState& state);
    void render_moving_pieces(const MatchState& state);
    void render_windows();

    // pvp_windows.cpp
    void render_bid_window();
    void render_chat_window();
    void render_round_results_window();
    void render_final_window();

    std::shared_ptr<common::ServiceContainer> container_;

    mutable std::mutex incoming_mutex_;
    std::deque<common::protocol::Packet> incoming_;

    mutable std::mutex state_mutex_;
    MatchState state_;

    mutable std::mutex coins_mutex_;
    std::vector<Coin> coins_;

    mutable std::mutex bid_loader_mutex_;
    std::optional<loader::Loader> bid_loader_;
};

}  // namespace client::scene::pvp
