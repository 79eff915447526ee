#pragma once

// The match table. For now the scene only claims its states; its
// screen comes later.

#include <memory>
#include <string_view>
#include <utility>

#include "app/scene.h"
#include "service/service_container.h"

namespace client::scene::pvp {

using app::AppState;
using app::AppStateKind;

class PvpScene final : public app::Scene {
public:
    static constexpr std::string_view service_name = "client::scene::pvp::PvpScene";

    explicit PvpScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    void update(float /*dt*/) override {}
    void render() override {}
    bool is_applied(const AppState& state) const override {
        return state.kind == AppStateKind::Pvp;
    }

private:
    std::shared_ptr<common::ServiceContainer> container_;
};

}  // namespace client::scene::pvp
