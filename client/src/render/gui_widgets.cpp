/*
 * Draws each kind of GUI widget at a WidgetPlace and returns a GuiResult with its state and
 * advance; each function returns early with only its width when measure_only is set. box_left
 * places boxes so that right-to-left widgets extend leftwards from at.x. Text, images, buttons and
 * items react to the mouse only when at.reacts is set, while checkboxes and sliders ignore it.
 * Checkbox and slider values persist in the renderer by name and are created from the widget's
 * initial value on first sight, even while measuring. Buttons lay out their icon and label through
 * gui_render_entities. Hovered buttons and items set rl.hover, and items also fill rl.hovered_item
 * for the tooltip overlay.
 */
#include "render/gui_widgets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "raylib.h"
#include "render/color.h"
#include "render/gui_layout.h"
#include "render/palette.h"
#include "render/renderer.h"

namespace client::renderer {

namespace {

using palette::kInk;
constexpr Color kTrack{0, 0, 0, 96};
constexpr Color kItemSelected{0x0e, 0x96, 0x22, 255};
constexpr Color kItemTopLeft{0xc0, 0x81, 0x37, 255};
constexpr Color kItemBottomLeft{0xac, 0x74, 0x31, 255};
constexpr Color kItemTopRight{0xc6, 0x8d, 0x4b, 255};
constexpr Color kItemBottomRight{0xc9, 0x93, 0x55, 255};
constexpr float kCheckboxFrame = 8.0f;
constexpr float kPressDepth = 5.0f;
constexpr float kEdgeHeight = 12.0f;
constexpr int kSegments = 5;
// Where a hovered item's tooltip starts, from the mouse.
constexpr Point kTooltipOffset{64, 0};

Point mouse() {
    const Vector2 at = GetMousePosition();
    return {at.x, at.y};
}
bool left_pressed() { return IsMouseButtonPressed(MOUSE_BUTTON_LEFT); }

// raylib's roundness for a corner of `radius` pixels on that rectangle.
float roundness(float radius, Rect rect) {
    const float side = std::min(rect.w, rect.h);
    // The value is 2 * radius / shorter side: radius 6 on a 40x24 rectangle gives 12 / 24 = 0.5. A
    // zero-sized rectangle gives 0 instead of dividing by zero.
    return side > 0 ? 2.0f * radius / side : 0.0f;
}

GuiResult hover_state(Rect box, bool reacts, float advance) {
    // Hovering needs both reacts and the mouse inside the box; Clicked is reported only on the
    // frame the left button goes down.
    if (!reacts || !contains(box, mouse())) return {gui_state::Nothing, 0, advance};
    return {left_pressed() ? gui_state::Clicked : gui_state::Hovered, 0, advance};
}

std::vector<GuiEntity> button_children(const gui::Button& button) {
    std::vector<GuiEntity> children;
    // The icon comes before the label, so the two are laid out left to right.
    if (button.icon) children.emplace_back(*button.icon);
    children.emplace_back(button.label);
    return children;
}

}  // namespace

// ---- Geometry ---------------------------------------------------------------------------

float slider_value_at(float mouse_x, float track_x, float track_w) { return (mouse_x - track_x) / track_w; }

Rect slider_knob(Rect track, float value, float knob_w) {
    // The knob is centred on value * track.w: with track x 100, width 200, value 0.25 and knob 20,
    // x = 100 + 50 - 10 = 140.
    return {track.x + value * track.w - knob_w * 0.5f, track.y, knob_w, track.h};
}

ButtonShape button_shape(Rect box, float border, bool pressed) {
    const float depth = pressed ? kPressDepth : 0.0f;
    // The edge's lower half shows below the face; pressing hides it.
    const Rect edge{box.x - border, box.y + box.h - kEdgeHeight * 0.5f - depth, box.w + 2 * border, kEdgeHeight};
    // The edge is border wider on each side and starts half of kEdgeHeight above the box bottom.
    // With box y 10 and height 40, the unpressed edge spans y 44 to 56, so 6 pixels show below the
    // face (10 to 50). Pressed, the face spans 15 to 55 and the edge 39 to 51, fully behind the
    // face.
    return {{box.x, box.y + depth, box.w, box.h}, edge};
}

// ---- Widgets ------------------------------------------------------------------------------

GuiResult render_gui_text(RlBackend& rl, const GuiText& text, const WidgetPlace& at) {
    const Point size = rl.get_text_size(text.text, text.font);
    // A positive text.width fixes the width; otherwise the width is the measured text plus the
    // left and right padding.
    const float width = text.width > 0 ? text.width : size.x + text.padding.left + text.padding.right;
    if (at.measure_only) return {gui_state::Nothing, 0, width};

    const Rect box{box_left(at.x, width, at.right_to_left), at.y, width, at.line_height};
    const GuiResult result = hover_state(box, at.reacts, width);
    // Both Hovered and Clicked switch the text to hover_color.
    const Color color = result.state != gui_state::Nothing ? text.hover_color : text.color;
    if (text.alignment == kAlignLeft) {
        // Left-aligned text is centred vertically by hand using the measured height.
        rl.render_text(text.font, text.text, color, {box.x, box.y + box.h * 0.5f - size.y * 0.5f});
    } else if (text.alignment == kAlignRight) {
        rl.render_text_right(text.font, text.text, box, color);
    } else {
        rl.render_text(text.font, text.text, color, rl.get_text_centered_position(text.text, text.font, box));
    }
    return result;
}

GuiResult render_gui_image(RlBackend& rl, const gui::Image& image, const WidgetPlace& at) {
    // Measuring reports the picture alone; drawing advances over its margins too.
    if (at.measure_only) return {gui_state::Nothing, 0, image.width};

    // The picture is centred between its margins: with margins 4 and 12 and width 32, the box is
    // 48 wide and the picture starts 8 pixels in.
    const float width = image.margin_left + image.width + image.margin_right;
    const Rect box{box_left(at.x, width, at.right_to_left), at.y, width, at.line_height};
    const GuiResult result = hover_state(box, at.reacts, width);
    const Rect dest{box.x + (width - image.width) * 0.5f, box.y + box.h * 0.5f - image.height * 0.5f, image.width,
                    image.height};
    rl.render_tex(rl.get_static_tex(image.name), dest, {0, 0}, false, 0.0f);
    return result;
}

GuiResult render_gui_checkbox(RlBackend& rl, const gui::Checkbox& checkbox, const WidgetPlace& at) {
    // try_emplace seeds the stored value from initial only the first time; later changes to
    // initial have no effect.
    bool value = rl.checkboxes.try_emplace(checkbox.name, checkbox.initial).first->second;
    if (at.measure_only) return {gui_state::Nothing, 0, checkbox.box_w};

    const Rect box{box_left(at.x, checkbox.box_w, at.right_to_left),
                   at.y + at.line_height * 0.5f - checkbox.box_h * 0.5f, checkbox.box_w, checkbox.box_h};
    // Checkbox hovering does not consult at.reacts.
    const bool hovered = contains(box, mouse());
    GuiResult result{hovered ? gui_state::Hovered : gui_state::Nothing, 0, checkbox.box_w};
    if (hovered && left_pressed()) {
        value = !value;
        rl.gui_checkbox_set(checkbox.name, value);
        result = GuiResult::toggled(value, checkbox.box_w);
    }

    DrawRectangleLinesEx(box.to_rectangle(), kCheckboxFrame,
                         hovered ? checkbox.hover_frame_color : checkbox.frame_color);
    if (value) {
        const Rect check{box.x + (box.w - checkbox.check_w) * 0.5f, box.y + (box.h - checkbox.check_h) * 0.5f,
                         checkbox.check_w, checkbox.check_h};
        DrawRectangleRec(check.to_rectangle(), checkbox.check_color);
    }
    return result;
}

GuiResult render_gui_slider(RlBackend& rl, const gui::Slider& slider, const WidgetPlace& at) {
    // A new slider starts at its initial value, not dragging.
    if (!rl.sliders.contains(slider.name)) rl.gui_slider_set(slider.name, false, slider.initial);
    const SliderState start = rl.sliders.find(slider.name)->second;
    if (at.measure_only) return {gui_state::Nothing, 0, slider.track_w};

    const Rect track{box_left(at.x, slider.track_w, at.right_to_left),
                     at.y + at.line_height * 0.5f - slider.track_h * 0.5f, slider.track_w, slider.track_h};
    // The knob is placed from the value at the start of the frame, so during a drag it is drawn
    // one frame behind the stored value.
    const Rect knob = slider_knob(track, start.value, slider.knob_w);
    const Point pointer = mouse();
    // Only the knob starts a drag; a press elsewhere on the track does nothing.
    const bool over_knob = contains(knob, pointer);

    GuiResult result{over_knob ? gui_state::Hovered : gui_state::Nothing, 0, slider.track_w};
    bool dragging = start.dragging;
    if (over_knob && left_pressed()) {
        dragging = true;
        rl.gui_slider_set(slider.name, true, start.value);
    }
    if (dragging) {
        // While dragging, the value follows the mouse every frame, even off the knob. The ratio
        // falls outside 0 to 1 when the mouse leaves the track, and the result reports what
        // gui_slider_set stored, read back from the map.
        rl.gui_slider_set(slider.name, true, slider_value_at(pointer.x, track.x, track.w));
        const float value = rl.sliders.find(slider.name)->second.value;
        result = GuiResult::slider_changed(value, slider.track_w);
        // Release ends the drag, but this frame still reports a change.
        if (IsMouseButtonReleased(MOUSE_BUTTON_LEFT)) rl.gui_slider_set(slider.name, false, value);
    }

    DrawRectangleRec(track.to_rectangle(), kTrack);
    const Rect rail{track.x, track.y + track.h * 0.5f - slider.rail * 0.5f, track.w, slider.rail};
    DrawRectangleRec(rail.to_rectangle(), slider.rail_color);
    DrawRectangleRec(knob.to_rectangle(), over_knob ? slider.knob_hover_color : slider.knob_color);
    if (rl.debug_outline) DrawRectangleLinesEx(track.to_rectangle(), 1.0f, kInk);
    return result;
}

GuiResult render_gui_button(RlBackend& rl, const gui::Button& button, const WidgetPlace& at) {
    const std::vector<GuiEntity> children = button_children(button);
    float content_w = 0;
    // Children are measured left to right at at.x, and the sum of their positive advances gives
    // the button's width.
    for (const GuiResult& child : gui_render_entities(rl, children, false, true, at.x, at.y, at.line_height).results) {
        content_w += child.advance;
    }
    if (at.measure_only) return {gui_state::Nothing, 0, content_w};

    const Rect box{box_left(at.x, content_w, at.right_to_left), at.y, content_w, at.line_height};
    const bool hovered = at.reacts && contains(box, mouse());
    if (hovered) rl.hover = true;
    const Color face = hovered ? button.hover_face : button.face;
    // The pressed look lasts while the button is held, not only on the frame of the press.
    const ButtonShape shape = button_shape(box, button.border, hovered && IsMouseButtonDown(MOUSE_BUTTON_LEFT));

    // The edge is the face colour at 70% brightness.
    DrawRectangleRounded(shape.edge.to_rectangle(), roundness(button.radius, shape.edge), kSegments,
                         scale_rgb(face, 0.7f));
    if (button.border > 0) {
        DrawRectangleRoundedLinesEx(shape.edge.to_rectangle(), roundness(button.radius, shape.edge), kSegments,
                                    button.border, button.border_color);
    }
    DrawRectangleGradientEx(shape.face.to_rectangle(), face, scale_rgb(face, 0.9f), lighten(face, 0.10f),
                            lighten(face, 0.15f));
    // Children are drawn at the face's origin, so they sink with the face when it is pressed.
    gui_render_entities(rl, children, false, false, shape.face.x, shape.face.y, at.line_height);
    if (button.border > 0) {
        DrawRectangleRoundedLinesEx(shape.face.to_rectangle(), roundness(button.radius, shape.face), kSegments,
                                    button.border, button.border_color);
    }

    // A click is reported, and the sound played, only on the frame the button goes down.
    if (hovered && left_pressed()) {
        rl.play_sound("gui_click", 1.0f);
        return {gui_state::Clicked, 0, content_w};
    }
    return {gui_state::Nothing, 0, content_w};
}

GuiResult render_gui_item(RlBackend& rl, const gui::Item& item, const WidgetPlace& at) {
    const float side = item.size;
    if (at.measure_only) return {gui_state::Nothing, 0, side};

    // The margin is one fifteenth of the size: size 60 gives margin 4 and a 52-pixel square.
    const float margin = side / 15.0f;
    const Rect cell{box_left(at.x, side, at.right_to_left), at.y, side, side};
    const Rect square{cell.x + margin, cell.y + margin, side - 2 * margin, side - 2 * margin};
    DrawRectangleGradientEx(square.to_rectangle(), kItemTopLeft, kItemBottomLeft, kItemTopRight, kItemBottomRight);
    const Color frame =
        item.selected ? kItemSelected : color::rarity_color(item.rarity.value_or(common::model::Rarity::Normal));
    // The frame is margin thick; selected green overrides the rarity colour, and a missing rarity
    // uses Normal.
    DrawRectangleRoundedLinesEx(square.to_rectangle(), 5.0f / square.w, kSegments, margin, frame);

    const Point pointer = mouse();
    const bool hovered = at.reacts && contains(cell, pointer);
    const TextureRef texture = rl.get_static_tex_or(item.tex_name);
    if (hovered) {
        rl.hover = true;
        // The select shader covers only the item texture and is ended right after it is drawn.
        rl.use_shader("select");
    }
    rl.render_tex(texture, square, {0, 0}, false, 0.0f);
    if (hovered) EndShaderMode();

    const std::string quantity = std::to_string(item.quantity);
    const Point size = rl.get_text_size(quantity, "play-24");
    const Point at_text{square.x + square.w - size.x - 2, square.y + square.h - size.y};
    // The quantity gets a 2-pixel ink shadow drawn first, then the white text on top.
    rl.render_text("play-24", quantity, kInk, at_text + Point{2, 2});
    rl.render_text("play-24", quantity, WHITE, at_text);

    // The tooltip anchor is 64 pixels to the right of the mouse.
    if (hovered)
        rl.hovered_item = HoveredItem{HoveredCraftItem{item.item, item.name, item.quantity}, pointer + kTooltipOffset};
    // An item always reports Nothing; its hover shows only through rl.hover and rl.hovered_item.
    return {gui_state::Nothing, 0, side};
}

}  // namespace client::renderer
