#pragma once

// The wooden table the duel, inventory, market, options and showroom screens
// stand on: the texture "bg_wood_dark" laid in 128-pixel tiles over the
// whole window.

namespace client::renderer {
class RlBackend;
}

namespace client::table {

// Tiles "bg_wood_dark" over the renderer's screen, row by row from
// (-32, -32). A missing texture ends the process (Texture ... not found).
void render_wooden_table(renderer::RlBackend& rl);

}  // namespace client::table
