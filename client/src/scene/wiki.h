#pragma once

// The showroom: every listed card type at full size, grouped by upgrade
// tier, each switchable between the four rarities, craftable ones with a
// hammer that shows their recipe, and at the end the game's title and its
// description. It sends nothing to the server.

#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "app/scene.h"
#include "scene/wiki_layout.h"
#include "service/service_container.h"

namespace client::scene::wiki {

using app::AppState;
using app::AppStateKind;

inline constexpr std::string_view kShowroomPanel = "show_room_main";

class WikiScene final : public app::Scene {
  public:
    static constexpr std::string_view service_name = "client::scene::wiki::WikiScene";

    explicit WikiScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    // Escape leaves; the first frame with a catalogue fills the tiers.
    void update(float dt) override;
    void render() override;
    bool is_applied(const AppState& state) const override { return state.kind == AppStateKind::Wiki; }

  private:
    void render_entry(ShowroomEntry& entry, Point slot, Point mouse, bool pressed, float dt);
    // The faces the page lacks, composed together before it is drawn.
    void compose_missing_faces() const;

    std::shared_ptr<common::ServiceContainer> container_;
    std::mutex tiers_mutex_;
    TierMap tiers_;  // filled once, kept with the viewer's choices for the whole run
};

}  // namespace client::scene::wiki
