#include "table/wooden_table.h"

#include "render/renderer.h"

namespace client::table {

namespace {

constexpr float kTile = 128.0f;
// The first tile starts off the top-left corner so the grain does not line up
// with the window's edges.
constexpr float kStart = -32.0f;

}  // namespace

void render_wooden_table(renderer::RlBackend& rl) {
    const renderer::TextureRef wood = rl.get_static_tex("bg_wood_dark");
    for (float y = kStart; y < rl.screen.y; y += kTile) {
        for (float x = kStart; x < rl.screen.x; x += kTile) rl.render_tex(wood, {x, y, kTile, kTile}, {0, 0}, false, 0);
    }
}

}  // namespace client::table
