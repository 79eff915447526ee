#include "app/app.h"
#include "render/renderer.h"

namespace client::app {

namespace {

constexpr float kCursorSize = 48.0f;

// The application's own mouse pointer, drawn last so it lies above everything.
void render_cursor() {
    auto& rl = renderer::rl();
    const char* name = "cursor";
    if (rl.cursor_kind == 1) name = "cursor_active";
    if (rl.cursor_kind == 2) name = "cursor_pick";
    const renderer::TextureRef texture = rl.get_static_tex(name);
    const Vector2 mouse = GetMousePosition();
    if (rl.cursor_kind == 1) rl.use_shader("select");
    rl.render_tex(texture, {mouse.x, mouse.y, kCursorSize, kCursorSize}, {0, 0}, false, 0.0f);
    if (rl.cursor_kind == 1) EndShaderMode();
}

}  // namespace

void App::advance_notices(float /*dt*/) {}

void App::advance_effects(float /*dt*/) {}

void App::render_overlays(const GlobalState& /*snapshot*/) {}

void App::render() {
    const GlobalState snapshot = get_state();
    if (const auto scene = get_active_scene()) scene->render();
    render_overlays(snapshot);
    render_cursor();
}

}  // namespace client::app
