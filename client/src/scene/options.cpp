#include "scene/options.h"

#include "app/app.h"
#include "network/network_manager.h"
#include "protocol/packet.h"
#include "raylib.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "table/wooden_table.h"

namespace client::scene::options {

namespace {

using renderer::GuiEntity;
using renderer::GuiResult;
namespace gui = renderer::gui;

constexpr Color kOrange{0xe6, 0x9f, 0x12, 255};  // knob and check mark
constexpr Color kBlue{0x1a, 0x54, 0xab, 255};    // hover frames, admin buttons
constexpr Color kInk{0x2b, 0x2a, 0x28, 255};     // checkbox frame
constexpr Color kRail{0, 0, 0, 255};

constexpr float kLabelGap = 24;
constexpr float kRowX = 64;
constexpr float kSettingLine = 60;
constexpr float kAdminLine = 48;

gui::Checkbox setting_checkbox(std::string_view name, bool initial) {
    return gui::Checkbox{std::string(name), 60, 60, 32, 32, kInk, kOrange, kBlue, initial};
}

OptionsRow setting_row(OptionsRowKind kind, float y, std::int32_t layer, std::string label, GuiEntity control) {
    return {kind,
            {kRowX, y},
            kSettingLine,
            {renderer::gui_text_right(layer, std::move(label)), gui::Space{kLabelGap}, std::move(control)}};
}

}  // namespace

std::vector<OptionsRow> options_rows(std::int32_t layer, bool admin,
                                     const std::function<std::string(std::string_view)>& trans) {
    // The slider's own initial value never shows: start-up creates its state with the
    // volume the audio device was opened at.
    const gui::Slider volume{std::string(kVolumeSlider), 20, 40, 200, 6, 0.0f, kOrange, kBlue, kRail, layer};
    std::vector<OptionsRow> rows{
        setting_row(OptionsRowKind::Volume, 128, layer, trans("master_volume"), volume),
        // Checked from the start, as start-up limits the frame rate.
        setting_row(OptionsRowKind::FpsLimit, 192, layer, trans("fps_limit"),
                    setting_checkbox(kFpsLimitCheckbox, true)),
        setting_row(OptionsRowKind::DebugWindow, 256, layer, trans("debug_window"),
                    setting_checkbox(kDebugCheckbox, false)),
    };
    if (admin) {
        // Only administrators see these, so they stay untranslated.
        rows.push_back({OptionsRowKind::Admin,
                        {kRowX, 384},
                        kAdminLine,
                        {renderer::gui_text_right(layer, "Admin actions"), gui::Space{kLabelGap},
                         renderer::gui_small_button(layer, "Generate 100 cards", kBlue), gui::Space{12},
                         renderer::gui_small_button(layer, "Generate 10000 gold", kBlue)}});
    }
    return rows;
}

void OptionsScene::render() {
    auto app = container_->get<app::App>();
    auto network = container_->get<network::NetworkManager>();
    auto& rl = renderer::rl();
    const std::int32_t layer = rl.gui_layer;

    table::render_wooden_table(rl);

    const GuiEntity back = renderer::gui_big_button_no_border(layer, rl.trans("back"));
    if (renderer::gui_render_entity(back, false, false, 64, 0, 70).clicked()) {
        app->alter_state([](app::GlobalState& global) { global.state = AppStateKind::MainMenu; });
    }

    const auto trans = [&rl](std::string_view key) { return rl.trans(key); };
    for (const OptionsRow& row : options_rows(layer, app->admin(), trans)) {
        const renderer::GuiRow drawn =
            renderer::gui_render_entities(row.entities, false, false, row.at.x, row.at.y, row.line_height);
        const GuiResult& control = drawn.results[kRowControl];
        switch (row.kind) {
        case OptionsRowKind::Volume:
            if (control.state == renderer::gui_state::SliderChanged) {
                const float volume = control.slider_value();
                SetMasterVolume(volume);
                // While dragging, the sound starts again only once the last one has ended.
                const auto success = rl.sounds.find("gui_success");
                if (success == rl.sounds.end() || !IsSoundPlaying(success->second)) {
                    rl.play_sound("gui_success", volume);
                }
            }
            break;
        case OptionsRowKind::FpsLimit:
            if (control.state == renderer::gui_state::Toggled) {
                // The F3 key toggles from the renderer's record, so keep it in step.
                rl.target_fps = control.checkbox_value() ? kLimitedFps : 0;
                SetTargetFPS(rl.target_fps);
            }
            break;
        case OptionsRowKind::DebugWindow:
            // Flipped rather than set: F1 flips the same flag without touching the box.
            if (control.state == renderer::gui_state::Toggled) app->toggle_debug();
            break;
        case OptionsRowKind::Admin:
            if (drawn.results[kRowGenCards].clicked()) {
                network->send(common::protocol::packet::AdminGenCards{kAdminCards});
            }
            if (drawn.results[kRowGenGold].clicked()) {
                network->send(common::protocol::packet::AdminGenGold{kAdminGold});
            }
            break;
        }
    }
}

}  // namespace client::scene::options
