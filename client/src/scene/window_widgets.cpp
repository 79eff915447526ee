/*
 * Builds the pieces the modal windows share on top of the renderer's GUI. window_button fills one
 * Button entity with a fixed font and a colour triple chosen by style. open_modal_window forwards
 * to the renderer's window creation with the default bubble animation. cover_screen paints one
 * rectangle over the renderer's stored screen size. The two row helpers measure widgets with a
 * layout pass and then draw them shifted by half the measured width.
 */
#include "scene/window_widgets.h"

#include <utility>

#include "anim/animation.h"
#include "render/color.h"
#include "render/renderer.h"

namespace client::scene {

renderer::GuiEntity window_button(std::int32_t layer, std::string label, ButtonStyle style,
                                  std::optional<renderer::gui::Image> icon) {
    // Every style other than Green falls through to the red colour triple.
    const bool green = style == ButtonStyle::Green;
    // The label is moved into the text entity, so the caller's string is consumed.
    const renderer::GuiText text{std::move(label),       "play-34", {0, 15, 15, 0}, WHITE, WHITE, 0,
                                 renderer::kAlignCentre, layer};
    return renderer::gui::Button{text,
                                 std::move(icon),
                                 layer,
                                 {},
                                 4.0f,
                                 color::from_hex(green ? "#074b11" : "#6a0a1d"),
                                 5.0f,
                                 color::from_hex(green ? "#0e9622" : "#d4153b"),
                                 color::from_hex(green ? "#0b781b" : "#a9102f")};
}

void open_modal_window(std::string_view name, renderer::Rect rect, std::optional<std::string> title) {
    const bool titled = title.has_value();
    // The window's title flag follows whether a title was passed, and the optional title itself is
    // moved along with it.
    renderer::rl().gui_create_window(name, anim::Animation::default_bubble(), rect, true, false, titled,
                                     std::move(title), false, true);
}

void cover_screen(Color veil) {
    const renderer::Point screen = renderer::rl().screen;
    // The rectangle spans from the origin to the renderer's stored screen size, so its size
    // follows that stored value rather than a fresh window query.
    DrawRectangleRec(renderer::Rect{0, 0, screen.x, screen.y}.to_rectangle(), veil);
}

float row_width(const std::vector<renderer::GuiEntity>& entities, float line_height) {
    float width = 0;
    for (const renderer::GuiResult& result :
         renderer::gui_render_entities(entities, false, true, 0, 0, line_height).results) {
        width += result.advance;
    }
    return width;
}

renderer::GuiRow render_row_centred(const std::vector<renderer::GuiEntity>& entities, float centre_x, float y,
                                    float line_height) {
    const float width = row_width(entities, line_height);
    // The entities are laid out twice, once to measure and once at the real place. Example: a row
    // 300 wide centred on x 640 starts at 490.
    return renderer::gui_render_entities(entities, false, false, centre_x - width * 0.5f, y, line_height);
}

}  // namespace client::scene
