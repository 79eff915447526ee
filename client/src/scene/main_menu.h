#pragma once

// The main menu and its game choices. For now the scene only claims its states; its
// screen comes later.

#include <memory>
#include <string_view>
#include <utility>

#include "app/scene.h"
#include "service/service_container.h"

namespace client::scene::main_menu {

using app::AppState;
using app::AppStateKind;

class MainMenuScene final : public app::Scene {
public:
    static constexpr std::string_view service_name = "client::scene::main_menu::MainMenuScene";

    explicit MainMenuScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    void update(float /*dt*/) override {}
    void render() override {}
    bool is_applied(const AppState& state) const override {
        return state.kind == AppStateKind::MainMenu ||
               state.kind == AppStateKind::PvpSelect ||
               state.kind == AppStateKind::BotDifficultySelect ||
               state.kind == AppStateKind::BotDeckTypeSelect;
    }

    // Lays the menu out again for a new window size.
    void regenerate() {}

private:
    std::shared_ptr<common::ServiceContainer> container_;
};

}  // namespace client::scene::main_menu
