/**********************************************************************************************
*
*   raygui.cpp - raygui's style table and scroll panel
*
*   Built only on raylib's public calls, so it also serves over a distribution's raylib.
*   The style table holds 16 base plus 8 extended properties per control; setting a base
*   property on DEFAULT sets it for every control. The scroll panel behaves as raygui 4.0's:
*   scroll bars appear where the content exceeds the panel, the wheel scrolls (with Ctrl or
*   Shift, sideways) by at least 20 pixels a notch, a bar can be clicked or dragged, the scroll
*   offset is clamped to the content, and `view` is the visible part inside border and bars.
*
**********************************************************************************************/
#include "raygui.h"

#include <cmath>

namespace {

//----------------------------------------------------------------------------------
// Defines, types and globals
//----------------------------------------------------------------------------------
constexpr int kProperties = RAYGUI_MAX_PROPS_BASE + RAYGUI_MAX_PROPS_EXTENDED;
// The title bar takes this height off the top of the panel's bounds, and the bounds are first
// raised to at least twice this (48 pixels) tall, with or without a title.
constexpr float kStatusBarHeight = 24.0f;  // title bar of a panel with text
// A scroll bar shorter than this is stretched to this length even if it then runs past the panel's
// edge.
constexpr float kMinScrollBarLength = 40.0f;
// The wheel speed is content size over panel size, but at least this: content 1000 tall in a
// 200-tall panel gives a ratio of 5, so 20 pixels a notch.
constexpr float kMinWheelSpeed = 20.0f;  // pixels per wheel notch, at least

// The one state shared by the style functions, the scroll bar and the scroll panel; every call
// reads and writes the same global instance.
struct GuiContext
{
    bool styleLoaded = false;
    // Set by GuiLock: controls still draw but ignore the mouse and wheel.
    bool locked = false;
    // The starting state of every control drawn after GuiSetState; controls copy it and never
    // write it back, and STATE_DISABLED stops all input handling.
    int state = STATE_NORMAL;
    bool dragging = false;  // a scroll bar holds the mouse
    Rectangle dragBar{};    // the bar that holds it
    // Flat table: property p of control c lives at c * kProperties + p, and each value is a packed
    // colour or plain number stored as unsigned.
    unsigned int style[RAYGUI_MAX_CONTROLS * kProperties] = {};
};

GuiContext gGui;

//----------------------------------------------------------------------------------
// Module functions
//----------------------------------------------------------------------------------
void EnsureStyle()
{
    // Loads the default style on first use, so reading or setting a style before any explicit load
    // does not later get wiped by a lazy load.
    if (!gGui.styleLoaded) GuiLoadStyleDefault();
}

// Out-of-range control or property yields 0, as GuiGetStyle returns.
int Style(int control, int property)
{
    return GuiGetStyle(control, property);
}

Color StyleColor(int control, int property)
{
    // Colour properties hold packed 0xRRGGBBAA values, which raylib's GetColor unpacks.
    return GetColor(static_cast<unsigned int>(GuiGetStyle(control, property)));
}

// Filled rectangle with an inner border, as raygui draws every box
void DrawBox(Rectangle rec, int borderWidth, Color border, Color fill)
{
    // Coordinates are truncated to whole pixels before drawing.
    int x = static_cast<int>(rec.x), y = static_cast<int>(rec.y);
    int w = static_cast<int>(rec.width), h = static_cast<int>(rec.height);
    // A fill with zero alpha, such as BLANK, is skipped, so a border-only box costs only the four
    // strips.
    if (fill.a > 0) DrawRectangle(x, y, w, h, fill);
    if (borderWidth > 0) {
        // Top and bottom strips span the full width; the side strips fill only the height between
        // them, so corners are not drawn twice.
        DrawRectangle(x, y, w, borderWidth, border);
        DrawRectangle(x, y + borderWidth, borderWidth, h - 2 * borderWidth, border);
        DrawRectangle(x + w - borderWidth, y + borderWidth, borderWidth, h - 2 * borderWidth, border);
        DrawRectangle(x, y + h - borderWidth, w, borderWidth, border);
    }
}

// Value limited to min..max; min wins when the range is empty
int Limit(int value, int minValue, int maxValue)
{
    // The minimum is checked last, so with an empty range (min above max) the result is min:
    // Limit(5, 10, 3) gives 3, then 10.
    if (value > maxValue) value = maxValue;
    if (value < minValue) value = minValue;
    return value;
}

bool SameRect(Rectangle a, Rectangle b)
{
    // Exact float comparison: a bar is identified by its bounds, so one that moves or resizes
    // during a drag stops following the mouse.
    return (a.x == b.x) && (a.y == b.y) && (a.width == b.width) && (a.height == b.height);
}

// Position along the bar that centres the slider on the mouse
int ValueAtMouse(bool vertical, Vector2 mouse, Rectangle track, Rectangle slider, int minValue, int range)
{
    // Maps the mouse across the track's free travel (track length minus slider length) onto the
    // range; with track y 0 and height 200, slider 20, range 100 and mouse y 110, (110 - 10) * 100
    // / 180 gives 55. The result is not clamped; the caller limits it.
    if (vertical)
        return static_cast<int>((mouse.y - track.y - slider.height / 2) * range / (track.height - slider.height) +
                                minValue);
    return static_cast<int>((mouse.x - track.x - slider.width / 2) * range / (track.width - slider.width) + minValue);
}

// Scroll bar without arrows: returns the new value in minValue..maxValue
int ScrollBar(Rectangle bounds, int value, int minValue, int maxValue)
{
    // A local copy: pressed and focused states only colour this frame's drawing and never reach
    // gGui.state.
    int state = gGui.state;
    // A square bar counts as vertical.
    const bool vertical = bounds.width <= bounds.height;
    const int border = Style(SCROLLBAR, BORDER_WIDTH);
    // Arrow areas are as long as the bar is thick, minus its borders, and zero-sized when arrows
    // are hidden, which the default style does.
    const int arrows = Style(SCROLLBAR, ARROWS_VISIBLE)
                           ? (vertical ? static_cast<int>(bounds.width) : static_cast<int>(bounds.height)) - 2 * border
                           : 0;
    const int padding = Style(SCROLLBAR, SCROLL_PADDING);
    const int sliderPadding = Style(SCROLLBAR, SCROLL_SLIDER_PADDING);

    value = Limit(value, minValue, maxValue);
    // An empty or inverted range becomes 1 so the slider position and the mouse mapping never
    // divide by zero.
    int range = maxValue - minValue;
    if (range <= 0) range = 1;
    int sliderSize = Style(SCROLLBAR, SCROLL_SLIDER_SIZE);
    if (sliderSize < 1) sliderSize = 1;

    Rectangle arrowStart{ bounds.x + border, bounds.y + border, static_cast<float>(arrows),
                          static_cast<float>(arrows) };
    Rectangle arrowEnd{}, track{}, slider{};
    if (vertical) {
        arrowEnd = Rectangle{ bounds.x + border, bounds.y + bounds.height - arrows - border, static_cast<float>(arrows),
                              static_cast<float>(arrows) };
        track = Rectangle{ bounds.x + border + padding, arrowStart.y + arrowStart.height,
                           bounds.width - 2.0f * (border + padding),
                           bounds.height - arrowStart.height - arrowEnd.height - 2.0f * border };
        // A slider that would not fit is shrunk to the track length minus 2: a 30-pixel track with
        // a 40-pixel slider gives 28.
        if (sliderSize >= track.height) sliderSize = static_cast<int>(track.height) - 2;
        // The slider sits at the value's fraction of the range along the free travel: value 50 of
        // range 100 on a 200-pixel track with a 20-pixel slider puts it 90 pixels down.
        slider = Rectangle{ bounds.x + border + sliderPadding,
                            track.y + static_cast<int>(static_cast<float>(value - minValue) / range *
                                                       (track.height - sliderSize)),
                            bounds.width - 2.0f * (border + sliderPadding), static_cast<float>(sliderSize) };
    } else {
        arrowEnd = Rectangle{ bounds.x + bounds.width - arrows - border, bounds.y + border, static_cast<float>(arrows),
                              static_cast<float>(arrows) };
        track = Rectangle{ arrowStart.x + arrowStart.width, bounds.y + border + padding,
                           bounds.width - arrowStart.width - arrowEnd.width - 2.0f * border,
                           bounds.height - 2.0f * (border + padding) };
        if (sliderSize >= track.width) sliderSize = static_cast<int>(track.width) - 2;
        slider = Rectangle{ track.x + static_cast<int>(static_cast<float>(value - minValue) / range *
                                                       (track.width - sliderSize)),
                            bounds.y + border + sliderPadding, static_cast<float>(sliderSize),
                            bounds.height - 2.0f * (border + sliderPadding) };
    }

    if ((state != STATE_DISABLED) && !gGui.locked) {
        Vector2 mouse = GetMousePosition();
        // While a drag is on, only the bar whose bounds equal dragBar follows the mouse; releasing
        // the button or moving onto an arrow ends the drag, and whichever bar is drawn next clears
        // it.
        if (gGui.dragging) {
            if (IsMouseButtonDown(MOUSE_BUTTON_LEFT) && !CheckCollisionPointRec(mouse, arrowStart) &&
                !CheckCollisionPointRec(mouse, arrowEnd)) {
                if (SameRect(bounds, gGui.dragBar)) {
                    state = STATE_PRESSED;
                    value = ValueAtMouse(vertical, mouse, track, slider, minValue, range);
                }
            } else {
                gGui.dragging = false;
                gGui.dragBar = Rectangle{};
            }
        } else if (CheckCollisionPointRec(mouse, bounds)) {
            state = STATE_FOCUSED;
            value += static_cast<int>(GetMouseWheelMove());
            if (IsMouseButtonPressed(MOUSE_BUTTON_LEFT)) {
                gGui.dragging = true;
                gGui.dragBar = bounds;
                // A click on an arrow moves by range / SCROLL_SPEED: range 480 at speed 12 steps
                // 40. Any press in the bar also starts a drag, so a press on the slider itself
                // makes it centre on the mouse from the next frame.
                int step = range / std::max(Style(SCROLLBAR, SCROLL_SPEED), 1);
                if (CheckCollisionPointRec(mouse, arrowStart))
                    value -= step;
                else if (CheckCollisionPointRec(mouse, arrowEnd))
                    value += step;
                else if (!CheckCollisionPointRec(mouse, slider))
                    value = ValueAtMouse(vertical, mouse, track, slider, minValue, range);
                state = STATE_PRESSED;
            }
        }
        // Wheel, arrow and mouse changes can all overshoot, so the value is limited again here.
        value = Limit(value, minValue, maxValue);
    }

    // Relies on each state's colours lying three properties after the previous state's, so the
    // state index selects normal, focused, pressed or disabled.
    DrawBox(bounds, border, StyleColor(LISTVIEW, BORDER_COLOR_NORMAL + state * 3),
            StyleColor(DEFAULT, BORDER_COLOR_DISABLED));
    DrawBox(track, 0, BLANK, StyleColor(BUTTON, BASE_COLOR_NORMAL));
    DrawBox(slider, 0, BLANK, StyleColor(SLIDER, BORDER_COLOR_NORMAL + state * 3));
    return value;
}

}  // namespace

//----------------------------------------------------------------------------------
// State and style
//----------------------------------------------------------------------------------
void GuiLock(void)
{
    // Locking does not hide controls; ScrollBar and GuiScrollPanel test it before reading any
    // input.
    gGui.locked = true;
}
void GuiUnlock(void)
{
    gGui.locked = false;
}
bool GuiIsLocked(void)
{
    return gGui.locked;
}
void GuiSetState(int state)
{
    gGui.state = state;
}
int GuiGetState(void)
{
    return gGui.state;
}

// Set a style property; a base property set on DEFAULT applies to every control
void GuiSetStyle(int control, int property, int value)
{
    // Out-of-range indices are ignored without any effect.
    if ((control < 0) || (control >= RAYGUI_MAX_CONTROLS) || (property < 0) || (property >= kProperties)) return;
    // Loads the defaults before writing, so this value is not overwritten by a later lazy load.
    EnsureStyle();
    gGui.style[control * kProperties + property] = static_cast<unsigned int>(value);
    // Only base properties propagate, to every control index from 1 up; extended properties set on
    // DEFAULT stay with DEFAULT alone.
    if ((control == DEFAULT) && (property < RAYGUI_MAX_PROPS_BASE))
        for (int i = 1; i < RAYGUI_MAX_CONTROLS; i++)
            gGui.style[i * kProperties + property] = static_cast<unsigned int>(value);
}

int GuiGetStyle(int control, int property)
{
    // Out-of-range indices read as 0.
    if ((control < 0) || (control >= RAYGUI_MAX_CONTROLS) || (property < 0) || (property >= kProperties)) return 0;
    EnsureStyle();
    return static_cast<int>(gGui.style[control * kProperties + property]);
}

// raygui's default (light) style
void GuiLoadStyleDefault(void)
{
    // Set before the calls below, whose EnsureStyle would otherwise call this function again and
    // again.
    gGui.styleLoaded = true;
    // Every property not set below reads as 0.
    for (unsigned int &value : gGui.style) value = 0;

    // Set on DEFAULT first: each of these base properties is copied to every control, so any
    // per-control value set before them would be lost.
    GuiSetStyle(DEFAULT, BORDER_COLOR_NORMAL, static_cast<int>(0x838383ff));
    GuiSetStyle(DEFAULT, BASE_COLOR_NORMAL, static_cast<int>(0xc9c9c9ff));
    GuiSetStyle(DEFAULT, TEXT_COLOR_NORMAL, static_cast<int>(0x686868ff));
    GuiSetStyle(DEFAULT, BORDER_COLOR_FOCUSED, static_cast<int>(0x5bb2d9ff));
    GuiSetStyle(DEFAULT, BASE_COLOR_FOCUSED, static_cast<int>(0xc9effeff));
    GuiSetStyle(DEFAULT, TEXT_COLOR_FOCUSED, static_cast<int>(0x6c9bbcff));
    GuiSetStyle(DEFAULT, BORDER_COLOR_PRESSED, static_cast<int>(0x0492c7ff));
    GuiSetStyle(DEFAULT, BASE_COLOR_PRESSED, static_cast<int>(0x97e8ffff));
    GuiSetStyle(DEFAULT, TEXT_COLOR_PRESSED, static_cast<int>(0x368bafff));
    GuiSetStyle(DEFAULT, BORDER_COLOR_DISABLED, static_cast<int>(0xb5c1c2ff));
    GuiSetStyle(DEFAULT, BASE_COLOR_DISABLED, static_cast<int>(0xe6e9e9ff));
    GuiSetStyle(DEFAULT, TEXT_COLOR_DISABLED, static_cast<int>(0xaeb7b8ff));
    GuiSetStyle(DEFAULT, BORDER_WIDTH, 1);
    GuiSetStyle(DEFAULT, TEXT_PADDING, 0);
    GuiSetStyle(DEFAULT, TEXT_ALIGNMENT, TEXT_ALIGN_CENTER);

    GuiSetStyle(DEFAULT, TEXT_SIZE, 10);
    GuiSetStyle(DEFAULT, TEXT_SPACING, 1);
    GuiSetStyle(DEFAULT, LINE_COLOR, static_cast<int>(0x90abb5ff));
    GuiSetStyle(DEFAULT, BACKGROUND_COLOR, static_cast<int>(0xf5f5f5ff));
    GuiSetStyle(DEFAULT, TEXT_LINE_SPACING, 15);
    GuiSetStyle(DEFAULT, TEXT_ALIGNMENT_VERTICAL, TEXT_ALIGN_MIDDLE);

    // Per-control overrides must come after the DEFAULT block, which would otherwise overwrite
    // them.
    GuiSetStyle(LABEL, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT);
    GuiSetStyle(BUTTON, BORDER_WIDTH, 2);
    GuiSetStyle(SCROLLBAR, BORDER_WIDTH, 0);
    GuiSetStyle(SCROLLBAR, ARROWS_VISIBLE, 0);
    GuiSetStyle(SCROLLBAR, ARROWS_SIZE, 6);
    GuiSetStyle(SCROLLBAR, SCROLL_SLIDER_PADDING, 0);
    // GuiScrollPanel replaces this slider size while it draws its bars and restores it afterwards.
    GuiSetStyle(SCROLLBAR, SCROLL_SLIDER_SIZE, 16);
    GuiSetStyle(SCROLLBAR, SCROLL_PADDING, 0);
    GuiSetStyle(SCROLLBAR, SCROLL_SPEED, 12);
    GuiSetStyle(LISTVIEW, LIST_ITEMS_HEIGHT, 28);
    GuiSetStyle(LISTVIEW, LIST_ITEMS_SPACING, 2);
    // The scroll panel takes its bar thickness and side from LISTVIEW, not from SCROLLBAR.
    GuiSetStyle(LISTVIEW, SCROLLBAR_WIDTH, 12);
    GuiSetStyle(LISTVIEW, SCROLLBAR_SIDE, SCROLLBAR_RIGHT_SIDE);
    GuiSetStyle(STATUSBAR, TEXT_PADDING, 8);
    GuiSetStyle(STATUSBAR, TEXT_ALIGNMENT, TEXT_ALIGN_LEFT);
}

//----------------------------------------------------------------------------------
// Scroll panel
//----------------------------------------------------------------------------------

// Panel over `bounds` showing `content` shifted by *scroll (0 or negative): returns 0, stores
// the visible area in *view and the clamped, updated offset in *scroll. A non-NULL text adds
// a 24-pixel title bar (drawn without its text).
int GuiScrollPanel(Rectangle bounds, const char *text, Rectangle content, Vector2 *scroll, Rectangle *view)
{
    int state = gGui.state;
    Rectangle unusedView{};
    // A caller that passes no view gets the result written to a local that is then dropped.
    if (view == nullptr) view = &unusedView;
    Vector2 offset = (scroll != nullptr) ? *scroll : Vector2{ 0.0f, 0.0f };

    // The title bar uses the bounds as given, before the height minimum and the title shift change
    // them.
    Rectangle statusBar{ bounds.x, bounds.y, bounds.width, kStatusBarHeight };
    if (bounds.height < kStatusBarHeight * 2.0f) bounds.height = kStatusBarHeight * 2.0f;
    if (text != nullptr) {
        // The body starts one pixel inside the title bar and shrinks by 25: bounds y 100, height
        // 300 become y 123, height 275.
        bounds.y += kStatusBarHeight - 1;
        bounds.height -= kStatusBarHeight + 1;
    }

    const float border = static_cast<float>(Style(DEFAULT, BORDER_WIDTH));
    const float barWidth = static_cast<float>(Style(LISTVIEW, SCROLLBAR_WIDTH));
    const bool leftSide = Style(LISTVIEW, SCROLLBAR_SIDE) == SCROLLBAR_LEFT_SIDE;

    // A second check per axis covers one bar stealing room from the other: in a 200x200 panel with
    // border 1 and 12-pixel bars, content 190x300 needs a vertical bar, and then 190 > 198 - 12
    // forces a horizontal one too.
    bool horizontal = content.width > bounds.width - 2 * border;
    bool vertical = content.height > bounds.height - 2 * border;
    if (!horizontal) horizontal = vertical && (content.width > bounds.width - 2 * border - barWidth);
    if (!vertical) vertical = horizontal && (content.height > bounds.height - 2 * border - barWidth);
    const float hBar = horizontal ? barWidth : 0.0f;
    const float vBar = vertical ? barWidth : 0.0f;

    Rectangle hScroll{ (leftSide ? bounds.x + vBar : bounds.x) + border, bounds.y + bounds.height - hBar - border,
                       bounds.width - vBar - 2 * border, hBar };
    Rectangle vScroll{ leftSide ? bounds.x + border : bounds.x + bounds.width - vBar - border, bounds.y + border, vBar,
                       bounds.height - hBar - 2 * border };
    // Applied after placement, so a stretched bar can extend past the panel.
    if (hScroll.width < kMinScrollBarLength) hScroll.width = kMinScrollBarLength;
    if (vScroll.height < kMinScrollBarLength) vScroll.height = kMinScrollBarLength;

    *view = Rectangle{ leftSide ? bounds.x + vBar + border : bounds.x + border, bounds.y + border,
                       bounds.width - 2 * border - vBar, bounds.height - 2 * border - hBar };
    // A view larger than the content is cut down to the content's size.
    if (view->width > content.width) view->width = content.width;
    if (view->height > content.height) view->height = content.height;

    // Limits for the positive scroll-bar value; the stored offset is their negation. Content 1000
    // tall in a 200-tall panel with border 1 and no horizontal bar gives vMax 801, so offset.y
    // stays within -801..0.
    const float hMin = (leftSide ? -vBar : 0.0f) - border;
    const float hMax = horizontal ? content.width - bounds.width + vBar + border - (leftSide ? vBar : 0.0f) : -border;
    const float vMin = vertical ? 0.0f : -1.0f;
    const float vMax = vertical ? content.height - bounds.height + hBar + border : -border;

    if ((state != STATE_DISABLED) && !gGui.locked) {
        Vector2 mouse = GetMousePosition();
        // Input counts only over the panel body, which excludes the title bar.
        if (CheckCollisionPointRec(mouse, bounds)) {
            state = IsMouseButtonDown(MOUSE_BUTTON_LEFT) ? STATE_PRESSED : STATE_FOCUSED;
            float wheel = GetMouseWheelMove();
            float speedX = std::fmax(content.width / bounds.width, kMinWheelSpeed);
            float speedY = std::fmax(content.height / bounds.height, kMinWheelSpeed);
            // Ctrl or Shift turn the wheel sideways only when there is a horizontal bar to move.
            if (horizontal && (IsKeyDown(KEY_LEFT_CONTROL) || IsKeyDown(KEY_LEFT_SHIFT)))
                offset.x += wheel * speedX;
            else
                offset.y += wheel * speedY;
        }
    }

    // Clamped here so the bars below start from a valid offset.
    if (offset.x > -hMin) offset.x = -hMin;
    if (offset.x < -hMax) offset.x = -hMax;
    if (offset.y > -vMin) offset.y = -vMin;
    if (offset.y < -vMax) offset.y = -vMax;

    // The title bar is drawn as a box only; the text argument decides its presence, not its
    // content.
    if (text != nullptr)
        DrawBox(statusBar, Style(STATUSBAR, BORDER_WIDTH), StyleColor(STATUSBAR, BORDER_COLOR_NORMAL),
                StyleColor(STATUSBAR, BASE_COLOR_NORMAL));
    DrawBox(bounds, 0, BLANK, StyleColor(DEFAULT, BACKGROUND_COLOR));

    // The slider is as long, relative to its bar, as the view is relative to the content
    const int savedSlider = Style(SCROLLBAR, SCROLL_SLIDER_SIZE);
    if (horizontal) {
        float visible = bounds.width - 2 * border - vBar;
        // Slider length scales with the view: a body 200 tall with border 1 over content 1000 tall
        // gives 198 / 1000 * 198, truncated to 39.
        GuiSetStyle(SCROLLBAR, SCROLL_SLIDER_SIZE,
                    static_cast<int>(visible / static_cast<int>(content.width) *
                                     (static_cast<int>(bounds.width) - 2 * border - vBar)));
        // The bar works on the positive offset, so the value goes in negated and comes back
        // negated.
        offset.x = static_cast<float>(
            -ScrollBar(hScroll, static_cast<int>(-offset.x), static_cast<int>(hMin), static_cast<int>(hMax)));
    } else
        offset.x = 0.0f;
    if (vertical) {
        float visible = bounds.height - 2 * border - hBar;
        GuiSetStyle(SCROLLBAR, SCROLL_SLIDER_SIZE,
                    static_cast<int>(visible / static_cast<int>(content.height) *
                                     (static_cast<int>(bounds.height) - 2 * border - hBar)));
        offset.y = static_cast<float>(
            -ScrollBar(vScroll, static_cast<int>(-offset.y), static_cast<int>(vMin), static_cast<int>(vMax)));
    } else
        offset.y = 0.0f;

    // The square where the two bars meet is filled, inset by 2 pixels on each side.
    if (horizontal && vertical) {
        Rectangle corner{ leftSide ? bounds.x + border + 2 : hScroll.x + hScroll.width + 2,
                          vScroll.y + vScroll.height + 2, hBar - 4, vBar - 4 };
        DrawBox(corner, 0, BLANK, StyleColor(LISTVIEW, TEXT_COLOR_NORMAL + state * 3));
    }
    // The border is drawn last so it lies over the bars and background.
    DrawBox(bounds, Style(LISTVIEW, BORDER_WIDTH), StyleColor(LISTVIEW, BORDER_COLOR_NORMAL + state * 3), BLANK);
    // Restores the slider size so other scroll bars do not inherit the panel's computed size.
    GuiSetStyle(SCROLLBAR, SCROLL_SLIDER_SIZE, savedSlider);

    // The updated offset reaches the caller only through scroll; the return value is always 0.
    if (scroll != nullptr) *scroll = offset;
    return 0;
}
