#pragma once

// Widgets as values. Each frame a scene builds its widgets as GuiEntity
// values, hands them to gui_render_entity / gui_render_entities
// (render/gui_layout.h) and reads back one GuiResult per widget.
//
//   const int layer = rl().gui_layer;
//   if (gui_render_entity(gui_big_button(layer, "Back"), false, false, 64, 0, 70).clicked()) ...
//
// Index
//   1. GuiText and the other six widget kinds
//   2. GuiEntity
//   3. GuiResult
//   4. Constructors of the common texts and buttons
//   5. Identity: which values are the same widget from frame to frame

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/card.h"
#include "model/enums.h"
#include "raylib.h"

namespace client::renderer {

// ---- 1. Widget kinds -------------------------------------------------------------

// Space around a text, or a button's margin.
struct Padding {
    float top = 0;
    float left = 0;   // widens the box
    float right = 0;  // widens the box
    float bottom = 0;
};

// Text alignment in its box; any value other than these centres.
inline constexpr std::uint8_t kAlignLeft = 0;
inline constexpr std::uint8_t kAlignRight = 2;
inline constexpr std::uint8_t kAlignCentre = 3;  // what the constructors use

// A text; also the label of a button.
struct GuiText {
    std::string text;
    std::string font;  // "play-{size}" or "play-bold-{size}"
    Padding padding;
    Color color{255, 255, 255, 255};
    Color hover_color{255, 255, 255, 255};  // while the mouse is over it at its layer
    float width = 0;                        // fixed box width; 0: as wide as the text plus padding
    std::uint8_t alignment = kAlignCentre;
    std::int32_t layer = 0;  // gui_layer when built
};

namespace gui {

// A box that toggles a named value; reacts at any GUI layer.
struct Checkbox {
    std::string name;  // state name
    float box_w = 0;
    float box_h = 0;
    float check_w = 0;  // filled mark while checked
    float check_h = 0;
    Color frame_color{};
    Color check_color{};
    Color hover_frame_color{};
    bool initial = false;  // stored on first use
};

// A knob dragged along a track, value 0..1 under a name; reacts at any layer.
struct Slider {
    std::string name;  // state name
    float knob_w = 0;
    float track_h = 0;
    float track_w = 0;
    float rail = 0;     // thickness of the bar along the track
    float initial = 0;  // stored on first use
    Color knob_color{};
    Color knob_hover_color{};
    Color rail_color{};
    std::int32_t layer = 0;  // gui_layer when built
};

// A texture of the renderer's, stretched to width x height, centred on the line.
struct Image {
    std::string name;
    float width = 0;
    float height = 0;
    float margin_left = 0;
    float margin_right = 0;
};

// An empty advance.
struct Space {
    float width = 0;
};

// A label and an optional icon on a bevelled face; plays "gui_click" when pressed.
struct Button {
    GuiText label;
    std::optional<Image> icon;  // drawn before the label
    std::int32_t layer = 0;     // gui_layer when built
    Padding margin;             // part of the identity only
    float border = 0;           // outline thickness; 0 draws none
    Color border_color{};
    float radius = 0;  // corner rounding
    Color face{};
    Color hover_face{};
};

// A crafting item in a square slot, with its count; shows its tooltip when hovered.
struct Item {
    std::string name;                             // display name
    std::string tex_name;                         // "item_..."; falls back to "item_unknown"
    std::optional<common::model::Rarity> rarity;  // frame colour; Normal's when absent
    std::uint64_t quantity = 0;
    bool selected = false;          // green frame
    float size = 72;                // the slot's side
    common::model::CraftItem item;  // tier and recipe, for the tooltip
};

}  // namespace gui

// ---- 2. GuiEntity -------------------------------------------------------------------

// One widget; the alternatives in this order: Checkbox 0, Slider 1, Text 2,
// Image 3, Space 4, Button 5, Item 6.
struct GuiEntity : std::variant<gui::Checkbox, gui::Slider, GuiText, gui::Image, gui::Space, gui::Button, gui::Item> {
    using variant::variant;
};

// ---- 3. GuiResult ---------------------------------------------------------------------

// What a widget reports for this frame (GuiResult::state).
namespace gui_state {
inline constexpr std::uint8_t Nothing = 0;
inline constexpr std::uint8_t Hovered = 1;
inline constexpr std::uint8_t Clicked = 2;        // left press this frame
inline constexpr std::uint8_t HoldsText = 3;      // text input, unchanged this frame
inline constexpr std::uint8_t Edited = 4;         // text input, changed this frame
inline constexpr std::uint8_t Submitted = 5;      // text input, Enter
inline constexpr std::uint8_t SliderChanged = 6;  // value: the new value
inline constexpr std::uint8_t Toggled = 7;        // value: the new checkbox value
}  // namespace gui_state

struct GuiResult {
    std::uint8_t state = gui_state::Nothing;
    std::uint32_t value = 0;  // a float for SliderChanged, a bool in the first byte for Toggled
    float advance = 0;        // horizontal space used; negative when laid out right-to-left

    bool clicked() const { return state == gui_state::Clicked; }
    float slider_value() const { return std::bit_cast<float>(value); }
    bool checkbox_value() const { return (value & 0xffu) != 0; }

    static GuiResult slider_changed(float value, float advance) {
        return {gui_state::SliderChanged, std::bit_cast<std::uint32_t>(value), advance};
    }
    static GuiResult toggled(bool value, float advance) { return {gui_state::Toggled, value ? 1u : 0u, advance}; }
};

// ---- 4. Constructors ----------------------------------------------------------------------
// `layer` is the renderer's gui_layer at the time of building.

// Centred text in "play-{size}", one colour for both states, no padding.
GuiEntity gui_text(std::int32_t layer, int size, std::string text, Color color, float width);
// As gui_text in "play-bold-{size}", the colour made opaque.
GuiEntity gui_text_bold(std::int32_t layer, int size, std::string text, Color color, float width);
// A settings label: "play-60", white, right-aligned in a 400-pixel box.
GuiEntity gui_text_right(std::int32_t layer, std::string text);
// "play-34" on #1a54ab (hovered #144388), border 4 in #0d2a55, radius 5.
GuiEntity gui_big_button(std::int32_t layer, std::string label);
// "play-34", 220 wide, on `face` (hovered face x 0.8), border 4 in face x 0.5, radius 5.
GuiEntity gui_big_button_padding(std::int32_t layer, std::string label, Color face, Padding padding);
// "play-64" white text that turns #d4153b when hovered; no border, no face.
GuiEntity gui_big_button_no_border(std::int32_t layer, std::string label);
// "play-24" on `face` (hovered face x 0.8), border 2 in #393942, radius 2.
GuiEntity gui_small_button(std::int32_t layer, std::string label, Color face);
// As gui_small_button in "play-20".
GuiEntity gui_smallest_button(std::int32_t layer, std::string label, Color face);

// Each colour channel times `factor`, alpha kept.
Color scale_rgb(Color color, float factor);
// Each colour channel moved `amount` (0..1) of the way to 255, alpha kept.
Color lighten(Color color, float amount);

// ---- 5. Identity ------------------------------------------------------------------------------

// A 64-bit hash of what makes a widget the same widget from frame to frame:
// a text's padding and width truncated to whole pixels, text, font and both
// colours (not its alignment or layer); an image's name, size to thousandths
// and margins; a space's width; a checkbox's or slider's state name; a
// button's label, margin, border and face colours and icon; an item's name,
// rarity, recipe, quantity and selected flag. The kind takes part too.
std::uint64_t gui_entity_hash(const GuiEntity& entity);

}  // namespace client::renderer
