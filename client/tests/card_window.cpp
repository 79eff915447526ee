/*
 * Helpers for tests that draw cards: they open the shared window and renderer once, put one-colour
 * textures into the renderer, and count the pixels of a captured image that lie near a colour.
 */
#include "card_window.h"

#include <cstdlib>

#include "render/renderer.h"

namespace card_test {

// An open window means setup has already run. If the window cannot open, nothing is created and
// the fixture's IsWindowReady check fails instead.
void ensure_renderer() {
    if (IsWindowReady()) return;
    if (!test_support::open_window(kWindowWidth, kWindowHeight, "brasswick-card-tests",
                                   FLAG_WINDOW_RESIZABLE | FLAG_MSAA_4X_HINT)) {
        return;
    }
    client::renderer::bind_rl_thread();
    client::renderer::create_rl(kWindowWidth, kWindowHeight);
    auto& rl = client::renderer::rl();
    rl.load_fonts();
    rl.load_shaders();
}

void add_solid_texture(const std::string& name, Color color) {
    const Image image = GenImageColor(16, 16, color);
    Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    client::renderer::rl().textures.insert_or_assign(name, texture);
}

bool near_color(Color a, Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int count_near(Image image, int x, int y, int w, int h, Color color, int tolerance) {
    int count = 0;
    for (int py = y; py < y + h; ++py) {
        for (int px = x; px < x + w; ++px) {
            if (near_color(GetImageColor(image, px, py), color, tolerance)) ++count;
        }
    }
    return count;
}

}  // namespace card_test
