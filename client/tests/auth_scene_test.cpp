// The sign-in form without a window: when a click of Login sends the
// handshake, and where the form's parts go.
#include <gtest/gtest.h>

#include "render/gui_entity.h"
#include "scene/auth_scene.h"

namespace auth_scene_test {
namespace {

using namespace client::scene::auth_scene;
using client::renderer::TextInputResult;
namespace gui_state = client::renderer::gui_state;

TEST(AuthLoginRequest, SentOnlyOnAClickWithThreeSettledTexts) {
    const TextInputResult pid{gui_state::HoldsText, "p-17"};
    const TextInputResult key{gui_state::HoldsText, "k3y"};
    const TextInputResult name{gui_state::HoldsText, "Ada"};
    const struct {
        const char* what;
        bool clicked;
        TextInputResult pid, key, name;
        bool sent;
    } cases[] = {
        {"all three held, clicked", true, pid, key, name, true},
        {"not clicked", false, pid, key, name, false},
        {"name empty", true, pid, key, {gui_state::Nothing, ""}, false},
        {"pid empty", true, {gui_state::Nothing, ""}, key, name, false},
        // A character typed in the frame of the click: the next click sends.
        {"key edited in the same frame", true, pid, {gui_state::Edited, "k3y!"}, name, false},
        // Enter submitted and emptied the name field.
        {"name submitted with Enter", true, pid, key, {gui_state::Submitted, "Ada"}, false},
        // A settled state with no text is not a text.
        {"held state without text", true, pid, key, {gui_state::HoldsText, ""}, false},
    };
    for (const auto& c : cases) {
        const auto request = login_request(c.clicked, c.pid, c.key, c.name);
        ASSERT_EQ(request.has_value(), c.sent) << c.what;
        if (request) {
            EXPECT_EQ(request->pid, c.pid.text) << c.what;
            EXPECT_EQ(request->key, c.key.text) << c.what;
            EXPECT_EQ(request->name, c.name.text) << c.what;
        }
    }
}

TEST(AuthLayout, WindowCentredAndFormStackedInIt) {
    const struct {
        Point screen;
        Rect window;
    } windows[] = {
        {{1336, 900}, {468, 310, 400, 280}}, {{800, 600}, {200, 160, 400, 280}}, {{300, 200}, {-50, -40, 400, 280}}};
    for (const auto& c : windows) EXPECT_EQ(auth_window_rect(c.screen), c.window) << c.screen.x;

    // Fields 32 pixels in from the sides, 48 apart; Login centred 50 below the last
    // field's top; the refusal text under Login's 48-pixel line, left of the window's middle.
    const AuthLayout layout = auth_layout({100, 200, 400, 280}, 110);
    EXPECT_EQ(layout.pid, (Rect{132, 232, 336, 32}));
    EXPECT_EQ(layout.key, (Rect{132, 280, 336, 32}));
    EXPECT_EQ(layout.name, (Rect{132, 328, 336, 32}));
    EXPECT_EQ(layout.login, (Point{245, 378}));
    EXPECT_EQ(layout.error_centre, (Point{268, 450}));
}

}  // namespace
}  // namespace auth_scene_test
