/*
 * Draws the login screen every frame: a dark veil, a centred window holding three text fields and
 * a Login button, and the last refusal kept in the app state. When Login is clicked while all
 * three fields hold text, it sends a handshake request and removes the window, which the next
 * frame opens again. update does nothing but mark a pending loader as loaded.
 */
#include "scene/auth_scene.h"

#include <cstdint>
#include <string>

#include "anim/animation.h"
#include "app/app.h"
#include "network/network_manager.h"
#include "raylib.h"
#include "render/color.h"
#include "render/gui.h"
#include "render/renderer.h"

namespace client::scene::auth_scene {

namespace {

using renderer::gui_state::HoldsText;

// Alpha 230 of 255 leaves the scene behind only faintly visible.
constexpr Color kVeil{0, 0, 0, 230};
constexpr float kFieldInset = 32;  // fields keep this far from the window's sides
constexpr float kFieldHeight = 32;
constexpr float kFieldStep = 48;  // from one field's top to the next
constexpr float kLoginBelowLastField = 50;
// Under the Login button's line, where the refusal cannot be covered by the button.
constexpr float kErrorBelowLastField = kLoginBelowLastField + kLoginLine + 24;

// Built with the caller's layer, so the button and its label belong to the same GUI layer the
// window is drawn at.
renderer::GuiEntity login_button(std::int32_t layer) {
    const renderer::GuiText label{"Login", "play-34", {0, 15, 15, 0}, WHITE, WHITE, 0, renderer::kAlignCentre, layer};
    return renderer::gui::Button{label,
                                 std::nullopt,
                                 layer,
                                 {},
                                 4.0f,
                                 color::from_hex("#074b11"),
                                 5.0f,
                                 color::from_hex("#0e9622"),
                                 color::from_hex("#0b781b")};
}

// A field counts only while it is in the HoldsText state and not empty.
bool holds_text(const renderer::TextInputResult& field) { return field.state == HoldsText && !field.text.empty(); }

}  // namespace

Rect auth_window_rect(Point screen) {
    // Centres the window: e.g. a screen 1280 wide and a window 400 wide give x = 640 - 200 = 440.
    return {screen.x * 0.5f - kWindowWidth * 0.5f, screen.y * 0.5f - kWindowHeight * 0.5f, kWindowWidth, kWindowHeight};
}

AuthLayout auth_layout(Rect content, float login_width) {
    // Each row sits 48 below the previous one: with content.y = 100 the rows start at 132, 180 and
    // 228, and the button at 228 + 50 = 278.
    const auto field = [&](int row) {
        return Rect{content.x + kFieldInset, content.y + kFieldInset + kFieldStep * static_cast<float>(row),
                    content.w - 2 * kFieldInset, kFieldHeight};
    };
    AuthLayout layout{field(0), field(1), field(2), {}, {}};
    layout.login = {content.x + content.w * 0.5f - login_width * 0.5f, layout.name.y + kLoginBelowLastField};
    // Subtracting four insets rather than two puts the message's centre one inset left of the
    // content's middle: content.x + w/2 - 32.
    layout.error_centre = {content.x + kFieldInset + (content.w - 4 * kFieldInset) * 0.5f,
                           layout.name.y + kErrorBelowLastField};
    return layout;
}

std::optional<common::protocol::HandshakeMessage> login_request(bool login_clicked,
                                                                const renderer::TextInputResult& pid,
                                                                const renderer::TextInputResult& key,
                                                                const renderer::TextInputResult& name) {
    // Any empty or non-text field, or no click, yields nothing, so an incomplete form never sends.
    if (!login_clicked || !holds_text(pid) || !holds_text(key) || !holds_text(name)) return std::nullopt;
    return common::protocol::HandshakeMessage{pid.text, key.text, name.text};
}

void AuthScene::update(float /*dt*/) {
    const auto app = container_->get<app::App>();
    if (app->has_loader()) app->set_loaded();
}

void AuthScene::render() {
    auto& rl = renderer::rl();
    const auto app = container_->get<app::App>();
    const auto network = container_->get<network::NetworkManager>();
    // Copied out, so the message stays valid inside the window callback below.
    const std::optional<std::string> error = app->get_state().auth_error;

    DrawRectangleRec(Rect{0, 0, rl.screen.x, rl.screen.y}.to_rectangle(), kVeil);
    // Calling this every frame is harmless, because an existing window of this name is left
    // unchanged.
    rl.gui_create_window(kWindowName, anim::Animation::default_bubble(), auth_window_rect(rl.screen), false, false,
                         false, "Auth", false, false);

    renderer::TextInputResult pid, key, name;
    bool login_clicked = false;
    // The callback fills these locals; if it does not run, they keep their defaults and
    // login_clicked stays false, so nothing is sent.
    renderer::gui_render_window(kWindowName, [&](Rect content) {
        const renderer::GuiEntity login = login_button(rl.gui_layer);
        // Only the advance of this pass is used: it is the button's width, which auth_layout needs
        // in order to centre the button.
        const float login_width = renderer::gui_render_entity(login, false, true, 0, 0, kLoginLine).advance;
        const AuthLayout layout = auth_layout(content, login_width);
        pid = renderer::gui_render_text_input("pid_input", layout.pid, "Pid");
        key = renderer::gui_render_text_input("key_input", layout.key, "Key", true);
        name = renderer::gui_render_text_input("name_input", layout.name, "Name");
        login_clicked =
            renderer::gui_render_entity(login, false, false, layout.login.x, layout.login.y, kLoginLine).clicked();
        if (error) {
            // The refusal is centred on error_centre by subtracting half of its measured size.
            const Point size = rl.get_text_size(*error, "play-20");
            rl.render_text("play-20", *error, color::from_hex("#d4153b"),
                           {layout.error_centre.x - size.x * 0.5f, layout.error_centre.y - size.y * 0.5f});
        }
    });

    // All three texts are copied into the handshake as they were entered this frame.
    if (auto handshake = login_request(login_clicked, pid, key, name)) {
        network->send(common::protocol::packet::HandshakeRequest{std::move(*handshake)});
        // Created again next frame, so the window pops up anew: the player sees the form was sent.
        rl.gui_remove_window(kWindowName);
    }
}

}  // namespace client::scene::auth_scene
