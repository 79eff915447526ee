#pragma once

// The sign-in screen, shown while the server wants credentials: a small
// window over a darkened screen asks for the player id, the key and the
// player name and sends them as a HandshakeRequest. The server's answer moves
// the application on; a refusal leaves the screen up with the server's text.
//
// The scene keeps nothing of its own: the window and the three fields live in
// the renderer's GUI state under "auth_window", "pid_input", "key_input" and
// "name_input", so the fields keep their texts when the screen comes back.
// The key field shows bullets: the key never appears on screen.

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/scene.h"
#include "protocol/packet.h"
#include "render/geometry.h"
#include "render/gui_text_input.h"
#include "service/service_container.h"

namespace client::scene::auth_scene {

using app::AppState;
using app::AppStateKind;
using renderer::Point;
using renderer::Rect;

// ---- Layout and the send rule, apart from drawing -----------------------------------------

inline constexpr std::string_view kWindowName = "auth_window";
inline constexpr float kWindowWidth = 400;
inline constexpr float kWindowHeight = 280;
inline constexpr float kLoginLine = 48;  // line height of the Login button

// The window opens centred on a screen of this size.
Rect auth_window_rect(Point screen);

// Where the window's content goes, for its content rectangle and the Login
// button's measured width.
struct AuthLayout {
    Rect pid;
    Rect key;
    Rect name;
    Point login;         // top-left of the button's line
    Point error_centre;  // centre of the server's refusal text
};
AuthLayout auth_layout(Rect content, float login_width);

// The handshake to send this frame, if any: only on a click of Login while
// all three fields hold text that was not changed in this very frame (a key
// typed together with the click must be seen before it is sent).
std::optional<common::protocol::HandshakeMessage> login_request(bool login_clicked,
                                                                const renderer::TextInputResult& pid,
                                                                const renderer::TextInputResult& key,
                                                                const renderer::TextInputResult& name);

// ---- The scene -----------------------------------------------------------------------------------

class AuthScene final : public app::Scene {
  public:
    static constexpr std::string_view service_name = "client::scene::auth_scene::AuthScene";

    explicit AuthScene(std::shared_ptr<common::ServiceContainer> container) : container_(std::move(container)) {}

    // Takes away a loading indicator, which would cover the form.
    void update(float dt) override;
    void render() override;
    bool is_applied(const AppState& state) const override { return state.kind == AppStateKind::AuthRequired; }

  private:
    std::shared_ptr<common::ServiceContainer> container_;
};

}  // namespace client::scene::auth_scene
