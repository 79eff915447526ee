#pragma once

// The options screen: master volume, frame-rate limit and the debug overlay
// for the current run (nothing is saved), and for administrators two buttons
// that ask the server for cards or gold. The widget values live in the
// renderer's GUI state under the names below, so they survive leaving the
// screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/scene.h"
#include "render/geometry.h"
#include "render/gui_entity.h"
#include "service/service_container.h"

namespace client::scene::options {

using app::AppState;
using app::AppStateKind;

inline constexpr std::string_view kVolumeSlider = "options_volume";
inline constexpr std::string_view kFpsLimitCheckbox = "options_fps_limit";
inline constexpr std::string_view kDebugCheckbox = "options_debug_window";

inline constexpr std::uint64_t kAdminCards = 100;
inline constexpr std::uint64_t kAdminGold = 10000;
inline constexpr int kLimitedFps = 120;

enum class OptionsRowKind : std::uint8_t { Volume, FpsLimit, DebugWindow, Admin };

// One row of widgets below the back button, laid out from `at`.
struct OptionsRow {
    OptionsRowKind kind;
    renderer::Point at;
    float line_height = 0;
    std::vector<renderer::GuiEntity> entities;
};

// Where the widgets that answer sit in their rows.
inline constexpr std::size_t kRowControl = 2;   // after the label and its space
inline constexpr std::size_t kRowGenCards = 2;  // in the admin row
inline constexpr std::size_t kRowGenGold = 4;   // in the admin row

// The rows top to bottom; the admin row only for an
// administrator. `trans` turns a translation key into the label shown.
std::vector<OptionsRow> options_rows(std::int32_t layer, bool admin,
                                     const std::function<std::string(std::string_view)>& trans);

class OptionsScene final : public app::Scene {
  public:
    static constexpr std::string_view service_name = "client::scene::options::OptionsScene";

    explicit OptionsScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    void update(float /*dt*/) override {}
    void render() override;
    bool is_applied(const AppState& state) const override { return state.kind == AppStateKind::Options; }

  private:
    std::shared_ptr<common::ServiceContainer> container_;
};

}  // namespace client::scene::options
