#pragma once

// What the inventory and market windows share: the modal pop-up window, the
// veil over the screen beneath it, the green (go ahead) and red (back out)
// buttons, and rows of widgets centred on a point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "raylib.h"
#include "render/geometry.h"
#include "render/gui_entity.h"
#include "render/gui_layout.h"

namespace client::scene {

enum class ButtonStyle : std::uint8_t { Green, Red };

// "play-34" white on the style's face, border 4, corner radius 5, with an optional icon.
renderer::GuiEntity window_button(std::int32_t layer, std::string label, ButtonStyle style,
                                  std::optional<renderer::gui::Image> icon = std::nullopt);

// Opens the modal window with the standard pop unless it is open already:
// closable, not minimisable, titled when `title` is given.
void open_modal_window(std::string_view name, renderer::Rect rect, std::optional<std::string> title);

// Covers the whole screen, so the window stands out from what lies beneath.
void cover_screen(Color veil);

// The width the widgets take side by side.
float row_width(const std::vector<renderer::GuiEntity>& entities, float line_height);
// Draws the widgets side by side, centred on centre_x, from y.
renderer::GuiRow render_row_centred(const std::vector<renderer::GuiEntity>& entities, float centre_x, float y,
                                    float line_height);

}  // namespace client::scene
