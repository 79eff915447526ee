#pragma once

// Resources built into the program, so that the loading screen, the cursor,
// the window frames and every text work before the server's assets arrive.
// Their bytes are linked in at build time (client/cmake/embed_files.cmake).

#include <array>
#include <span>
#include <string_view>

#include "render/geometry.h"

namespace client::renderer::embedded {

std::span<const unsigned char> cursor_png();
std::span<const unsigned char> gui_png();
std::span<const unsigned char> card_icon_normal_png();
std::span<const unsigned char> card_icon_rare_png();
std::span<const unsigned char> card_icon_epic_png();
std::span<const unsigned char> card_icon_legendary_png();

// The regular and bold faces of the font Play.
std::span<const unsigned char> play_regular_ttf();
std::span<const unsigned char> play_bold_ttf();

struct Texture {
    std::string_view name;
    std::span<const unsigned char> (*png)();
};

// The built-in textures under their renderer names, in load order.
inline constexpr std::array<Texture, 6> kTextures{{
    {"cursor", cursor_png},
    {"gui", gui_png},
    {"card_icon_normal", card_icon_normal_png},
    {"card_icon_rare", card_icon_rare_png},
    {"card_icon_epic", card_icon_epic_png},
    {"card_icon_legendary", card_icon_legendary_png},
}};

// Pieces of the "gui" sheet (112 x 16): the window frame's corners and its
// buttons are cut from these source rectangles.
namespace gui_sheet {
inline constexpr Rect kCornerTopLeft{0, 0, 16, 16};
inline constexpr Rect kCornerTopRight{16, 0, 16, 16};
inline constexpr Rect kCornerBottomLeft{32, 0, 16, 16};
inline constexpr Rect kCornerBottomRight{48, 0, 16, 16};
inline constexpr Rect kClose{64, 0, 16, 16};
inline constexpr Rect kMinimise{80, 0, 16, 16};
inline constexpr Rect kRestore{96, 0, 16, 16};
}  // namespace gui_sheet

}  // namespace client::renderer::embedded
