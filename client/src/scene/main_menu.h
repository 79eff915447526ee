#pragma once

// The start screen and the chooser of a match: a slowly changing wall of
// random catalogue cards behind a dark veil, the player's gold, rating and
// name at the top left, and a column of large text buttons. Choosing an entry
// changes the application state; the packets that start a search are sent by
// the App's transition checks, except the leader-board request, which the
// menu sends itself.
//
// The wall is built on the first update once the client is ready, renewed on
// every window resize, and kept while other screens are shown, so it comes
// back unchanged with the menu. Every 3 seconds one card flies off screen and
// a new one flies into its place.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "app/scene.h"
#include "card/render_card.h"
#include "model/card.h"
#include "scene/main_menu_layout.h"
#include "service/service_container.h"

namespace client::scene::main_menu {

using app::AppStateKind;

class MainMenuScene final : public app::Scene {
  public:
    static constexpr std::string_view service_name = "client::scene::main_menu::MainMenuScene";
    using Clock = std::chrono::system_clock;

    // A card leaves, and its replacement arrives, this often and this fast.
    static constexpr std::chrono::milliseconds kSwapInterval{3000};
    static constexpr float kFlightSeconds = 1.2f;
    static constexpr float kFlightRotation = 270.0f;

    explicit MainMenuScene(std::shared_ptr<common::ServiceContainer> container);

    void update(float dt) override;
    void render() override;
    bool is_applied(const AppState& state) const override {
        return state.kind == AppStateKind::MainMenu || state.kind == AppStateKind::PvpSelect ||
               state.kind == AppStateKind::BotDifficultySelect || state.kind == AppStateKind::BotDeckTypeSelect;
    }

    // Lays a fresh wall over the renderer's screen; called on every resize.
    // An empty catalogue leaves the wall empty.
    void regenerate();
    // The wall's card scale for the renderer's screen width.
    float get_scale() const;
    // A random catalogue card of a random rarity, with a fresh Id, at the
    // wall's scale, centred on (x, y); none while the catalogue is empty.
    std::optional<card::RenderCard> get_random_card(float x, float y) const;

    // The wall's part of update without the window checks: the swap that is
    // due at `now`, the arrival of a queued replacement, the drawing order and
    // one tick of every card.
    void advance_wall(float dt, Clock::time_point now);
    // A copy of the wall, in drawing order.
    std::vector<card::RenderCard> wall() const;

  private:
    std::optional<card::RenderCard> random_card_of(const std::vector<common::model::Card>& catalogue, Point at,
                                                   float scale) const;
    void send_card_away(Clock::time_point now);
    void bring_replacement();
    void render_status_row();
    void render_menu(const AppState& state, std::uint64_t online);
    void run(const MenuAction& action);

    std::shared_ptr<common::ServiceContainer> container_;

    mutable std::mutex wall_mutex_;
    std::vector<card::RenderCard> cards_;
    Clock::time_point last_swap_;
    std::deque<Point> free_slots_;  // places a leaving card gave up, waiting for a new card
};

}  // namespace client::scene::main_menu
